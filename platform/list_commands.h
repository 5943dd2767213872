#pragma once

#include <array>
#include <optional>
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
};

/// A command as the context menu lists it: its text and its key, the same on every system.
struct ListCommandEntry {
    ListCommand command;
    std::string_view text;
    std::string_view keys;
};

/// Every command, in the context menu's order; a separator goes before each `group` start.
inline constexpr std::array<ListCommandEntry, 13> kListCommands = {{
    {ListCommand::Copy, "Copy", "Ctrl+C"},
    {ListCommand::CopyWithCaptions, "Copy with captions", "Ctrl+Shift+C"},
    {ListCommand::EditCaption, "Edit caption", "F2"},
    {ListCommand::Find, "Find\u2026", "Ctrl+F"},
    {ListCommand::FindNext, "Find next", "F3"},
    {ListCommand::FindPrevious, "Find previous", "Shift+F3"},
    {ListCommand::GoToRow, "Go to row\u2026", "Ctrl+G"},
    {ListCommand::Filter, "Filter\u2026", "Ctrl+L"},
    {ListCommand::ToggleFilter, "Filter on/off", "Ctrl+Shift+L"},
    {ListCommand::FitAllColumns, "Fit all columns", "Ctrl+Num+"},
    {ListCommand::Reload, "Reload", "F5"},
    {ListCommand::Open, "Open\u2026", "Ctrl+O"},
    {ListCommand::Follow, "Follow", "Ctrl+T"},
}};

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
