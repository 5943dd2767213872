#include "platform/application.h"

#include "platform/device_text.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>

#include <cstdio>

namespace quillet {

TApplication* Application = nullptr;

std::string exceptionText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

void TApplication::FormStorage::operator()(TForm* form) const {
    form->~TForm();
    ::operator delete(memory);
}

TApplication::TApplication() {
    Application = this;
}

TApplication::~TApplication() {
    // Forms go first, while the Qt application they need still exists.
    while (!forms_.empty())
        forms_.pop_back();
    mainForm_ = nullptr;
    ownApplication_.reset();
    Application = nullptr;
}

void TApplication::Initialize(int& argc, char** argv) {
    if (QApplication::instance() == nullptr)
        ownApplication_ = std::make_unique<QApplication>(argc, argv);
}

void TApplication::Run() {
    if (mainForm_ != nullptr) mainForm_->show();
    QApplication::exec();
}

void TApplication::Terminate() {
    // A quit before exec() starts is dropped by Qt, so it waits in the queue for the loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

int TApplication::MessageBox(const QString& text, const QString& caption, unsigned flags) {
    QMessageBox box((flags & MB_ICONSTOP) != 0 ? QMessageBox::Critical : QMessageBox::NoIcon,
                    caption, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return IDOK;
}

void TApplication::ShowException(const std::exception& error) {
    const std::string text = exceptionText(error.what());
    if (QApplication::instance() == nullptr) { // no box can be shown without it
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    MessageBox(deviceText(text), title_, MB_OK | MB_ICONSTOP);
}

} // namespace quillet
