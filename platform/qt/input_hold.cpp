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

/// Applies duringWork to the events of every window before they reach it.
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
        const WindowInput input = inputOf(*event);
        const bool toProgressWindow = allowed != nullptr && windowOf(receiver) == allowed;
        switch (duringWork(input, toProgressWindow)) {
        case DuringWork::Deliver:
            return false;
        case DuringWork::StopWork:
            stopAsked = true;
            // A close ignored leaves the window open: the work still reads what it shows.
            if (input == WindowInput::Close) event->ignore();
            return true;
        case DuringWork::Discard:
            // A drag refused here shows the user that nothing would take the drop.
            if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)
                event->ignore();
            return true;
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

    static WindowInput inputOf(const QEvent& event) {
        switch (event.type()) {
        case QEvent::Paint:
        case QEvent::UpdateRequest:
            return WindowInput::Paint;
        case QEvent::Timer:
            return WindowInput::Timer;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            // Heard as the override too, before any shortcut of the window takes the key.
            return static_cast<const QKeyEvent&>(event).key() == Qt::Key_Escape
                       ? WindowInput::Escape
                       : WindowInput::Key;
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
            return WindowInput::Key;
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
        case QEvent::ToolTip:
            return WindowInput::Mouse;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return WindowInput::Drop;
        case QEvent::Close:
            return WindowInput::Close;
        default:
            return WindowInput::System;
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
