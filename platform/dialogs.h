#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

class TForm;

namespace backend {
class FindDialog;
}

/// Whether a modal dialog or box of the program (Open, Go To Row, Filter, a message box) waits
/// for the user: what it was opened over must not change under it, so a timer starts no work.
/// The Find window, which is modeless, does not count.
[[nodiscard]] bool ModalDialogShown();

namespace backend {

/// Counts a modal dialog as shown for as long as it lives: each backend holds one around every
/// modal loop it runs, so that ModalDialogShown answers the same on both.
class ModalDialogScope {
public:
    ModalDialogScope();
    ModalDialogScope(const ModalDialogScope&) = delete;
    ModalDialogScope& operator=(const ModalDialogScope&) = delete;
    ~ModalDialogScope();
};

} // namespace backend

/// A rectangle on the screen, in the window system's pixels; right and bottom lie just outside.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

/// Where a window at `window` goes so that it leaves `keep` in sight, within `workArea` (the
/// screen less its task bars): where it is when it covers none of `keep`; otherwise just above
/// or just below `keep`, whichever moves it less among those it fits in, or the side with more
/// room when it fits in neither; never further out of the work area than it must.
[[nodiscard]] ScreenRect placedClearOf(const ScreenRect& window, const ScreenRect& keep,
                                       const ScreenRect& workArea);

/// What the Find window asks for.
struct FindRequest {
    std::string text; ///< UTF-8
    bool matchCase = false;
    bool down = true;
};

/// The small modeless Find window: "Find what", "Match case", the direction, Find Next and
/// Cancel, and a note line ("Continued from the top"). Enter finds the next match. It stays
/// until closed; the form it belongs to stays usable.
class TFindWindow {
public:
    /// `findNext` is called for each Find Next with what the window holds then.
    TFindWindow(TForm& owner, std::function<void(const FindRequest&)> findNext);
    TFindWindow(const TFindWindow&) = delete;
    TFindWindow& operator=(const TFindWindow&) = delete;
    ~TFindWindow();

    /// Shows the window (brought to the front if it shows already) holding `request`.
    void Show(const FindRequest& request);
    [[nodiscard]] bool IsShown() const;
    /// The note under the fields; empty for none.
    void SetNote(std::string_view note);
    /// Moves the window, if it shows, off `area` (as placedClearOf places it on its screen), so
    /// that what it covered shows: the row a find landed on.
    void KeepClearOf(const ScreenRect& area);

    /// The window system's side, for the platform layer and its tests.
    [[nodiscard]] backend::FindDialog& Window() const { return *window_; }

private:
    std::unique_ptr<backend::FindDialog> window_;
};

/// The Go To Row dialog, modal over `owner`: a number field, OK and Cancel. OK hands the number
/// typed to `take`, which says why when it refuses it and returns false: the dialog then stays,
/// its text selected for another. The number taken, or nothing when the user cancelled (or
/// typed no number).
[[nodiscard]] std::optional<long long> AskRowNumber(TForm& owner,
                                                    const std::function<bool(long long)>& take);

/// What the Filter dialog asks for.
struct FilterRequest {
    std::string text; ///< UTF-8
    int column = -1;  ///< -1 for any column
    bool matchCase = false;
    bool invert = false; ///< show the rows that do not match
    /// `text` is a condition on the rows' values (Reading > 80), not a text they hold.
    bool condition = false;
    friend bool operator==(const FilterRequest&, const FilterRequest&) = default;
};

/// Why the Filter dialog's request cannot be applied: the message shown under the box, and the
/// characters of the text it is about (counted from 0), selected for the user to mend.
struct FilterRefusal {
    std::string message; ///< UTF-8
    int start = 0;
    int length = 0;
};

/// Takes the Filter dialog's request on OK, or refuses it and says why.
using FilterTake = std::function<std::optional<FilterRefusal>(const FilterRequest&)>;

/// The Filter dialog, modal over `owner`: a choice between a text the rows contain and a
/// condition they meet, the box (whose drop-down holds `recent`, newest first), the column a
/// text is looked for in (any, or one by its caption in `captions`, column 0 first), "Match
/// case" and "Show the rows that do not match", starting from `last`. OK hands the request to
/// `take`; a refusal keeps the dialog open with its message under the box and its characters
/// selected. What `take` took, or nothing on Cancel.
[[nodiscard]] std::optional<FilterRequest>
AskFilter(TForm& owner, const std::vector<std::string>& captions, const FilterRequest& last,
          const std::vector<FilterRequest>& recent, const FilterTake& take);

/// Where the `characters`th character (counted from 0) of the UTF-8 `text` starts in its UTF-16
/// form, the unit both window systems' text fields count in.
[[nodiscard]] int utf16Offset(std::string_view text, int characters);

/// The system's Open dialog for a definition file ("*.def", and all files), modal over `owner`.
/// The path chosen, as the program's file functions take it, or nothing on Cancel. A path those
/// functions cannot name (on Windows, one outside the ANSI code page) is refused with a box
/// `Cannot open "PATH".` and nothing.
[[nodiscard]] std::optional<std::string> AskDefinitionFile(TForm& owner);

} // namespace quillet
