// Every key of the key table, pressed on the list as a user presses it, gives its command, and
// keys near them give none.
#include "tests/win32/window_fixture.h"

#include "log_view/log_list_model.h"
#include "platform/list_commands.h"

#include <optional>
#include <string>

namespace quillet::test {
namespace {

/// The virtual key a user presses for `key` on this system.
WORD virtualKeyOf(Key key) {
    switch (key) {
    case Key::Insert:
        return VK_INSERT;
    case Key::F2:
        return VK_F2;
    case Key::F3:
        return VK_F3;
    case Key::F5:
        return VK_F5;
    case Key::KeypadPlus:
        return VK_ADD;
    default:
        return static_cast<WORD>('A' + (static_cast<int>(key) - static_cast<int>(Key::A)));
    }
}

class CommandKeysTest : public WindowTest {
protected:
    CommandKeysTest() : form("TMainForm"), view(*form.FindListView("List")) {
        list = form.Window().list().handle();
        LogTable& table = model.table();
        view.SetModel(&model);
        view.BeginUpdate();
        table.addDefinitionColumns({"Note 2B) (s"});
        addRecord(table, {{0x2B, textBytes("one")}});
        addRecord(table, {{0x2B, textBytes("two")}});
        view.EndUpdate();
        view.OnCommand = [this](ListCommand command) { seen = command; };
        view.BeforeCopy = [this] { copied = true; };
        view.RunFitting = [this](std::span<const int>, const TListView::RowWork& work) {
            seen = ListCommand::FitAllColumns;
            return work([](double) { return false; });
        };
        form.Show();
        view.SelectRow(0, -1);
        SetForegroundWindow(form.Window().handle());
        SetFocus(list);
    }
    ~CommandKeysTest() override { view.SetModel(nullptr); }

    /// Presses `chord` (with Alt as well when `alt`) on the list and returns the command it gave,
    /// if any; an editor it opened is closed again.
    std::optional<ListCommand> press(KeyChord chord, bool alt = false) {
        EXPECT_TRUE(pumpUntil([&] { return GetFocus() == list; }));
        seen.reset();
        copied = false;
        setClipboardText(L"before");
        const WORD key = virtualKeyOf(chord.key);
        if (alt)
            pressKey(key, {VK_CONTROL, VK_MENU});
        else if (chord.control && chord.shift)
            pressKey(key, {VK_CONTROL, VK_SHIFT});
        else if (chord.control)
            pressKey(key, {VK_CONTROL});
        else if (chord.shift)
            pressKey(key, {VK_SHIFT});
        else
            pressKey(key);
        if (ListView_GetEditControl(list) != nullptr) {
            pressKey(VK_ESCAPE);
            EXPECT_TRUE(pumpUntil([&] { return ListView_GetEditControl(list) == nullptr; }));
            EXPECT_FALSE(seen);
            return ListCommand::EditCaption;
        }
        if (copied) {
            EXPECT_FALSE(seen);
            // The captions' line starts with the row captions' heading.
            return clipboardText().starts_with(L"#\t") ? ListCommand::CopyWithCaptions
                                                       : ListCommand::Copy;
        }
        return seen;
    }

    LogListModel model;
    TForm form;
    TListView& view;
    HWND list = nullptr;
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
    for (const KeyChord chord : {withShift(Key::F), withControlShift(Key::F), withControl(Key::F3),
                                 withControlShift(Key::T)}) {
        SCOPED_TRACE(keyText(chord));
        EXPECT_EQ(press(chord), std::nullopt);
    }
    EXPECT_EQ(press(withControl(Key::F), true), std::nullopt) << "Ctrl+Alt+F";
    seen.reset();
    pressKey(VK_OEM_PLUS, {VK_CONTROL});
    EXPECT_EQ(seen, std::nullopt) << "Ctrl and the main keys' plus";
}

} // namespace
} // namespace quillet::test
