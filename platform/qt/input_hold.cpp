// TInputHold on Qt: an event filter over the whole application.
#include "platform/input_hold.h"

#include "platform/progress_window.h"
#include "platform/qt/progress_window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <stdexcept>

namespace quillet {

namespace backend {

/// Takes the input events of every window but the allowed one before they reach it.
class InputHold final : public QObject {
public:
    InputHold() { QCoreApplication::instance()->installEventFilter(this); }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;
    ~InputHold() override { QCoreApplication::instance()->removeEventFilter(this); }

    QPointer<QWidget> allowed;
    bool stopAsked = false;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!isHeld(event->type())) return false;
        if (allowed != nullptr && windowOf(receiver) == allowed) return false;
        if (event->type() == QEvent::Close) {
            // Closing a window while the work reads it would pull the table away under it.
            stopAsked = true;
            event->ignore();
        } else if ((event->type() == QEvent::KeyPress ||
                    event->type() == QEvent::ShortcutOverride) &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Heard before any shortcut of the window takes the key.
            stopAsked = true;
        }
        return true;
    }

private:
    /// The window of a widget, or of the widget that owns a shortcut or an action.
    static const QWidget* windowOf(const QObject* receiver) {
        for (; receiver != nullptr; receiver = receiver->parent()) {
            if (const auto* widget = qobject_cast<const QWidget*>(receiver))
                return widget->window();
        }
        return nullptr;
    }

    static bool isHeld(QEvent::Type type) {
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::ToolTip:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }
};

} // namespace backend

namespace {
bool holding = false;
} // namespace

TInputHold::TInputHold() {
    if (holding) throw std::logic_error("a second input hold");
    hold_ = std::make_unique<backend::InputHold>();
    holding = true;
}

TInputHold::~TInputHold() {
    holding = false;
}

void TInputHold::Allow(const TProgressWindow& window) {
    hold_->allowed = &window.Window();
}

void TInputHold::ProcessMessages() {
    QCoreApplication::processEvents();
}

bool TInputHold::StopAsked() const {
    return hold_->stopAsked;
}

} // namespace quillet
