#include "app/start_up.h"

#include "app/main_form.h"
#include "platform/application.h"

#include <filesystem>
#include <system_error>

namespace quillet {

std::string enterDefinitionDirectory(const std::string& path) {
    const std::filesystem::path definition(path);
    if (!definition.has_parent_path()) return path;
    std::error_code error;
    std::filesystem::current_path(definition.parent_path(), error);
    if (error) return path;
    return definition.filename().string();
}

int startUp(int& argc, char** argv) {
    TApplication application;
    try {
        application.Initialize(argc, argv);
        // Only now: the window system has just taken its own options out of argv.
        CommandLineDefinition.reset();
        CommandLinePath.clear();
        if (argc > 1) {
            CommandLinePath = argv[1];
            CommandLineDefinition = enterDefinitionDirectory(argv[1]);
        }
        application.SetTitle(kApplicationTitle);
        application.CreateForm(MainForm);
        application.Run();
    } catch (const std::exception& error) {
        // A report that could only go to standard error ends the program as failed, so that
        // whoever started it learns of it.
        if (!application.ShowException(error)) return 1;
    }
    return 0;
}

} // namespace quillet
