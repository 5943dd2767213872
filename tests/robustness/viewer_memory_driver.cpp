// The viewer as the memory sweep runs it: the real start-up, every message box accepted, and the
// main window closed as soon as it shows. Nothing of the table is copied, so that what runs out
// of memory is the viewer's own. It prints what it saw, one item a line:
//   box<TAB>caption<TAB>text
//   rows<TAB>count        (once the main window showed)
// and ends with the start-up's status.

#include "app/main_form.h"
#include "app/start_up.h"
#include "platform/qt/form_window.h"
#include "table/log_table.h"
#include "viewer_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

using quillet::test::BoxWatcher;
using quillet::test::SeenBox;

/// Closes the main window the first time it shows, noting how many rows it held.
class CloseWhenShown : public QObject {
public:
    CloseWhenShown() { qApp->installEventFilter(this); }
    ~CloseWhenShown() override { qApp->removeEventFilter(this); }
    std::optional<int> rows;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || rows) return false;
        auto* window = qobject_cast<quillet::backend::FormWindow*>(watched);
        if (window == nullptr) return false;
        auto* form = dynamic_cast<quillet::TMainForm*>(&window->Form());
        if (form == nullptr) return false;
        rows = form->Model().table().rowCount();
        QTimer::singleShot(0, window, [form] { form->Close(); });
        return false;
    }
};

BoxWatcher* boxes = nullptr;
CloseWhenShown* closer = nullptr;
std::vector<SeenBox> seen;
std::optional<int> rows;

void applicationGoing() {
    seen = boxes->seen();
    rows = closer->rows;
    delete boxes;
    delete closer;
}

void applicationMade() {
    boxes = new BoxWatcher;
    closer = new CloseWhenShown;
    qAddPostRoutine(applicationGoing);
}
Q_COREAPP_STARTUP_FUNCTION(applicationMade)

} // namespace

int main(int argc, char** argv) {
    const int status = quillet::startUp(argc, argv);
    for (const auto& box : seen)
        std::printf("box\t%s\t%s\n", qPrintable(box.caption), qPrintable(box.text));
    if (rows) std::printf("rows\t%d\n", *rows);
    return status;
}
