#include "platform/application.h"
#include "test_support.h"
#include "viewer_fixture.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <fstream>

namespace quillet::test {
namespace {

/// What the viewer driver printed, and how it ended.
struct DriverRun {
    int status;
    QStringList lines;
};

/// Runs a copy of the viewer driver in `directory`, on the display-less platform.
DriverRun runDriver(const std::filesystem::path& executable,
                    const std::filesystem::path& directory) {
    QProcess process;
    process.setProgram(QString::fromStdString(executable.string()));
    process.setWorkingDirectory(QString::fromStdString(directory.string()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {-1, {}};
    }
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            output.split('\n', Qt::SkipEmptyParts)};
}

TEST(StartUp, ReadsTheDefinitionNamedAfterItsExecutableFromTheCurrentDirectoryOnly) {
    const TempDir dir;
    const std::filesystem::path programs = dir.path() / "bin";
    const std::filesystem::path elsewhere = dir.path() / "elsewhere";
    const std::filesystem::path work = dir.path() / "work";
    for (const auto& directory : {programs, elsewhere, work})
        std::filesystem::create_directory(directory);
    const std::filesystem::path other = programs / "Other";
    std::filesystem::copy_file(QUILLET_VIEWER_DRIVER, other);

    const auto writeDefinition = [](const std::filesystem::path& path, const char* caption) {
        std::ofstream(path, std::ios::binary)
            << definitionText("missing.log", 2, 1, 4, 255, {caption});
    };
    // Beside the executable, but not where it runs: ignored.
    writeDefinition(programs / "Other.def", "Beside the program (s01)");
    // In the directory it runs in, the name matters: only Other.def is read.
    writeDefinition(work / "Other.def", "Other's own (s01)");
    writeDefinition(work / "quillet.def", "Quillet's (s01)");

    const DriverRun away = runDriver(other, elsewhere);
    EXPECT_EQ(away.status, 0);
    EXPECT_EQ(away.lines, QStringList({"column\t#", "rows\t0"}));

    const DriverRun here = runDriver(other, work);
    EXPECT_EQ(here.status, 0);
    EXPECT_EQ(here.lines, QStringList({"column\t#", "column\tOther's own (s01)", "rows\t0"}));
}

TEST(ExceptionReport, AppendsAFullStopOnlyAfterACharacterSortingAboveIt) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"Out of memory", "Out of memory."},
        {"Done.", "Done."},
        {"Trailing space ", "Trailing space "},
        {"Dash -", "Dash -"},
        {"(n7F)", "(n7F)"},
        {"path/", "path/."},
        {"Code 7", "Code 7."},
        {"caf\xE9", "caf\xE9."},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(exceptionText(message), shown) << message;
}

TEST(ExceptionReport, IsAStopBoxCaptionedWithTheTitle) {
    const BoxWatcher boxes;
    {
        TApplication application;
        int argc = 1;
        char name[] = "quillet";
        char* argv[] = {name, nullptr};
        application.Initialize(argc, argv);
        application.SetTitle("Viewer title");
        application.ShowException(std::runtime_error("Disk full"));
    }
    ASSERT_EQ(boxes.seen().size(), 1u);
    const SeenBox& box = boxes.seen().front();
    EXPECT_EQ(box.text, QStringLiteral("Disk full."));
    EXPECT_EQ(box.caption, QStringLiteral("Viewer title"));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
}

} // namespace
} // namespace quillet::test
