// The modal dialogs of the window layer on the Windows API, built from templates in memory.
#include "platform/dialogs.h"

#include "platform/application.h"

#include "platform/form.h"
#include "platform/win32/form_window.h"
#include "platform/win32/text.h"

#include <commdlg.h>

#include <cstring>
#include <cwchar>
#include <vector>

namespace quillet {

namespace {

constexpr int kOk = backend::win::kOkButton;
// Ordinals of the system's predefined control classes, which a template item can give in place of
// a class name.
constexpr WORD kButton = 0x0080;
constexpr WORD kEdit = 0x0081;
constexpr WORD kStatic = 0x0082;
constexpr WORD kComboBox = 0x0085;

/// A dialog template in memory, in dialog units, as DialogBoxIndirectParam takes it.
class DialogTemplate {
public:
    // Writes the fixed header and then the variable parts in the order the system reads them:
    // menu, class, title, and, because DS_SETFONT is set, point size and font name. The item count
    // starts at zero and is kept by add.
    DialogTemplate(std::wstring_view title, short width, short height) {
        DLGTEMPLATE head{};
        head.style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        head.cx = width;
        head.cy = height;
        append(&head, sizeof(head));
        word(0); // no menu
        word(0); // the dialog class
        text(title);
        word(8);
        text(L"MS Shell Dlg");
    }

    // Appends one control and counts it in the header. The order of the calls matters: it is the
    // tab order, and it decides which controls form a group and which field a label's access key
    // leads to.
    void add(WORD type, DWORD style, short x, short y, short width, short height, WORD id,
             std::wstring_view title = {}) {
        // Each item must start on a DWORD boundary, but the strings before it end on any even
        // byte. The "Go To Row" header takes 18 + 4 + 20 + 2 + 26 = 70 bytes, so two zero bytes
        // bring its first item to 72.
        align(4);
        DLGITEMTEMPLATE item{};
        item.style = style | WS_CHILD | WS_VISIBLE;
        item.x = x;
        item.y = y;
        item.cx = width;
        item.cy = height;
        item.id = id;
        append(&item, sizeof(item));
        // 0xFFFF announces that a class ordinal follows; any other value would be read as the
        // start of a class name.
        word(0xFFFF);
        word(type);
        text(title);
        word(0); // no creation data
        // The header is located only now, since the appends above may have moved the bytes to new
        // storage.
        auto* head = reinterpret_cast<DLGTEMPLATE*>(bytes_.data());
        head->cdit = static_cast<WORD>(head->cdit + 1);
    }

    // The pointer holds only until the next add or the end of this object.
    [[nodiscard]] const DLGTEMPLATE* get() const {
        return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data());
    }

private:
    void append(const void* data, std::size_t size) {
        const auto* from = static_cast<const unsigned char*>(data);
        bytes_.insert(bytes_.end(), from, from + size);
    }
    void word(WORD value) { append(&value, sizeof(value)); }
    void text(std::wstring_view value) {
        for (const wchar_t c : value)
            word(static_cast<WORD>(c));
        word(0);
    }
    void align(std::size_t to) {
        while (bytes_.size() % to != 0)
            bytes_.push_back(0);
    }

    // DWORD-aligned storage, as the template's items must be.
    std::vector<unsigned char> bytes_;
};

// The reported length leaves out the terminating null, so the buffer has one more character, and
// the final resize cuts the text to what was really copied. For "42" that is a buffer of 3 cut to
// 2; an empty field gives an empty string.
[[nodiscard]] std::wstring itemText(HWND dialog, int id) {
    const HWND item = GetDlgItem(dialog, id);
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Go To Row
constexpr WORD kRowNumber = 100;

// Shared by AskRowNumber, on whose stack it lives, and the dialog procedure. The row stays empty
// unless `take` has accepted a number.
struct GoToState {
    const std::function<bool(long long)>* take;
    std::optional<long long> row;
};

INT_PTR CALLBACK goToProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Later messages do not carry the pointer, so it is kept in the dialog itself.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        // Eighteen digits reach at most 999999999999999999, below the long long limit of about
        // 9.2e18, so the conversion on OK cannot overflow.
        SendDlgItemMessageW(dialog, kRowNumber, EM_LIMITTEXT, 18, 0);
        return TRUE;
    }
    // Esc and the close button arrive as IDCANCEL too, so they need no case of their own.
    if (message == WM_COMMAND && (LOWORD(wParam) == kOk || LOWORD(wParam) == IDCANCEL)) {
        auto& state = *reinterpret_cast<GoToState*>(GetWindowLongPtrW(dialog, DWLP_USER));
        if (LOWORD(wParam) == kOk) {
            const std::wstring typed = itemText(dialog, kRowNumber);
            // OK on an empty field closes the dialog with no row, which the caller cannot tell
            // from Cancel.
            if (!typed.empty()) {
                const long long row = std::wcstoll(typed.c_str(), nullptr, 10);
                if (!(*state.take)(row)) {
                    // Refused, and told why: the dialog stays with the number selected.
                    const HWND field = GetDlgItem(dialog, kRowNumber);
                    // This message, unlike a plain SetFocus, also keeps the dialog's default
                    // button up to date; TRUE says that wParam is a window handle.
                    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
                    SendMessageW(field, EM_SETSEL, 0, -1);
                    return TRUE;
                }
                state.row = row;
            }
        }
        // The result travels in the state; the code given here is not read by AskRowNumber.
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// Filter
constexpr WORD kFilterText = 100;
constexpr WORD kFilterColumn = 101;
constexpr WORD kFilterMatchCase = 102;
constexpr WORD kFilterInvert = 103;
// CheckRadioButton clears every button in the range between these two, so their numbers must stay
// adjacent.
constexpr WORD kFilterByText = 104;
constexpr WORD kFilterByCondition = 105;
constexpr WORD kFilterError = 106;

// The request holds the values to start with until OK is accepted, and the answer after that;
// `accepted` tells the two apart. The order of the fields matters, as AskFilter initialises them
// by position.
struct FilterState {
    const std::vector<std::string>* captions;
    const std::vector<FilterRequest>* recent;
    const FilterTake* take;
    FilterRequest request;
    bool accepted = false;
};

/// Enables OK for a text to filter by, and the column for a text alone: a condition names its
/// own columns.
void updateFilterDialog(HWND dialog) {
    EnableWindow(GetDlgItem(dialog, kOk),
                 GetWindowTextLengthW(GetDlgItem(dialog, kFilterText)) > 0);
    EnableWindow(GetDlgItem(dialog, kFilterColumn),
                 IsDlgButtonChecked(dialog, kFilterByText) == BST_CHECKED);
}

// Fills the controls from the state, keeps OK and the column list enabled to match them, and on OK
// builds a new request that goes to `take` while the dialog is still open. Only an accepted
// request reaches the state.
INT_PTR CALLBACK filterProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        auto& state = *reinterpret_cast<FilterState*>(lParam);
        // The list is not sorted, so an entry's index is also its index in `recent`, which the
        // selection case below relies on.
        for (const FilterRequest& used : *state.recent) {
            const std::wstring wide = backend::utf8ToWide(used.text);
            SendDlgItemMessageW(dialog, kFilterText, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(wide.c_str()));
        }
        SetDlgItemTextW(dialog, kFilterText, backend::utf8ToWide(state.request.text).c_str());
        CheckRadioButton(dialog, kFilterByText, kFilterByCondition,
                         state.request.condition ? kFilterByCondition : kFilterByText);
        // "Any column" takes entry 0, so each caption sits one place after its column number.
        SendDlgItemMessageW(dialog, kFilterColumn, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(L"Any column"));
        for (const std::string& caption : *state.captions) {
            const std::wstring wide = backend::utf8ToWide(caption);
            SendDlgItemMessageW(dialog, kFilterColumn, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(wide.c_str()));
        }
        const auto columns = static_cast<int>(state.captions->size());
        // Column 2 of three selects entry 3, and -1 selects entry 0. A remembered column that
        // these captions no longer have, such as 5 of three, falls back to "Any column".
        SendDlgItemMessageW(dialog, kFilterColumn, CB_SETCURSEL,
                            state.request.column < columns ? state.request.column + 1 : 0, 0);
        CheckDlgButton(dialog, kFilterMatchCase, state.request.matchCase ? BST_CHECKED : 0);
        CheckDlgButton(dialog, kFilterInvert, state.request.invert ? BST_CHECKED : 0);
        // Reads the text and the radio buttons, so it comes after both are set.
        updateFilterDialog(dialog);
        // Typing goes to the text, whichever kind of filter is chosen above it, and replaces it.
        SetFocus(GetDlgItem(dialog, kFilterText));
        SendDlgItemMessageW(dialog, kFilterText, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        // FALSE tells the system to leave the focus where it was just put; TRUE would move it to
        // the first control.
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    auto& state = *reinterpret_cast<FilterState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    const WORD item = LOWORD(wParam);
    const WORD notification = HIWORD(wParam);
    // A refusal speaks of the text as it was, so the first edit clears it.
    if (item == kFilterText && notification == CBN_EDITCHANGE) {
        SetDlgItemTextW(dialog, kFilterError, L"");
        updateFilterDialog(dialog);
        return TRUE;
    }
    if (item == kFilterText && notification == CBN_SELCHANGE) {
        // A filter taken from the drop-down brings its kind along.
        const auto index = SendDlgItemMessageW(dialog, kFilterText, CB_GETCURSEL, 0, 0);
        // The index is negative when nothing is selected.
        if (index >= 0 && static_cast<std::size_t>(index) < state.recent->size())
            CheckRadioButton(dialog, kFilterByText, kFilterByCondition,
                             (*state.recent)[static_cast<std::size_t>(index)].condition
                                 ? kFilterByCondition
                                 : kFilterByText);
        SetDlgItemTextW(dialog, kFilterError, L"");
        // At this notification the edit field still holds the text from before the choice, so
        // updateFilterDialog would judge the wrong text; OK is enabled directly instead.
        EnableWindow(GetDlgItem(dialog, kOk), TRUE);
        EnableWindow(GetDlgItem(dialog, kFilterColumn),
                     IsDlgButtonChecked(dialog, kFilterByText) == BST_CHECKED);
        return TRUE;
    }
    // Automatic radio buttons have already changed their marks when the click is reported, so the
    // update sees the new choice.
    if (item == kFilterByText || item == kFilterByCondition) {
        updateFilterDialog(dialog);
        return TRUE;
    }
    if (item == kOk || item == IDCANCEL) {
        if (item == kOk) {
            FilterRequest request;
            request.text = backend::wideToUtf8(itemText(dialog, kFilterText));
            // There is no filter without a text, so the dialog simply stays open.
            if (request.text.empty()) return TRUE;
            request.condition = IsDlgButtonChecked(dialog, kFilterByCondition) == BST_CHECKED;
            // Undoes the shift of the list: entry 0 gives -1 for any column, entry 3 gives column
            // 2. A condition carries -1 whatever the disabled list shows.
            request.column = request.condition ? -1
                                               : static_cast<int>(SendDlgItemMessageW(
                                                     dialog, kFilterColumn, CB_GETCURSEL, 0, 0)) -
                                                     1;
            request.matchCase = IsDlgButtonChecked(dialog, kFilterMatchCase) == BST_CHECKED;
            request.invert = IsDlgButtonChecked(dialog, kFilterInvert) == BST_CHECKED;
            if (const std::optional<FilterRefusal> refusal = (*state.take)(request)) {
                // Kept open, saying why under the box, with what it is about selected.
                SetDlgItemTextW(dialog, kFilterError,
                                backend::utf8ToWide(refusal->message).c_str());
                const HWND box = GetDlgItem(dialog, kFilterText);
                // The focus moves first, because a combo box selects its whole text on getting it,
                // which would undo the narrower selection below.
                SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(box), TRUE);
                // The refusal's range refers to the UTF-8 text, while the box counts UTF-16 units:
                // in "é>" the second character is at byte 2 but at unit 1.
                const int start = utf16Offset(request.text, refusal->start);
                const int end = utf16Offset(request.text, refusal->start + refusal->length);
                SendMessageW(box, CB_SETEDITSEL, 0, MAKELPARAM(start, end));
                return TRUE;
            }
            state.request = std::move(request);
            state.accepted = true;
        }
        EndDialog(dialog, item);
        return TRUE;
    }
    return FALSE;
}

} // namespace

// Runs the dialog until it ends, which is why the procedure may hold pointers to `take` and to the
// local state. The result is empty on Cancel, on an empty field and when the dialog cannot be
// created.
std::optional<long long> AskRowNumber(TForm& owner, const std::function<bool(long long)>& take) {
    DialogTemplate design(L"Go To Row", 160, 62);
    // A label's access key goes to the next control that can take the focus, so the label must
    // come right before its field. The id 0xFFFF marks labels that are never looked up.
    design.add(kStatic, SS_LEFT, 7, 7, 146, 9, 0xFFFF, L"&Row number:");
    design.add(kEdit, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 18, 146, 13,
               kRowNumber);
    design.add(kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, 49, 40, 50, 14, kOk, L"OK");
    design.add(kButton, BS_PUSHBUTTON | WS_TABSTOP, 103, 40, 50, 14, IDCANCEL, L"Cancel");
    GoToState state{&take, std::nullopt};
    const backend::ModalDialogScope shown;
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), design.get(), owner.Window().handle(),
                            goToProcedure, reinterpret_cast<LPARAM>(&state));
    return state.row;
}

// Starts from `last` and returns the request that `take` accepted, or nothing if the dialog was
// cancelled or could not be created.
std::optional<FilterRequest> AskFilter(TForm& owner, const std::vector<std::string>& captions,
                                       const FilterRequest& last,
                                       const std::vector<FilterRequest>& recent,
                                       const FilterTake& take) {
    DialogTemplate design(L"Filter", 240, 142);
    // WS_GROUP here and on the "Show:" label encloses the two radio buttons, so the arrow keys and
    // the automatic unchecking stay between them.
    design.add(kButton, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 7, 110, 10, kFilterByText,
               L"Rows containing a te&xt");
    design.add(kButton, BS_AUTORADIOBUTTON, 120, 7, 113, 10, kFilterByCondition,
               L"Rows meeting a con&dition");
    design.add(kStatic, SS_LEFT | WS_GROUP, 7, 23, 226, 9, 0xFFFF, L"&Show:");
    // A combo box's height includes its dropped-down list, so 120 may reach past the controls
    // below and the dialog's own edge.
    design.add(kComboBox, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 7, 34, 226, 120,
               kFilterText);
    // Starts empty and has room for two lines of a refusal; SS_NOPREFIX shows an ampersand in it
    // as typed.
    design.add(kStatic, SS_LEFT | SS_NOPREFIX, 7, 50, 226, 18, kFilterError);
    design.add(kStatic, SS_LEFT, 7, 73, 50, 9, 0xFFFF, L"In c&olumn:");
    design.add(kComboBox, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 71, 173, 120,
               kFilterColumn);
    design.add(kButton, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 89, 226, 10, kFilterMatchCase,
               L"Match &case");
    design.add(kButton, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 102, 226, 10, kFilterInvert,
               L"Show the rows that do &not match");
    design.add(kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, 129, 121, 50, 14, kOk, L"OK");
    design.add(kButton, BS_PUSHBUTTON | WS_TABSTOP, 183, 121, 50, 14, IDCANCEL, L"Cancel");
    FilterState state{&captions, &recent, &take, last};
    const backend::ModalDialogScope shown;
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), design.get(), owner.Window().handle(),
                            filterProcedure, reinterpret_cast<LPARAM>(&state));
    // After Cancel the state still holds `last`, which must not pass for an answer.
    if (!state.accepted) return std::nullopt;
    return state.request;
}

std::optional<std::string> AskDefinitionFile(TForm& owner) {
    // Room for the longest path Windows takes, about 32767 characters and a null. The zeros also
    // mean that the dialog opens with no name filled in.
    std::wstring path(32768, L'\0');
    OPENFILENAMEW choice{};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = owner.Window().handle();
    // Pairs of label and pattern, each string ended by a null; the literal's own terminator adds
    // the second null that ends the list.
    choice.lpstrFilter = L"Definitions (*.def)\0*.def\0All files (*.*)\0*.*\0";
    choice.lpstrFile = path.data();
    choice.nMaxFile = static_cast<DWORD>(path.size());
    // A typed name that names no file is taken too: the program's own message says that it
    // cannot open it, as it says for a dropped one, instead of the dialog's own.
    choice.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    {
        // The inner block ends this scope as soon as the file dialog has closed, before the
        // message box below can open.
        const backend::ModalDialogScope shown;
        if (!GetOpenFileNameW(&choice)) return std::nullopt;
    }
    // Cuts the buffer to the path; otherwise its thousands of trailing nulls would go into the
    // conversion.
    path.resize(wcslen(path.c_str()));
    // Without a converted name the user gets the message, and the caller the same empty result as
    // for a cancelled dialog.
    std::optional<std::string> name = backend::wideToAnsiExactly(path);
    if (!name)
        Application->MessageBox("Cannot open \"" + backend::wideToUtf8(path) + "\".", "Error",
                                MB_OK);
    return name;
}

} // namespace quillet
