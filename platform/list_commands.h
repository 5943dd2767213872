#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

/// What the user can ask of the list, by key or from its context menu.
enum class ListCommand {
    Copy,
    CopyWithCaptions,
    Find,
    FindNext,
    FindPrevious,
    GoToRow,
    Filter,
    ToggleFilter,
    FitAllColumns,
    Reload,
    Open,
    Follow,
    EditCaption,
    Chart,
};

/// A command as the context menu lists it.
struct ListCommandEntry {
    ListCommand command;
    std::string_view text;
};

/// Every command, in the context menu's order; a separator goes before each `group` start.
inline constexpr std::array<ListCommandEntry, 14> kListCommands = {{
    {ListCommand::Copy, "Copy"},
    {ListCommand::CopyWithCaptions, "Copy with captions"},
    {ListCommand::EditCaption, "Edit caption"},
    {ListCommand::Find, "Find\u2026"},
    {ListCommand::FindNext, "Find next"},
    {ListCommand::FindPrevious, "Find previous"},
    {ListCommand::GoToRow, "Go to row\u2026"},
    {ListCommand::Filter, "Filter\u2026"},
    {ListCommand::ToggleFilter, "Filter on/off"},
    {ListCommand::Chart, "Chart\u2026"},
    {ListCommand::FitAllColumns, "Fit all columns"},
    {ListCommand::Reload, "Reload"},
    {ListCommand::Open, "Open\u2026"},
    {ListCommand::Follow, "Follow"},
}};

/// A key a command is bound to, the same key whatever the keyboard's layout: a letter key is
/// its capital letter's code, which both window systems use for it; the others follow.
enum class Key : std::uint16_t {
    // clang-format off
    A = 'A', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    // clang-format on
    Insert = 0x100,
    F2,
    F3,
    F5,
    /// The plus of the numeric keypad; the plus of the main keys types a plus.
    KeypadPlus,
};

/// A key with the modifiers that must be held with it, no more and no fewer.
struct KeyChord {
    Key key;
    bool control = false;
    bool shift = false;
    friend constexpr bool operator==(const KeyChord&, const KeyChord&) = default;
};

[[nodiscard]] constexpr KeyChord plain(Key key) {
    return {key, false, false};
}
[[nodiscard]] constexpr KeyChord withShift(Key key) {
    return {key, false, true};
}
[[nodiscard]] constexpr KeyChord withControl(Key key) {
    return {key, true, false};
}
[[nodiscard]] constexpr KeyChord withControlShift(Key key) {
    return {key, true, true};
}

/// One key of a command.
struct CommandKey {
    ListCommand command;
    KeyChord chord;
};

/// Every command's keys, the one table that both window systems bind and the context menu
/// prints: the first key of a command is the one its menu entry shows.
inline constexpr std::array<CommandKey, 15> kCommandKeys = {{
    {ListCommand::Copy, withControl(Key::C)},
    // The copy key of older keyboards' habits, which the menu does not show.
    {ListCommand::Copy, withControl(Key::Insert)},
    {ListCommand::CopyWithCaptions, withControlShift(Key::C)},
    {ListCommand::EditCaption, plain(Key::F2)},
    {ListCommand::Find, withControl(Key::F)},
    {ListCommand::FindNext, plain(Key::F3)},
    {ListCommand::FindPrevious, withShift(Key::F3)},
    {ListCommand::GoToRow, withControl(Key::G)},
    {ListCommand::Filter, withControl(Key::L)},
    {ListCommand::ToggleFilter, withControlShift(Key::L)},
    {ListCommand::Chart, withControl(Key::H)},
    {ListCommand::FitAllColumns, withControl(Key::KeypadPlus)},
    {ListCommand::Reload, plain(Key::F5)},
    {ListCommand::Open, withControl(Key::O)},
    {ListCommand::Follow, withControl(Key::T)},
}};

/// The command `chord` gives, if it gives one.
[[nodiscard]] constexpr std::optional<ListCommand> commandOfKey(KeyChord chord) {
    for (const CommandKey& key : kCommandKeys) {
        if (key.chord == chord) return key.command;
    }
    return std::nullopt;
}

/// The key the context menu shows beside `command`, if it has one.
[[nodiscard]] constexpr std::optional<KeyChord> shownKeyOf(ListCommand command) {
    for (const CommandKey& key : kCommandKeys) {
        if (key.command == command) return key.chord;
    }
    return std::nullopt;
}

namespace detail {
[[nodiscard]] constexpr bool eachKeyBoundOnce() {
    for (std::size_t at = 0; at < kCommandKeys.size(); ++at) {
        for (std::size_t other = at + 1; other < kCommandKeys.size(); ++other) {
            if (kCommandKeys[at].chord == kCommandKeys[other].chord) return false;
        }
    }
    return true;
}
} // namespace detail
static_assert(detail::eachKeyBoundOnce(), "a key gives two commands");

/// How a key is written for the user: "Ctrl+Shift+C", "Shift+F3", "Ctrl+Num+".
[[nodiscard]] std::string keyText(KeyChord chord);

/// A command's line in the context menu: its text, then after a tab the key it shows, if any.
[[nodiscard]] std::string menuText(const ListCommandEntry& entry);

/// How the context menu shows a command now: greyed when it cannot act, and for one that turns
/// something on and off, whether that is on.
struct ListCommandState {
    bool enabled = true;
    std::optional<bool> on;
};

/// Whether a separator goes before `command` in the context menu.
[[nodiscard]] constexpr bool startsMenuGroup(ListCommand command) {
    return command == ListCommand::Find || command == ListCommand::GoToRow ||
           command == ListCommand::FitAllColumns || command == ListCommand::Reload;
}

} // namespace quillet
