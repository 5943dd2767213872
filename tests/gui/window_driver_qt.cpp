// The window scenarios' driver on Qt: keys through QTest, events posted to the widgets, and
// what the widgets show, read from them.
#include "tests/window/window_driver.h"

#include "app/main_form.h"
#include "app/viewer_commands.h"
#include "platform/list_view.h"
#include "platform/qt/find_window.h"
#include "platform/qt/form_window.h"
#include "platform/qt/list_model_adapter.h"
#include "platform/qt/list_window.h"
#include "platform/qt/painted_window.h"
#include "viewer_probe.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <stdexcept>

namespace quillet::test {
namespace {

/// `keys` as the context menu writes them, as Qt's key and modifiers.
std::pair<Qt::Key, Qt::KeyboardModifiers> qtKey(std::string_view keys) {
    Qt::KeyboardModifiers modifiers;
    // Strips modifiers from the front until none is left: "Ctrl+Shift+End" loses 5 characters,
    // then 6, and leaves "End" with both modifiers set. "Num+" starts with none of the prefixes
    // and stays whole.
    for (;;) {
        if (keys.starts_with("Ctrl+")) {
            modifiers |= Qt::ControlModifier;
            keys.remove_prefix(5);
        } else if (keys.starts_with("Shift+")) {
            modifiers |= Qt::ShiftModifier;
            keys.remove_prefix(6);
        } else if (keys.starts_with("Alt+")) {
            modifiers |= Qt::AltModifier;
            keys.remove_prefix(4);
        } else {
            break;
        }
    }
    static const std::pair<std::string_view, Qt::Key> named[] = {
        {"Home", Qt::Key_Home}, {"End", Qt::Key_End},     {"Down", Qt::Key_Down},
        {"Up", Qt::Key_Up},     {"Esc", Qt::Key_Escape},  {"Enter", Qt::Key_Return},
        {"F2", Qt::Key_F2},     {"F3", Qt::Key_F3},       {"F5", Qt::Key_F5},
        {"F10", Qt::Key_F10},   {"Ins", Qt::Key_Insert},  {"Plus", Qt::Key_Plus},
        {"Left", Qt::Key_Left}, {"Right", Qt::Key_Right},
    };
    for (const auto& [name, key] : named) {
        if (keys == name) return {key, modifiers};
    }
    // The keypad's plus is the same Qt key as "Plus"; the keypad modifier alone tells them apart.
    if (keys == "Num+") return {Qt::Key_Plus, modifiers | Qt::KeypadModifier};
    // Qt's codes for letters and digits are their upper-case ASCII codes, so "c" becomes 0x43,
    // Qt::Key_C. The casts keep negative char values away from the character functions, which are
    // undefined for them.
    if (keys.size() == 1 && std::isalnum(static_cast<unsigned char>(keys[0])))
        return {static_cast<Qt::Key>(std::toupper(static_cast<unsigned char>(keys[0]))), modifiers};
    // A misspelt or empty key name stops the scenario here instead of pressing nothing.
    throw std::invalid_argument("no such key: " + std::string(keys));
}

// Drives the form given to show(), which has to come before calls that use the form or its list.
// Answers are queued ahead of the step that opens a dialog, because a dialog with an event loop of
// its own holds up that step until it closes; the timers act inside that loop.
class QtDriver final : public WindowDriver {
public:
    // A timer does not fire again while its own handler runs, and a refused answer shows its
    // box from inside the dialog's handler: boxes and dialogs have a timer each.
    QtDriver() {
        QObject::connect(&boxPoll_, &QTimer::timeout, [this] { acceptBox(); });
        boxPoll_.start(10);
        QObject::connect(&dialogPoll_, &QTimer::timeout, [this] { answer(); });
        dialogPoll_.start(10);
    }

    void show(TMainForm& form) override {
        form_ = &form;
        if (!form.Window().isVisible()) form.Show();
        form.Window().activateWindow();
        list().setFocus();
        // Lets the pending show, activation and focus events arrive before the first key is sent.
        QApplication::processEvents();
    }

    void press(std::string_view keys) override {
        const auto [key, modifiers] = qtKey(keys);
        // The key is handled before this returns, unlike one from queueKey.
        QTest::keyClick(&keyboardHolder(), key, modifiers);
    }

    void queueKey(std::string_view keys) override {
        const auto [key, modifiers] = qtKey(keys);
        // The receiver is chosen now, not at delivery: if the focus moves in between, the key
        // still goes to the widget that had it when queued.
        QWidget& target = keyboardHolder();
        // Posted events must come from the heap, since Qt's event queue takes ownership and
        // deletes them.
        QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, key, modifiers));
        QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
    }

    void giveCommand(ListCommand command) override { list().giveCommand(command); }

    void queueCall(std::function<void()> call) override {
        // Runs when events are next processed; with the list as context, the call is dropped if
        // the list is destroyed before that.
        QTimer::singleShot(0, &list(), std::move(call));
    }

    // The queued call holds a copy of the path, since the caller's string may be gone by the time
    // it runs.
    void queueDrop(const std::string& path) override {
        // Queued drops come while long work runs, which refuses them.
        queueCall([this, path] { dropNow(path, false); });
    }

    void drop(const std::string& path) override { dropNow(path, true); }

    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout) override {
        return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
    }

    void processEvents() override { QApplication::processEvents(); }

    void answerDialog(std::string_view caption, std::vector<std::string> texts) override {
        // No condition marks this as an answer for a dialog with a plain text field; answer()
        // chooses its way of filling in the dialog by that.
        answers_.push_back(
            {QString::fromUtf8(caption.data(), caption.size()), std::move(texts), std::nullopt});
    }

    void answerFilter(bool condition, std::vector<std::string> texts) override {
        // The caption has to equal the Filter dialog's window title, or the answer is not taken up
        // and holds back those queued after it.
        answers_.push_back({"Filter", std::move(texts), condition});
    }

    FilterDialogSeen filterDialogSeen() override { return filterSeen_; }

    std::vector<std::string> refusedAnswers() override {
        std::vector<std::string> refused;
        // Swapping empties the store, so a refusal is reported to one call and not again to the
        // next.
        refused.swap(refused_);
        return refused;
    }

    std::vector<SeenMessage> messages() override {
        std::vector<SeenMessage> seen;
        seen.swap(messages_);
        return seen;
    }

    void findInWindow(TFindWindow& find, std::string_view text) override {
        backend::FindDialog& window = find.Window();
        window.textField().setText(QString::fromUtf8(text.data(), text.size()));
        QTest::mouseClick(&window.findNextButton(), Qt::LeftButton);
    }

    std::string findNote(TFindWindow& find) override {
        return find.Window().note().text().toStdString();
    }

    ScreenRect findWindowFrame(TFindWindow& find) override {
        const QWidget& window = find.Window();
        if (!window.isVisible()) return {};
        const QRect frame = window.frameGeometry();
        // Right and bottom lie just past the frame: left 10 and width 200 give 210, where
        // QRect::right() would give 209.
        return {frame.left(), frame.top(), frame.left() + frame.width(),
                frame.top() + frame.height()};
    }

    void moveFindWindow(TFindWindow& find, int left, int top) override {
        find.Window().move(left, top);
    }

    std::vector<std::string> contextMenu(int row) override {
        std::vector<std::string> seen;
        // Set up before the menu opens, as the steps below are held up while the menu runs its own
        // event loop. This call reads the entries and closes the menu, which lets them go on.
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            for (const QAction* action : menu->actions()) {
                if (action->isSeparator()) continue;
                QString entry = action->text();
                // A disabled entry ends in " -" and a checked one in " +", in that order, so an
                // entry "Sort" that is both reads "Sort - +".
                if (!action->isEnabled()) entry += " -";
                if (action->isChecked()) entry += " +";
                seen.push_back(entry.toStdString());
            }
            menu->close();
        });
        // A negative row asks for the menu by keyboard, with Shift+F10 on the focused list;
        // otherwise the mouse asks for it on that row.
        if (row < 0) {
            list().setFocus();
            QTest::keyClick(&list(), Qt::Key_F10, Qt::ShiftModifier);
        } else {
            // visualRect gives viewport coordinates, so the event goes to the viewport and its
            // global position is mapped from there too.
            const QPoint on = list().visualRect(list().Model().index(row, 1)).center();
            QContextMenuEvent click(QContextMenuEvent::Mouse, on,
                                    list().viewport()->mapToGlobal(on));
            QApplication::sendEvent(list().viewport(), &click);
        }
        return seen;
    }

    std::string caption() override { return form_->Window().windowTitle().toStdString(); }
    int rowCount() override { return list().Model().rowCount(); }
    int columnCount() override { return list().horizontalHeader()->count(); }
    std::string cellText(int row, int column) override {
        return list().Model().index(row, column).data().toString().toStdString();
    }
    int selectedRow() override { return list().selectedRow(); }
    bool editingCaption() override {
        for (const QLineEdit* editor : list().findChildren<QLineEdit*>()) {
            // An editor that has been closed can remain a child of the list until Qt deletes it,
            // so being visible is what counts.
            if (editor->isVisible()) return true;
        }
        return false;
    }
    int columnWidth(int column) override { return list().horizontalHeader()->sectionSize(column); }
    void setColumnWidth(int column, int width) override {
        list().horizontalHeader()->resizeSection(column, width);
    }
    void doubleClickDivider(int column) override {
        QHeaderView& header = *list().horizontalHeader();
        // The column's last pixel, within reach of the divider: a section at 100 that is 50 wide
        // gives 149. The viewport position already allows for horizontal scrolling.
        const int x = header.sectionViewportPosition(column) + header.sectionSize(column) - 1;
        QTest::mouseDClick(header.viewport(), Qt::LeftButton, {}, QPoint(x, header.height() / 2));
    }
    std::string clipboardText() override {
        return QGuiApplication::clipboard()->text().toStdString();
    }
    std::string lineEnd() const override { return "\n"; }
    std::string progressCaption() override {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // A progress dialog can exist without being on screen; hidden ones are passed over,
            // and with none visible the caption is empty.
            if (auto* progress = qobject_cast<QProgressDialog*>(window);
                progress != nullptr && progress->isVisible())
                return progress->windowTitle().toStdString();
        }
        return {};
    }

    void paint(TPaintedWindow& window) override {
        window.Window().repaint();
        QApplication::processEvents();
    }

    void clickIn(TPaintedWindow& window, PixelPoint at) override {
        QTest::mouseClick(&window.Window(), Qt::LeftButton, {}, QPoint(at.x, at.y));
        QApplication::processEvents();
    }

    std::pair<std::string, std::string> accessibleText(TPaintedWindow& window) override {
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&window.Window());
        if (reader == nullptr) return {};
        return {reader->text(QAccessible::Name).toStdString(),
                reader->text(QAccessible::Description).toStdString()};
    }

private:
    // Follows the form set by show(); before that there is no list to return.
    backend::ListWindow& list() const { return form_->List->Window(); }

    /// Drags the file at `path` over the main window and drops it there, the drag taken or
    /// refused as `taken` says.
    void dropNow(const std::string& path, bool taken) {
        QWidget& window = form_->Window();
        // The events keep just a pointer to this data. It can live on the stack because sendEvent
        // delivers them before returning.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        const QPoint at = window.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        EXPECT_EQ(enter.isAccepted(), taken)
            << (taken ? "a definition file may be dropped" : "a drag is refused while work runs");
        // The drop is sent whatever became of the drag, so the window also meets a drop after
        // refusing the drag.
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
    }

    /// The widget that has the keyboard, or the list when none has.
    QWidget& keyboardHolder() const {
        QWidget* holder = QApplication::focusWidget();
        return holder != nullptr ? *holder : list();
    }

    /// Accepts the box on screen, recording it; boxes run their own event loops, in which the
    /// timer keeps firing.
    void acceptBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        // Noted before the click, after which the box may no longer exist.
        messages_.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->done(0);
    }

    /// Answers the dialog on screen if one is awaited.
    void answer() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Message boxes are left to acceptBox. A dialog is answered only if its title is that of
        // the oldest waiting answer, so answers are used strictly in the order they were queued.
        if (dialog == nullptr || qobject_cast<QMessageBox*>(dialog) != nullptr ||
            !dialog->isVisible() || answers_.empty() || answering_ ||
            dialog->windowTitle() != answers_.front().caption)
            return;
        // The answer is used up here even if all its texts turn out to be refused.
        Answer next = std::move(answers_.front());
        answers_.pop_front();
        answering_ = true;
        if (next.condition) {
            answerFilter(*dialog, next);
            answering_ = false;
            return;
        }
        auto* field = dialog->findChild<QLineEdit*>();
        auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        // Tries the texts in order until one closes the dialog. With "0" refused and "5" taken,
        // "0" is added to the refused texts and "5" is not.
        for (const std::string& text : next.texts) {
            field->setText(QString::fromStdString(text));
            ok->click(); // a refusal shows its box inside, which this timer accepts
            if (!dialog->isVisible()) break;
            EXPECT_EQ(field->selectedText().toStdString(), text) << "the refused text is selected";
            refused_.push_back(text);
        }
        // Cancels a dialog that took none of the texts, as it would otherwise hold up the step
        // that opened it. An answer without texts therefore simply cancels.
        if (dialog->isVisible()) dialog->reject();
        answering_ = false;
    }

    struct Answer {
        QString caption;
        std::vector<std::string> texts;
        std::optional<bool> condition; ///< for answerFilter: the kind to choose
    };

    /// Answers the Filter dialog as answerFilter asks, noting what it shows.
    void answerFilter(QDialog& dialog, const Answer& next) {
        // Starts afresh for each Filter dialog, so filterDialogSeen tells about the latest one
        // answered.
        filterSeen_ = {};
        QComboBox* box = nullptr;
        // The text is typed into the editable box; combo boxes that merely offer a choice are
        // skipped.
        for (QComboBox* combo : dialog.findChildren<QComboBox*>())
            if (combo->isEditable()) box = combo;
        for (int item = 0; item < box->count(); ++item)
            filterSeen_.recent.push_back(box->itemText(item).toStdString());
        QRadioButton* choice[2] = {}; // a text, a condition
        // The mnemonic mark is removed before the search, since it may stand inside the word:
        // "con&dition" would not match otherwise.
        for (QRadioButton* kind : dialog.findChildren<QRadioButton*>())
            choice[QString(kind->text()).remove(QChar('&')).contains("condition") ? 1 : 0] = kind;
        // Read before the click below, so that it tells what the dialog had chosen when it opened.
        filterSeen_.conditionChosen = choice[1]->isChecked();
        choice[*next.condition ? 1 : 0]->click();
        auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        // This dialog reports a refusal in a label of its own rather than in a message box, so
        // refusals are noted here and not in refused_.
        const auto* error = dialog.findChild<QLabel*>("filterError");
        for (const std::string& text : next.texts) {
            box->setEditText(QString::fromStdString(text));
            ok->click();
            if (!dialog.isVisible()) break;
            EXPECT_TRUE(error->isVisible());
            // Pairs the error shown with the part of the text left selected for correction.
            filterSeen_.refusals.emplace_back(error->text().toStdString(),
                                              box->lineEdit()->selectedText().toStdString());
        }
        if (dialog.isVisible()) dialog.reject();
    }

    // Not owned; null until show() is called.
    TMainForm* form_ = nullptr;
    QTimer boxPoll_;
    QTimer dialogPoll_;
    std::deque<Answer> answers_;
    // Set while a dialog is being filled in, so that answer() does not start on another answer
    // meanwhile.
    bool answering_ = false;
    std::vector<std::string> refused_;
    std::vector<SeenMessage> messages_;
    FilterDialogSeen filterSeen_;
};

} // namespace

// The driver starts its timers as it is constructed, so the Qt application has to exist by then.
std::unique_ptr<WindowDriver> makeWindowDriver() {
    return std::make_unique<QtDriver>();
}

} // namespace quillet::test
