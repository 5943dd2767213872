#include "app/start_up.h"

#include "app/main_form.h"
#include "platform/application.h"

namespace quillet {

int startUp(int& argc, char** argv) {
    TApplication application;
    try {
        application.Initialize(argc, argv);
        application.SetTitle(kApplicationTitle);
        application.CreateForm(MainForm);
        application.Run();
    } catch (const std::exception& error) {
        application.ShowException(error);
    }
    return 0;
}

} // namespace quillet
