/*
 * Runs the viewer's start-up within the calling process and records what a user would have seen. A
 * timer finds and accepts message boxes while an application-wide event filter waits for the main
 * window's first show, copies its table and arranges for the window to close. Both live in one
 * Watch, which needs a Qt application: runViewer begins it at once when there is one, and
 * otherwise leaves two hooks that Qt calls as the application is made and destroyed. The findings
 * meet in a single ViewerRun.
 */
#include "viewer_probe.h"

#include "app/main_form.h"
#include "app/start_up.h"
#include "platform/list_view.h"
#include "platform/qt/form_window.h"
#include "platform/qt/list_model_adapter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace quillet::test {

ShownTable shownTable(TListView& view) {
    ShownTable shown;
    TListColumns columns = view.Columns();
    for (int column = 0; column < columns.Count(); ++column) {
        shown.columns << qText(columns[column].Caption());
        shown.widths << columns[column].Width();
    }
    TListItems items = view.Items();
    for (int row = 0; row < items.Count(); ++row) {
        QStringList texts{qText(items[row].Caption())};
        const TSubItems cells = items[row].SubItems();
        // The row's own cells are counted, not the columns, so a row that is short of texts shows
        // up as a shorter list.
        for (int cell = 0; cell < cells.Count(); ++cell)
            texts << qText(cells[cell]);
        shown.rows << texts;
    }
    return shown;
}

BoxWatcher::BoxWatcher() {
    connect(&poll_, &QTimer::timeout, this, [this] { acceptBox(); });
    poll_.start(10);
}

void BoxWatcher::acceptBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    SeenBox seen{box->text(), box->windowTitle(), box->icon(), {}, box->detailedText()};
    QAbstractButton* first = nullptr;
    for (QAbstractButton* button : box->buttons()) {
        // The button that shows the details is the box's own, none of those it was given.
        if (box->standardButton(button) == QMessageBox::NoButton) continue;
        seen.buttons << box->standardButton(button);
        if (first == nullptr) first = button;
    }
    // Recorded before the click, which ends the box's event loop and lets its owner destroy it.
    seen_.push_back(seen);
    if (first != nullptr)
        first->click();
    else
        box->done(0);
}

namespace {

/// Watches the whole application for the viewer's main window.
class Probe : public QObject {
public:
    Probe(ViewerRun& run, const std::function<void(TMainForm&)>& whileShown, int patience)
        : run_(run), whileShown_(whileShown), patience_(patience) {
        qApp->installEventFilter(this);
    }
    ~Probe() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The table already recorded marks the first show as handled, so showing the window again
        // starts no second timer.
        if (event->type() == QEvent::Show && !run_.shown) {
            if (auto* window = qobject_cast<backend::FormWindow*>(watched)) {
                if (auto* form = dynamic_cast<TMainForm*>(&window->Form())) shownFirst(*form);
            }
        }
        return false;
    }

private:
    void shownFirst(TMainForm& form) {
        run_.shown = shownTable(*form.List);
        if (whileShown_) {
            // The window is the timer's context: if it is destroyed first, the call is dropped and
            // the form is not touched.
            QTimer::singleShot(0, &form.Window(), [this, &form] {
                whileShown_(form);
                form.Close();
            });
        } else {
            QTimer::singleShot(patience_, &form.Window(), [this, &form] {
                run_.endedByItself = false;
                form.Close();
            });
        }
    }

    ViewerRun& run_;
    const std::function<void(TMainForm&)>& whileShown_;
    int patience_;
};

/// What watches one run: its boxes and its main window.
struct Watch {
    Watch(ViewerRun& run, const std::function<void(TMainForm&)>& whileShown, int patience)
        : probe(run, whileShown, patience) {}
    BoxWatcher boxes;
    Probe probe;
};

/// The watch of a run whose Qt application start-up has still to make: begun as soon as the
/// application exists and ended while it is going, since the watch cannot outlive it.
std::function<void()> beginWatch;
std::function<void()> endWatch;

void applicationGoing() {
    if (endWatch) endWatch();
}

void applicationMade() {
    // Qt calls this for any application made in the process; without a waiting run there is
    // nothing to begin.
    if (!beginWatch) return;
    beginWatch();
    qAddPostRoutine(applicationGoing);
}
Q_COREAPP_STARTUP_FUNCTION(applicationMade)

} // namespace

ViewerRun runViewer(const std::function<void(TMainForm&)>& whileShown, int patience,
                    const std::vector<std::string>& arguments) {
    ViewerRun run;
    std::optional<Watch> watch;
    const auto begin = [&] { watch.emplace(run, whileShown, patience); };
    // May run twice, from the application's destruction and again below; the second call finds no
    // watch and keeps the boxes already copied.
    const auto end = [&] {
        if (!watch) return;
        run.boxes = watch->boxes.seen();
        watch.reset();
    };
    if (QCoreApplication::instance() != nullptr) {
        begin();
    } else {
        beginWatch = begin;
        endWatch = end;
    }

    std::vector<std::string> line{"quillet"};
    line.insert(line.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of `line`, which must not change from here on. One
    // argument gives argc 2 and three entries, the last null.
    std::vector<char*> argv;
    for (std::string& argument : line)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(line.size());
    run.status = startUp(argc, argv.data());

    // The hooks refer to locals of this call, so they must be gone before it returns.
    beginWatch = nullptr;
    endWatch = nullptr;
    end();
    return run;
}

} // namespace quillet::test
