// The key table as the user reads it: the keys' texts and the context menu's lines.

#include "platform/list_commands.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(ListCommands, KeysAreWrittenWithTheirModifiersFirst) {
    const std::pair<KeyChord, std::string_view> cases[] = {
        {withControl(Key::C), "Ctrl+C"},
        {withControlShift(Key::L), "Ctrl+Shift+L"},
        {withShift(Key::F3), "Shift+F3"},
        {plain(Key::F2), "F2"},
        {withControl(Key::KeypadPlus), "Ctrl+Num+"},
        {withControl(Key::Insert), "Ctrl+Ins"},
        {withControl(Key::Z), "Ctrl+Z"},
    };
    for (const auto& [chord, text] : cases)
        EXPECT_EQ(keyText(chord), text);
}

TEST(ListCommands, TheMenuShowsACommandsFirstKey) {
    // Copy has two keys; the menu names the first.
    EXPECT_EQ(menuText(kListCommands[0]), "Copy\tCtrl+C");
    EXPECT_EQ(menuText({ListCommand::FindPrevious, "Find previous"}), "Find previous\tShift+F3");
    EXPECT_EQ(commandOfKey(withControl(Key::Insert)), ListCommand::Copy);
    EXPECT_EQ(commandOfKey(withControlShift(Key::Insert)), std::nullopt);
    EXPECT_EQ(commandOfKey(plain(Key::C)), std::nullopt);
}

} // namespace
} // namespace quillet
