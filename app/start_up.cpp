#include "app/start_up.h"

#include "app/main_form.h"
#include "platform/application.h"

#include <QApplication>
#include <QIcon>

namespace quillet {

int startUp(int& argc, char** argv) {
    TApplication application;
    try {
        application.Initialize(argc, argv);
#ifndef Q_OS_WIN
        // On Windows Qt reads the version from the executable's version record.
        QCoreApplication::setApplicationVersion(QStringLiteral(QUILLET_VERSION));
#endif
        QGuiApplication::setDesktopFileName(QStringLiteral("quillet"));
        application.SetTitle(QString::fromUtf8(kApplicationTitle));
        application.CreateForm(MainForm);
        application.Run();
    } catch (const std::exception& error) {
        application.ShowException(error);
    }
    return 0;
}

} // namespace quillet
