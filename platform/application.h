#pragma once

#include "platform/form.h"

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quillet {

namespace backend {
class Application;
}

/// Message box flags, passed on unchanged by TApplication::MessageBox. Only the ones the
/// program uses are known.
enum MessageBoxFlags : unsigned {
    MB_OK = 0x00,       ///< one OK button, no icon
    MB_ICONSTOP = 0x10, ///< the stop icon
};

/// What MessageBox returns when OK closed the box.
inline constexpr int IDOK = 1;

/// The text an exception report shows: the message with a full stop appended when it is not
/// empty and its last character sorts above ".".
[[nodiscard]] std::string exceptionText(std::string_view message);

/// Writes an exception report to standard error, its text as exceptionText makes it, and a line
/// end, without allocating: the report of last resort, when the memory has run out.
void writeExceptionText(const char* message) noexcept;

/// The application object: the platform's application, the program's forms and its title.
/// Creating it makes it the global Application; it destroys its forms before the platform's
/// application. Texts are UTF-8.
class TApplication {
public:
    TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    ~TApplication();

    /// Starts the window system's side of the application unless a test has started it.
    void Initialize(int& argc, char** argv);

    [[nodiscard]] const std::string& Title() const { return title_; }
    /// Names the application: its task-bar entry and the caption of the exception report.
    void SetTitle(std::string title);

    /// `number` in decimal as the user's locale writes it, its digits grouped (UTF-8).
    [[nodiscard]] std::string NumberText(long long number) const;

    /// The full path of the running executable, as the file functions take it.
    [[nodiscard]] std::string ExeName() const;

    /// Creates a form of type Form owned by the application. `reference` points at the form from
    /// the moment its construction begins; the first form becomes the main form once its
    /// construction has ended normally.
    template <typename Form> void CreateForm(Form*& reference);

    /// The form Run shows, or null before the first form is complete.
    [[nodiscard]] TForm* MainForm() const { return mainForm_; }

    /// Shows the main form, then processes messages until a quit; closing the main form quits.
    void Run();

    /// Posts a quit that takes effect once the message loop runs; returns at once.
    void Terminate();

    /// A modal box owned by the application's hidden window with one OK button; the stop icon
    /// with MB_ICONSTOP. Returns IDOK, or 0 when the window system could not make the box.
    /// Non-empty `details` are offered beside the text, behind a button that shows them (on
    /// Windows a task dialog's expanded information).
    int MessageBox(std::string_view text, std::string_view caption, unsigned flags,
                   std::string_view details = {});

    /// Reports an exception that escaped: its message (see exceptionText), the stop icon, the
    /// title as caption. It cannot fail: when not even the box can be made (the memory that ran
    /// out for the first failure runs out again, or there is no window system), the message goes
    /// to standard error instead and it returns false.
    [[nodiscard]] bool ShowException(const std::exception& error) noexcept;

    /// The window system's side, for the platform layer and its tests.
    [[nodiscard]] backend::Application* Native() const { return native_.get(); }

private:
    /// Sets memory aside for the exception report, as the first thing Initialize does.
    void SetReportRoomAside();

    /// How each backend's ShowException reports: gives the room set aside back, then `showBox`
    /// shows the text it is given and says whether the box showed; when it could not, or threw,
    /// the report goes to standard error. True when the box showed.
    template <typename ShowBox>
    [[nodiscard]] bool Report(const std::exception& error, ShowBox&& showBox) noexcept;

    /// Destroys the forms, last made first, while the window system's side they need still
    /// exists; each backend's destructor calls it before it lets that side go.
    void DestroyForms();

    struct FormStorage {
        void operator()(TForm* form) const;
        void* memory;
    };
    using OwnedForm = std::unique_ptr<TForm, FormStorage>;

    std::unique_ptr<backend::Application> native_;
    std::vector<OwnedForm> forms_;
    TForm* mainForm_ = nullptr;
    std::string title_;
    /// Given back before the exception report's box is made, most often for memory that ran out.
    std::unique_ptr<char[]> reportRoom_;
};

/// The program's application object while one exists.
extern TApplication* Application;

template <typename ShowBox>
bool TApplication::Report(const std::exception& error, ShowBox&& showBox) noexcept {
    reportRoom_.reset();
    try {
        if (showBox(exceptionText(error.what()))) return true;
    } catch (...) {
        // Making the box failed as well, most often for the memory that ran out the first time:
        // the report goes where it needs no memory at all.
    }
    writeExceptionText(error.what());
    return false;
}

template <typename Form> void TApplication::CreateForm(Form*& reference) {
    static_assert(std::is_base_of_v<TForm, Form>);
    // Storage first and construction second, so that code run by the form's construction (the
    // load) can already reach the form through `reference`.
    void* memory = ::operator new(sizeof(Form));
    reference = static_cast<Form*>(memory);
    Form* form = nullptr;
    try {
        form = new (memory) Form();
    } catch (...) {
        reference = nullptr;
        ::operator delete(memory);
        throw;
    }
    forms_.push_back(OwnedForm(form, FormStorage{memory}));
    if (mainForm_ == nullptr) mainForm_ = form;
}

} // namespace quillet
