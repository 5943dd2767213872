#include "platform/application.h"

#include "platform/dialogs.h"
#include "platform/qt/painting_threads.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QMetaObject>

namespace quillet {

namespace backend {

/// The Qt application, unless a test had made one before.
class Application {
public:
    std::unique_ptr<QApplication> own;
};

} // namespace backend

TApplication::TApplication() : native_(std::make_unique<backend::Application>()) {
    Application = this;
}

TApplication::~TApplication() {
    DestroyForms();
    native_.reset();
    Application = nullptr;
}

void TApplication::Initialize(int& argc, char** argv) {
    SetReportRoomAside();
    // Before anything else takes the address space: a window that cannot make them now could
    // not paint later.
    backend::startPaintingThreads();
    if (QApplication::instance() == nullptr)
        native_->own = std::make_unique<QApplication>(argc, argv);
#ifdef QUILLET_VERSION
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLET_VERSION));
#endif
    // The installed desktop entry's name, which desktops match the window to its menu entry and
    // icon by; the icon and the AppStream id carry the same name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quillet.Quillet"));
}

void TApplication::SetTitle(std::string title) {
    title_ = std::move(title);
}

std::string TApplication::NumberText(long long number) const {
    QLocale locale = QLocale::system();
    // The C locale would write no separator at all; every other writes its own.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(number).toStdString();
}

std::string TApplication::ExeName() const {
    // The name as the C library's file functions take it.
    return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

void TApplication::Run() {
    if (mainForm_ != nullptr) mainForm_->Show();
    QApplication::exec();
}

void TApplication::Terminate() {
    // A quit before exec() starts is dropped by Qt, so it waits in the queue for the loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

int TApplication::MessageBox(std::string_view text, std::string_view caption, unsigned flags,
                             std::string_view details) {
    QMessageBox box((flags & MB_ICONSTOP) != 0 ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    // Behind the box's "Show Details..." button; the detailed text is always plain.
    if (!details.empty())
        box.setDetailedText(
            QString::fromUtf8(details.data(), static_cast<qsizetype>(details.size())));
    const backend::ModalDialogScope shown;
    box.exec();
    return IDOK;
}

bool TApplication::ShowException(const std::exception& error) noexcept {
    return Report(error, [this](std::string_view text) {
        // No box can be shown before the Qt application exists.
        return QApplication::instance() != nullptr &&
               MessageBox(text, title_, MB_OK | MB_ICONSTOP) == IDOK;
    });
}

} // namespace quillet
