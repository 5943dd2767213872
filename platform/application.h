#pragma once

#include "platform/form.h"

#include <QString>

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class QApplication;

namespace quillet {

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

/// The application object: the Qt application, the program's forms and its title. Creating it
/// makes it the global Application; it destroys its forms before the Qt application.
class TApplication {
public:
    TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    ~TApplication();

    /// Creates the Qt application object unless one exists already (a test may own one).
    void Initialize(int& argc, char** argv);

    [[nodiscard]] const QString& Title() const { return title_; }
    /// Names the application; it captions the exception report.
    void SetTitle(const QString& title) { title_ = title; }

    /// Creates a form of type T owned by the application. `reference` points at the form from
    /// the moment its construction begins; the first form becomes the main form once its
    /// construction has ended normally.
    template <typename Form> void CreateForm(Form*& reference);

    /// The form Run shows, or null before the first form is complete.
    [[nodiscard]] TForm* MainForm() const { return mainForm_; }

    /// Shows the main form, then processes events until a quit.
    void Run();

    /// Posts a quit that takes effect once the event loop runs; returns at once.
    void Terminate();

    /// A modal box with no owner window and one OK button; the stop icon with MB_ICONSTOP.
    int MessageBox(const QString& text, const QString& caption, unsigned flags);

    /// Reports an exception that escaped: its message (see exceptionText), the stop icon, the
    /// title as caption.
    void ShowException(const std::exception& error);

private:
    struct FormStorage {
        void operator()(TForm* form) const;
        void* memory;
    };
    using OwnedForm = std::unique_ptr<TForm, FormStorage>;

    std::unique_ptr<QApplication> ownApplication_;
    std::vector<OwnedForm> forms_;
    TForm* mainForm_ = nullptr;
    QString title_;
};

/// The program's application object while one exists.
extern TApplication* Application;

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
