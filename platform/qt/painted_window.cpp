/*
 * Carries Qt's events to the callbacks of a toolkit-neutral window, and that window's requests
 * back to a Qt widget. TPaintedWindow owns the widget, which keeps a reference to its owner. The
 * event handlers turn Qt's events into plain values and call the owner's callback, testing first
 * that it is set. Painting goes round the same loop: Invalidate asks for a repaint, Qt later calls
 * paintEvent, and OnPaint draws through a painter made for that one event. Text crosses as UTF-8,
 * except a dropped file's name, which takes the file system's encoding.
 */
#include "platform/qt/painted_window.h"

#include "platform/qt/painter.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWheelEvent>

#include <optional>

namespace quillet {

namespace {

QString fromUtf8(std::string_view text) {
    // A string_view need not end in a null character, so the length goes along.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// The one local file a drag carries, if it carries exactly one.
QString droppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl& url = data->urls().front();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

std::optional<PaintedKey> paintedKey(int key) {
    switch (key) {
    case Qt::Key_Left:
        return PaintedKey::Left;
    case Qt::Key_Right:
        return PaintedKey::Right;
    case Qt::Key_Up:
        return PaintedKey::Up;
    case Qt::Key_Down:
        return PaintedKey::Down;
    case Qt::Key_Home:
        return PaintedKey::Home;
    case Qt::Key_End:
        return PaintedKey::End;
    case Qt::Key_Plus:
    // On many keyboards plus is Shift with the equals key, so the unshifted key counts as plus
    // too.
    case Qt::Key_Equal:
        return PaintedKey::Plus;
    case Qt::Key_Minus:
        return PaintedKey::Minus;
    case Qt::Key_Escape:
        return PaintedKey::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return PaintedKey::Enter;
    case Qt::Key_Space:
        return PaintedKey::Space;
    case Qt::Key_C:
        return PaintedKey::C;
    case Qt::Key_H:
        return PaintedKey::H;
    case Qt::Key_L:
        return PaintedKey::L;
    case Qt::Key_O:
        return PaintedKey::O;
    case Qt::Key_F5:
        return PaintedKey::F5;
    default:
        return std::nullopt;
    }
}

} // namespace

namespace backend {

PaintedWindow::PaintedWindow(TPaintedWindow& owner) : QWidget(nullptr), owner_(owner) {
    // Qt then no longer clears the background before a paint, so paintEvent must cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is held, and OnPointer would hear
    // nothing of plain hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    resize(800, 480);
}

void PaintedWindow::paintEvent(QPaintEvent*) {
    QPainter qtPainter(this);
    QtPainter painter(qtPainter);
    // Fills everything first, as WA_OpaquePaintEvent demands: whatever OnPaint leaves out, or a
    // window without OnPaint, shows the background and not stale pixels.
    painter.fillRect({0, 0, width(), height()}, painter.systemColour(SystemColour::Window));
    if (owner_.OnPaint) owner_.OnPaint(painter, width(), height());
}

void PaintedWindow::pointer(PointerEvent::Kind kind, QMouseEvent* event) {
    if (!owner_.OnPointer) return;
    PointerEvent pointer;
    pointer.kind = kind;
    const QPoint at = event->position().toPoint();
    pointer.at = {at.x(), at.y()};
    const Qt::MouseButton button = event->button();
    pointer.button = button == Qt::LeftButton    ? PointerEvent::Left
                     : button == Qt::RightButton ? PointerEvent::Right
                                                 : PointerEvent::None;
    // A move is caused by no button, so button() is empty for it; the buttons held down tell a
    // drag from a hover. With both held, left wins. For a press or release, button() is the one
    // that changed.
    if (kind == PointerEvent::Move)
        pointer.button = event->buttons() & Qt::LeftButton    ? PointerEvent::Left
                         : event->buttons() & Qt::RightButton ? PointerEvent::Right
                                                              : PointerEvent::None;
    pointer.shift = event->modifiers() & Qt::ShiftModifier;
    pointer.control = event->modifiers() & Qt::ControlModifier;
    owner_.OnPointer(pointer);
}

void PaintedWindow::mousePressEvent(QMouseEvent* event) {
    pointer(PointerEvent::Press, event);
}

void PaintedWindow::mouseMoveEvent(QMouseEvent* event) {
    pointer(PointerEvent::Move, event);
}

void PaintedWindow::mouseReleaseEvent(QMouseEvent* event) {
    pointer(PointerEvent::Release, event);
}

void PaintedWindow::leaveEvent(QEvent*) {
    // Qt's leave event brings no position or buttons, so the fields beside the kind are empty and
    // `at` must not be read as a place.
    if (owner_.OnPointer) owner_.OnPointer(PointerEvent{PointerEvent::Leave, {}, {}, {}, {}, 0});
}

void PaintedWindow::wheelEvent(QWheelEvent* event) {
    if (!owner_.OnPointer) return;
    PointerEvent pointer;
    pointer.kind = PointerEvent::Wheel;
    const QPoint at = event->position().toPoint();
    pointer.at = {at.x(), at.y()};
    // Qt counts in eighths of a degree, 120 to the usual wheel notch: 120 gives 1, and -240 gives
    // -2.
    pointer.notches = event->angleDelta().y() / 120.0;
    pointer.shift = event->modifiers() & Qt::ShiftModifier;
    pointer.control = event->modifiers() & Qt::ControlModifier;
    owner_.OnPointer(pointer);
}

void PaintedWindow::keyPressEvent(QKeyEvent* event) {
    const std::optional<PaintedKey> key = paintedKey(event->key());
    // A key is used up only when OnKey returns true. Keys without a PaintedKey, and those OnKey
    // declines, fall through to QWidget's own handling.
    if (key && owner_.OnKey &&
        owner_.OnKey(*key, event->modifiers() & Qt::ControlModifier,
                     event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PaintedWindow::closeEvent(QCloseEvent* event) {
    // Qt hides the window only after this handler returns, so Visible() is still true while
    // OnClose runs. OnClose returns no answer that could refuse the close.
    event->accept();
    if (owner_.OnClose) owner_.OnClose();
}

void PaintedWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Ignoring the drag here shows the user that it can't be dropped, and Qt then sends no drop
    // for it.
    if (owner_.OnFileDropped && !droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void PaintedWindow::dropEvent(QDropEvent* event) {
    const QString file = droppedFile(event->mimeData());
    if (!owner_.OnFileDropped || file.isEmpty()) return;
    event->acceptProposedAction();
    // The name goes out in the bytes the file system uses, which need not be UTF-8.
    owner_.OnFileDropped(QFile::encodeName(file).toStdString());
}

} // namespace backend

TPaintedWindow::TPaintedWindow(std::string_view caption)
    : window_(std::make_unique<backend::PaintedWindow>(*this)) {
    SetCaption(caption);
}

// Defined here, where the widget's type is complete, as unique_ptr needs in order to delete it.
TPaintedWindow::~TPaintedWindow() = default;

void TPaintedWindow::Show() {
    window_->show();
    // show() alone does nothing for a window that is already visible but covered, so it is also
    // raised and asked to take the focus.
    window_->raise();
    window_->activateWindow();
}

void TPaintedWindow::Hide() {
    window_->hide();
}

bool TPaintedWindow::Visible() const {
    // Also true for a window that is covered by others or minimized.
    return window_->isVisible();
}

std::string TPaintedWindow::Caption() const {
    return window_->windowTitle().toStdString();
}

void TPaintedWindow::SetCaption(std::string_view caption) {
    window_->setWindowTitle(fromUtf8(caption));
}

int TPaintedWindow::ClientWidth() const {
    return window_->width();
}

int TPaintedWindow::ClientHeight() const {
    return window_->height();
}

void TPaintedWindow::Invalidate() {
    // Only schedules a paint: several calls before the event loop runs again end in one
    // paintEvent.
    window_->update();
}

void TPaintedWindow::SetAccessibleText(std::string_view name, std::string_view description) {
    const QString newName = fromUtf8(name);
    const QString newDescription = fromUtf8(description);
    // Unchanged text raises no event, so this may be called often without a screen reader
    // repeating itself. The new text is set before the event, as a listener may read it back at
    // once.
    if (newName != window_->accessibleName()) {
        window_->setAccessibleName(newName);
        QAccessibleEvent event(window_.get(), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    if (newDescription != window_->accessibleDescription()) {
        window_->setAccessibleDescription(newDescription);
        QAccessibleEvent event(window_.get(), QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

std::string TPaintedWindow::AccessibleName() const {
    return window_->accessibleName().toStdString();
}

std::string TPaintedWindow::AccessibleDescription() const {
    return window_->accessibleDescription().toStdString();
}

void TPaintedWindow::CopyToClipboard(std::string_view text) {
    auto* data = new QMimeData;
    data->setText(fromUtf8(text));
    // grab() renders the widget through paintEvent, so OnPaint runs once more during the copy. The
    // clipboard offers both picture and text, and the program that pastes picks one.
    data->setImageData(window_->grab().toImage());
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

} // namespace quillet
