#include "load/load_diagnostic.h"
#include "platform/application.h"
#include "test_support.h"
#include "viewer_fixture.h"

#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillet::test {
namespace {

/// What the viewer driver printed, and how it ended.
struct DriverRun {
    int status;
    QStringList lines;
};

/// Runs a copy of the viewer driver in `directory` with `arguments`; Qt's platform is the one the
/// environment names, the display-less one unless told otherwise.
DriverRun runDriver(const std::filesystem::path& executable, const std::filesystem::path& directory,
                    const QStringList& arguments = {},
                    const QString& platform = QStringLiteral("offscreen")) {
    QProcess process;
    process.setProgram(QString::fromStdString(executable.string()));
    process.setArguments(arguments);
    process.setWorkingDirectory(QString::fromStdString(directory.string()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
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

/// A definition named on the command line, in a folder of its own, beside its log, and another
/// definition with its own log in the current directory, named after the executable.
class DefinitionArgumentTest : public ViewerTest {
protected:
    DefinitionArgumentTest() {
        const auto log = [](std::initializer_list<std::string_view> sensors) {
            LogBytes bytes;
            bytes.raw({'Q', 'L'});
            for (const std::string_view sensor : sensors)
                bytes.raw({0xFF}).text(0x01, sensor);
            return bytes.bytes();
        };
        writeDefinition(definitionText(kLogName, 2, 'Q', 'L', 0xFF, {"Here (s01)"}));
        dir.write(kLogName, log({"here"}));
        dir.write("other.def", definitionText(kLogName, 2, 'Q', 'L', 0xFF, {"Other (s01)"}));
        std::filesystem::create_directory(dir.path() / "logs");
        dir.write("logs/picked.def", definitionText(kLogName, 2, 'Q', 'L', 0xFF, {"Picked (s01)"}));
        dir.write("logs/device.log", log({"first", "second"}));
    }

    /// The columns' captions on one line, then each row on a line of its own.
    static std::string text(const ShownTable& shown) {
        QStringList lines{shown.columns.join(" | ")};
        for (const QStringList& row : shown.rows)
            lines << row.join(" | ");
        return lines.join('\n').toStdString();
    }

    static constexpr char kPicked[] = "# | Picked (s01)\n1 | first\n2 | second";
    static constexpr char kHere[] = "# | Here (s01)\n1 | here";
    static constexpr char kNone[] = "#";
};

TEST_F(DefinitionArgumentTest, ResolvesTheLogBesideTheNamedDefinitionAndReadsNothingElse) {
    const std::string absolute = (dir.path() / "logs" / "picked.def").string();
    const std::string exeDefinition =
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString() +
        ".def";
    const struct {
        std::vector<std::string> arguments;
        std::string shown;
        bool missing = false; ///< said to be missing by a box that names the argument
    } cases[] = {
        {{}, kHere},
        {{"logs/picked.def"}, kPicked},
        {{absolute}, kPicked},
        {{"logs/picked.def", "other.def"}, kPicked}, // only the first argument counts
        {{"other.def"}, "# | Other (s01)\n1 | here"},
        // Missing or unreadable: the "#" column alone, as for a missing definition, even where
        // the current directory holds a file of the same name; but the user named it, and is
        // told so.
        {{"logs/missing.def"}, kNone, true},
        {{"nowhere/" + exeDefinition}, kNone, true},
        {{"logs"}, kNone, true},
        {{"logs/"}, kNone, true},
        {{""}, kNone, true},
        {{"logs/\xEF\xBB\xBFpicked.def"}, kNone, true},
    };
    for (const auto& [arguments, shown, missing] : cases) {
        const std::string line = testing::PrintToString(arguments);
        const ScopedCurrentDirectory current(dir.path());
        const ViewerRun run = runViewer([](TMainForm&) {}, 5000, arguments);
        EXPECT_EQ(run.status, 0) << line;
        if (missing) {
            ASSERT_EQ(run.boxes.size(), 1u) << line;
            EXPECT_EQ(run.boxes[0].text.toStdString(),
                      "Cannot open \"" + visibleName(arguments[0]) + "\".")
                << line;
            EXPECT_EQ(run.boxes[0].caption, "Error") << line;
        } else {
            EXPECT_TRUE(run.boxes.empty()) << line;
        }
        ASSERT_TRUE(run.shown) << line;
        EXPECT_EQ(text(*run.shown), shown) << line;
    }
    // The byte-order mark is written out, as quillet-dump writes it.
    EXPECT_EQ(visibleName("logs/\xEF\xBB\xBFpicked.def"), "logs/\\xEF\\xBB\\xBFpicked.def");
}

TEST_F(DefinitionArgumentTest, TakesTheDefinitionFromWhatQtLeavesOfTheCommandLine) {
    // Only the -platform option can start the driver: the platform the environment names does
    // not exist, and Qt ends a program it cannot start a platform for.
    const QString noPlatform = QStringLiteral("no-such-platform");
    const QString exeDefinition =
        QFileInfo(QStringLiteral(QUILLET_VIEWER_DRIVER)).completeBaseName() + ".def";
    dir.write(exeDefinition.toStdString(),
              definitionText(kLogName, 2, 'Q', 'L', 0xFF, {"Here (s01)"}));
    constexpr char kPickedLines[] = "column\t#\ncolumn\tPicked (s01)\nrows\t2";
    const struct {
        QStringList arguments;
        std::string lines;
    } cases[] = {
        {{"-platform", "offscreen", "logs/picked.def"}, kPickedLines},
        {{"logs/picked.def", "-platform", "offscreen"}, kPickedLines},
        {{"-style", "fusion", "-platform", "offscreen", "logs/picked.def"}, kPickedLines},
        {{"-platform", "offscreen"}, "column\t#\ncolumn\tHere (s01)\nrows\t1"},
        {{"-platform", "offscreen", "logs/missing.def"},
         "box\tError\tCannot open \"logs/missing.def\".\ncolumn\t#\nrows\t0"},
    };
    for (const auto& [arguments, lines] : cases) {
        const DriverRun run = runDriver(QUILLET_VIEWER_DRIVER, dir.path(), arguments, noPlatform);
        EXPECT_EQ(run.status, 0) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.lines.join('\n').toStdString(), lines) << arguments.join(' ').toStdString();
    }
}

TEST(StartUp, NamesTheDesktopEntryThePackageInstalls) {
    TApplication application;
    int argc = 1;
    char name[] = "quillet";
    char* argv[] = {name, nullptr};
    application.Initialize(argc, argv);
    const QString entry = QGuiApplication::desktopFileName() + ".desktop";
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(QUILLET_RESOURCES "/") + entry))
        << entry.toStdString();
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
        EXPECT_TRUE(application.ShowException(std::runtime_error("Disk full")));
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
