#include "platform/qt/progress_window.h"

#include "platform/progress_window.h"

#include <QCoreApplication>

#include <cmath>

namespace quillet {

namespace backend {

ProgressWindow::ProgressWindow() {
    setRange(0, 1000);
    setMinimumDuration(0); // the caller decides when it is worth showing
    setAutoReset(false);
    setAutoClose(false);
    setCancelButtonText(QStringLiteral("Cancel"));
}

} // namespace backend

TProgressWindow::TProgressWindow(std::string_view caption)
    : window_(std::make_unique<backend::ProgressWindow>()) {
    window_->setWindowTitle(
        QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    window_->show();
}

TProgressWindow::~TProgressWindow() = default;

bool TProgressWindow::Update(double share, std::string_view text) {
    window_->setLabelText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (share < 0) {
        window_->setRange(0, 0); // a busy bar
    } else {
        window_->setRange(0, 1000);
        window_->setValue(static_cast<int>(std::lround(std::min(share, 1.0) * 1000)));
    }
    // The only window on screen yet: the main window is still being built and not shown, so
    // the events handled here are the progress window's own and the window system's.
    QCoreApplication::processEvents();
    return !window_->wasCanceled();
}

} // namespace quillet
