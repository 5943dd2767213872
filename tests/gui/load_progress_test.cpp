// A long load shows how far it has come, and the user can cut it short.

#include "app/main_form.h"
#include "platform/application.h"
#include "platform/progress_window.h"
#include "platform/qt/progress_window.h"
#include "viewer_fixture.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <vector>

namespace quillet::test {
namespace {

constexpr int kRows = 400000; // 16 bytes each: several read buffers' worth

LogBytes longLog() {
    LogBytes log;
    log.raw({'Q', 'L'});
    for (int row = 0; row < kRows; ++row)
        log.raw({0xFF}).text(0x01, "sensor reading");
    return log;
}

/// Watches for the progress window while the load runs (its updates handle events, timers
/// included) and does `act` to it once it shows at least `least` progress.
class ProgressWatch : public QObject {
public:
    explicit ProgressWatch(std::function<void(QProgressDialog&)> act, int least = 1)
        : act_(std::move(act)), least_(least) {
        connect(&poll_, &QTimer::timeout, this, [this] { look(); });
        poll_.start(0);
    }

    QString title;
    QString label;
    bool seen = false;

private:
    void look() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(window);
            if (progress == nullptr || !progress->isVisible() || progress->value() < least_)
                continue;
            if (!seen) {
                seen = true;
                title = progress->windowTitle();
                label = progress->labelText();
                if (act_) act_(*progress);
            }
        }
    }

    std::function<void(QProgressDialog&)> act_;
    int least_;
    QTimer poll_;
};

class LoadProgressTest : public ViewerTest {
protected:
    void SetUp() override {
        writeDefinition(sampleDefinition());
        dir.write(kLogName, longLog().bytes());
    }
    void TearDown() override { loadProgressDelay = std::chrono::milliseconds(500); }
};

/// The number a progress text such as "12,345 rows so far" starts with, as the user's locale
/// reads it; -1 when the locale does not read it as a number.
long long rowsIn(const QString& label) {
    bool ok = false;
    const long long rows = QLocale::system().toLongLong(label.section(QLatin1Char(' '), 0, 0), &ok);
    return ok ? rows : -1;
}

TEST_F(LoadProgressTest, CancelStopsTheLoadAndTheWindowShowsTheRowsSoFar) {
    loadProgressDelay = std::chrono::milliseconds(0);
    struct Way {
        const char* name;
        std::function<void(QProgressDialog&)> cancel;
    };
    const Way ways[] = {
        {"Cancel", [](QProgressDialog& progress) { progress.findChild<QPushButton*>()->click(); }},
        {"Esc",
         [](QProgressDialog& progress) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&progress, &escape);
         }},
        {"closing it", [](QProgressDialog& progress) { progress.close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // At 1 % the rows so far run into the thousands, which the locale groups.
        ProgressWatch watch(way.cancel, 10);
        bool progressGone = false;
        std::string caption;
        std::string rowsText;
        const ViewerRun run = runViewer([&](TMainForm& form) {
            caption = form.Caption();
            rowsText = Application->NumberText(form.Model().rowCount());
            progressGone = true;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (qobject_cast<QProgressDialog*>(window) && window->isVisible())
                    progressGone = false;
        });
        ASSERT_TRUE(watch.seen) << "no progress window";
        EXPECT_EQ(watch.title, QStringLiteral("Loading \u2013 device.log"));
        EXPECT_TRUE(watch.label.endsWith(QStringLiteral(" rows so far")))
            << watch.label.toStdString();
        EXPECT_GE(rowsIn(watch.label), 1000) << watch.label.toStdString();
        EXPECT_TRUE(watch.label.contains(QLocale::system().groupSeparator()))
            << watch.label.toStdString();
        EXPECT_TRUE(progressGone) << "the progress window outlived the load";
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.boxes.empty());
        ASSERT_TRUE(run.shown);
        EXPECT_GT(run.shown->rows.size(), 0);
        EXPECT_LT(run.shown->rows.size(), kRows) << "the load went on after the cancel";
        // The caption says the table is partial, how far the load came and how many rows it made.
        const std::string stopped = "Tessaro's QM4100 Log Viewer [stopped at ";
        EXPECT_EQ(caption.rfind(stopped, 0), 0u) << caption;
        EXPECT_NE(caption.find(" %: " + rowsText + " rows]"), std::string::npos) << caption;
    }
}

TEST(ProgressWindowTest, IsAFixedDialogWithTheIconAndWideEnoughForItsCaptionAndNumbers) {
    const QString widest = QStringLiteral("2,147,483,647 rows so far");
    // The caption's font as window managers commonly draw it.
    QFont captionFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    captionFont.setBold(true);
    const QFontMetrics captionMetrics(captionFont);
    std::vector<int> widths;
    for (const QString& caption :
         {QStringLiteral("Loading \u2013 a.log"), QStringLiteral("Loading \u2013 device.log"),
          QStringLiteral("Loading \u2013 pump station 4, second shift, 2026-12-15 (copy).log")}) {
        SCOPED_TRACE(caption.toStdString());
        TProgressWindow progress(caption.toStdString(), widest.toStdString());
        backend::ProgressWindow& window = progress.Window();
        ASSERT_TRUE(progress.Update(0.5, widest.toStdString()));
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.parentWidget(), nullptr) << "owned by another window";
        EXPECT_EQ(window.windowTitle(), caption);

        // A dialog with a close button and neither minimize nor maximize, which the explicit
        // choice (CustomizeWindowHint) makes the window system take as given.
        const Qt::WindowFlags flags = window.windowFlags();
        EXPECT_EQ(window.windowType(), Qt::Dialog);
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
        EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "resizable";

        // The application's icon in both its pictures.
        const QList<QSize> sizes = window.windowIcon().availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(16, 16)));
        EXPECT_TRUE(sizes.contains(QSize(32, 32)));

        // The caption beside at least an icon and a close button, each a line square.
        EXPECT_GE(window.width(),
                  captionMetrics.horizontalAdvance(caption) + 2 * captionMetrics.height());
        // The widest number shows whole in the window's own font.
        const auto* label = window.findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), widest);
        EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(widest));
        widths.push_back(window.width());
    }
    EXPECT_GT(widths.back(), widths.front()) << "the long caption did not widen the window";
}

TEST_F(LoadProgressTest, AQuickLoadShowsNoProgressWindowAndAMessageComesAfterIt) {
    // The usual delay: this log loads well within it.
    ProgressWatch quick(nullptr);
    const ViewerRun filled = runViewer([](TMainForm&) {});
    EXPECT_FALSE(quick.seen);
    ASSERT_TRUE(filled.shown);
    EXPECT_EQ(filled.shown->rows.size(), kRows);

    // A corrupted log, its progress window shown at once: the message shows once the progress
    // window has gone.
    loadProgressDelay = std::chrono::milliseconds(0);
    dir.write(kLogName, LogBytes().raw({'Q', 'L'}).text(0x01, "before any record").bytes());
    bool progressDuringBox = false;
    ProgressWatch watch(nullptr, 0);
    QTimer boxLook;
    QObject::connect(&boxLook, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() == nullptr) return;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog*>(window) && window->isVisible())
                progressDuringBox = true;
    });
    boxLook.start(0);
    const ViewerRun run = runViewer(nullptr);
    EXPECT_TRUE(watch.seen);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes.front().text, QStringLiteral(".DEF or .LOG corrupted"));
    EXPECT_FALSE(progressDuringBox);
    EXPECT_TRUE(run.endedByItself);
    EXPECT_EQ(run.status, 0);
}

} // namespace
} // namespace quillet::test
