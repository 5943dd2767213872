/*
 * Declares the widget behind a painted window, which handles Qt's events by passing them to its
 * owner's callbacks and keeps no state of its own.
 */
#pragma once

#include "platform/painted_window.h"

#include <QWidget>

namespace quillet::backend {

/// A painted window on Qt: a top-level widget that paints through a QtPainter.
class PaintedWindow final : public QWidget {
    Q_OBJECT

public:
    explicit PaintedWindow(TPaintedWindow& owner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Shared by press, move and release, which differ only in the kind they pass.
    void pointer(PointerEvent::Kind kind, QMouseEvent* event);
    // Not owned; the owner holds this widget and so outlives it.
    TPaintedWindow& owner_;
};

} // namespace quillet::backend
