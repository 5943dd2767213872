#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillet {
class TListView;
class TMainForm;
} // namespace quillet

namespace quillet::test {

/// A message box as the user saw it.
struct SeenBox {
    QString text;
    QString caption;
    QMessageBox::Icon icon;
    QList<QMessageBox::StandardButton> buttons;
    QString details; ///< behind "Show Details...", empty for none
};

/// What a list view shows: column captions and widths, and each row as its caption followed
/// by one text per further column.
struct ShownTable {
    QStringList columns;
    QList<int> widths;
    QList<QStringList> rows;
};

[[nodiscard]] ShownTable shownTable(TListView& view);

/// Records and accepts, by its first standard button, every message box that becomes the active
/// modal widget while it exists; boxes run their own event loop, in which it keeps watching.
class BoxWatcher : public QObject {
public:
    BoxWatcher();
    [[nodiscard]] const std::vector<SeenBox>& seen() const { return seen_; }

private:
    void acceptBox();

    std::vector<SeenBox> seen_;
    QTimer poll_;
};

/// How a run of the viewer went.
struct ViewerRun {
    int status = -1;
    std::vector<SeenBox> boxes;
    std::optional<ShownTable> shown; ///< the table when the main window was first shown
    bool endedByItself = true;       ///< false when the probe had to close the window
};

/// Runs the viewer's start-up in this process with `arguments` after the program's name; without
/// them the definition file is looked for in the current directory under the running
/// executable's name. Every message box is recorded and accepted as it appears. When the main
/// window is first shown its table is recorded; then `whileShown`, when given, runs inside the
/// event loop and the window is closed after it. Without it the viewer must end by itself; after
/// `patience` milliseconds the probe closes the window and reports that it did not. When no Qt
/// application exists yet, start-up makes it from the arguments, as the program does, and the
/// probe starts watching as soon as it exists.
[[nodiscard]] ViewerRun runViewer(const std::function<void(TMainForm&)>& whileShown,
                                  int patience = 5000,
                                  const std::vector<std::string>& arguments = {});

} // namespace quillet::test
