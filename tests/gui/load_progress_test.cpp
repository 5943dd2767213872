// A long load shows how far it has come, and the user can cut it short.

#include "app/main_form.h"
#include "viewer_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>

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
        ProgressWatch watch(way.cancel);
        bool progressGone = false;
        const ViewerRun run = runViewer([&](TMainForm&) {
            progressGone = true;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (qobject_cast<QProgressDialog*>(window) && window->isVisible())
                    progressGone = false;
        });
        ASSERT_TRUE(watch.seen) << "no progress window";
        EXPECT_EQ(watch.title, QStringLiteral("Loading \u2013 device.log"));
        EXPECT_TRUE(watch.label.endsWith(QStringLiteral(" rows so far")))
            << watch.label.toStdString();
        EXPECT_TRUE(progressGone) << "the progress window outlived the load";
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.boxes.empty());
        ASSERT_TRUE(run.shown);
        EXPECT_GT(run.shown->rows.size(), 0);
        EXPECT_LT(run.shown->rows.size(), kRows) << "the load went on after the cancel";
    }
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
