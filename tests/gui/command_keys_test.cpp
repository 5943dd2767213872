// Every key of the key table, pressed on the list as a user presses it, gives its command, and
// keys near them give none.

#include "log_view/log_list_model.h"
#include "platform/form.h"
#include "platform/list_commands.h"
#include "platform/list_view.h"
#include "platform/qt/list_window.h"
#include "table/log_table.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace quillet::test {
namespace {

/// The key a user presses for `key` on this system, and whether it is on the keypad.
std::pair<Qt::Key, bool> qtKey(Key key) {
    switch (key) {
    case Key::Insert:
        return {Qt::Key_Insert, false};
    case Key::F2:
        return {Qt::Key_F2, false};
    case Key::F3:
        return {Qt::Key_F3, false};
    case Key::F5:
        return {Qt::Key_F5, false};
    case Key::KeypadPlus:
        return {Qt::Key_Plus, true};
    default:
        return {static_cast<Qt::Key>(Qt::Key_A + (static_cast<int>(key) - 'A')), false};
    }
}

class CommandKeysTest : public ::testing::Test {
protected:
    CommandKeysTest() : form("TMainForm"), view(*form.FindListView("List")), list(view.Window()) {
        LogTable& table = model.table();
        view.BeginUpdate();
        table.addDefinitionColumns({"Note 2B) (s"});
        for (const char* note : {"one", "two"}) {
            table.startRow();
            std::vector<std::uint8_t> bytes(note, note + 4);
            table.addField(0x2B, bytes);
        }
        view.SetModel(&model);
        view.EndUpdate();
        view.OnCommand = [this](ListCommand command) { seen = command; };
        view.BeforeCopy = [this] { copied = true; };
        view.RunFitting = [this](std::span<const int>, const TListView::RowWork& work) {
            seen = ListCommand::FitAllColumns;
            return work([](double) { return false; });
        };
        form.Show();
        list.setFocus();
        view.SelectRow(0, -1);
    }
    ~CommandKeysTest() override { view.SetModel(nullptr); }

    /// The caption's editor, if one is open.
    [[nodiscard]] QLineEdit* openEditor() const {
        for (QLineEdit* editor : list.findChildren<QLineEdit*>()) {
            if (editor->isVisible()) return editor;
        }
        return nullptr;
    }

    /// Presses `chord` on the list and returns the command it gave, if any; an editor it opened
    /// is closed again.
    std::optional<ListCommand> press(KeyChord chord, Qt::KeyboardModifiers more = {}) {
        seen.reset();
        copied = false;
        QClipboard& clipboard = *QGuiApplication::clipboard();
        clipboard.clear();
        const auto [key, keypad] = qtKey(chord.key);
        Qt::KeyboardModifiers modifiers = more;
        if (chord.control) modifiers |= Qt::ControlModifier;
        if (chord.shift) modifiers |= Qt::ShiftModifier;
        if (keypad) modifiers |= Qt::KeypadModifier;
        QTest::keyClick(&list, key, modifiers);
        if (QLineEdit* editor = openEditor()) {
            QTest::keyClick(editor, Qt::Key_Escape);
            EXPECT_EQ(openEditor(), nullptr);
            EXPECT_FALSE(seen);
            return ListCommand::EditCaption;
        }
        if (copied) {
            EXPECT_FALSE(seen);
            // The captions' line starts with the row captions' heading.
            return clipboard.text().startsWith("#\t") ? ListCommand::CopyWithCaptions
                                                      : ListCommand::Copy;
        }
        return seen;
    }

    LogListModel model;
    TForm form;
    TListView& view;
    backend::ListWindow& list;
    std::optional<ListCommand> seen;
    bool copied = false;
};

TEST_F(CommandKeysTest, EachKeyOfTheTableGivesItsCommand) {
    for (const CommandKey& key : kCommandKeys) {
        SCOPED_TRACE(keyText(key.chord));
        EXPECT_EQ(press(key.chord), key.command);
        EXPECT_EQ(view.SelectedRow(), 0) << "a command moved the selection";
    }
}

TEST_F(CommandKeysTest, KeysWithOtherModifiersGiveNoCommand) {
    // The table's keys with a modifier more or fewer, and the plus of the main keys.
    for (const KeyChord chord : {plain(Key::C), withShift(Key::F), withControlShift(Key::F),
                                 withControl(Key::F3), plain(Key::G), withControlShift(Key::T)}) {
        SCOPED_TRACE(keyText(chord));
        EXPECT_EQ(press(chord), std::nullopt);
    }
    EXPECT_EQ(press(withControl(Key::F), Qt::AltModifier), std::nullopt) << "Ctrl+Alt+F";
    seen.reset();
    QTest::keyClick(&list, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(seen, std::nullopt) << "Ctrl and the main keys' plus";
}

} // namespace
} // namespace quillet::test
