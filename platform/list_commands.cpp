/*
 * Turns key chords into the labels users read and joins them to the menu texts.
 */
#include "platform/list_commands.h"

namespace quillet {

namespace {

std::string keyName(Key key) {
    switch (key) {
    case Key::Insert:
        return "Ins";
    case Key::F2:
        return "F2";
    case Key::F3:
        return "F3";
    case Key::F5:
        return "F5";
    case Key::KeypadPlus:
        return "Num+";
    default:
        // Letters end here, their codes being their characters (Key::C is 67, giving "C"); a key
        // numbered from 0x100 up needs its own case above.
        return std::string(1, static_cast<char>(key));
    }
}

} // namespace

std::string keyText(KeyChord chord) {
    std::string text;
    if (chord.control) text += "Ctrl+";
    if (chord.shift) text += "Shift+";
    return text + keyName(chord.key);
}

std::string menuText(const ListCommandEntry& entry) {
    std::string text(entry.text);
    // Copy has two keys and the table's first wins: "Copy", a tab, "Ctrl+C".
    if (const std::optional<KeyChord> key = shownKeyOf(entry.command)) text += '\t' + keyText(*key);
    return text;
}

} // namespace quillet
