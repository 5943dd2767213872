#pragma once

#include "platform/dialogs.h"
#include "platform/win32/windows_api.h"

#include <commdlg.h>
#include <dlgs.h>

#include <array>
#include <functional>

namespace quillet::backend {

/// The Find window on Windows: the system's own Find dialog (the one text editors use), with
/// "Match whole word" hidden and a note line of ours under its fields.
class FindDialog {
public:
    FindDialog(HWND owner, std::function<void(const FindRequest&)> findNext);
    FindDialog(const FindDialog&) = delete;
    FindDialog& operator=(const FindDialog&) = delete;
    ~FindDialog();

    void show(const FindRequest& request);
    [[nodiscard]] HWND handle() const { return dialog_; }
    [[nodiscard]] HWND note() const { return note_; }
    void setNote(std::string_view note);

    /// The message the dialog sends its owner, which the owner hands to handleMessage.
    [[nodiscard]] static UINT message();
    /// Answers the dialog's message (its lParam) for whichever Find window sent it.
    static void handleMessage(LPARAM lParam);

private:
    void addNote();

    HWND owner_;
    std::function<void(const FindRequest&)> findNext_;
    std::array<wchar_t, 256> text_{};
    FINDREPLACEW request_{};
    HWND dialog_ = nullptr;
    HWND note_ = nullptr;
};

} // namespace quillet::backend
