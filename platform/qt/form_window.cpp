#include "platform/qt/form_window.h"

#include "platform/form.h"
#include "platform/qt/frame_extents.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>
#include <QScreen>
#include <QUrl>
#include <QWindow>

#include <algorithm>

namespace quillet::backend {

FormWindow::FormWindow(TForm& form) : QWidget(nullptr, Qt::Window), form_(form) {
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);
    setAcceptDrops(true);
}

namespace {

/// The one local file a drag carries, if it carries exactly one.
QString droppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl& url = data->urls().front();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

} // namespace

bool FormWindow::event(QEvent* event) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (form_.OnFileDropped && !droppedFile(drag->mimeData()).isEmpty())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString file = droppedFile(drop->mimeData());
        if (!form_.OnFileDropped || file.isEmpty()) return false;
        drop->acceptProposedAction();
        // The name as the C library's file functions take it, whatever the locale's encoding.
        form_.OnFileDropped(QFile::encodeName(file).toStdString());
        return true;
    }
    // Sent before the window is mapped, so the first placement is never seen moving. Later
    // moves and resizes are the user's or another program's and are left alone.
    if (event->type() == QEvent::Show && !placed_) {
        placed_ = true;
        fitOuterSize();
        centreOnDesktop();
    }
    return QWidget::event(event);
}

void FormWindow::fitOuterSize() {
    if (outerSize_.isEmpty() || windowHandle() == nullptr) return;
    // An X window manager frames the window only once it is mapped, so its frame is asked for
    // beforehand; elsewhere the platform knows the frame (or there is none).
    const QMargins frame =
        requestFrameExtents(*windowHandle()).value_or(windowHandle()->frameMargins());
    resize(outerSize_.shrunkBy(frame));
}

void FormWindow::centreOnDesktop() {
    if (!desktopCenter_) return;
    const QScreen* screen = this->screen();
    if (screen == nullptr) return;
    const QRect desktop = screen->virtualGeometry();
    const QSize outer = outerSize_.isEmpty() ? frameGeometry().size() : outerSize_;
    const QPoint corner(std::max(0, desktop.x() + (desktop.width() - outer.width()) / 2),
                        std::max(0, desktop.y() + (desktop.height() - outer.height()) / 2));
    // The window's frame position lets the window manager put the frame's corner there and makes
    // later moves by other programs mean the frame's corner too; without it the corner given
    // would be taken for the client area's. move() keeps the widget's own idea of its position
    // in step, or showing would put the window back where the widget thinks it is.
    move(corner);
    if (windowHandle() != nullptr) windowHandle()->setFramePosition(corner);
}

} // namespace quillet::backend
