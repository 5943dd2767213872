#include "platform/form.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace quillet {

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);
}

bool TForm::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        // Sent before the window is mapped, so the first placement is never seen moving.
        if (!placed_) {
            placed_ = true;
            fitOuterSize();
            centreOnDesktop();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // A window manager frames the window only after it is mapped; fit the outer size once
        // more when the frame it reports differs from the one fitted at show time.
        if (placed_ && !frameSettled_ && windowHandle() != nullptr &&
            windowHandle()->frameMargins() != fittedFrame_) {
            frameSettled_ = true;
            fitOuterSize();
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TForm::fitOuterSize() {
    if (outerSize_.isEmpty()) return;
    fittedFrame_ = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    resize(outerSize_.shrunkBy(fittedFrame_));
}

void TForm::centreOnDesktop() {
    if (!desktopCenter_) return;
    const QScreen* screen = this->screen();
    if (screen == nullptr) return;
    const QRect desktop = screen->virtualGeometry();
    const QSize outer = outerSize_.isEmpty() ? frameGeometry().size() : outerSize_;
    // move() places the frame's corner, so centring by the outer size centres the frame.
    move(std::max(0, desktop.x() + (desktop.width() - outer.width()) / 2),
         std::max(0, desktop.y() + (desktop.height() - outer.height()) / 2));
}

} // namespace quillet
