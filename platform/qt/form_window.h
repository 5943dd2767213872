#pragma once

#include <QSize>
#include <QWidget>

namespace quillet {

class TForm;

namespace backend {

/// A form's window on Qt: a top-level widget with the button-face background. Its form description
/// may give an outer size (frame included) and ask to be centred on the desktop; both take effect
/// once, just before the form is first mapped, and nothing moves or resizes it afterwards.
class FormWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QSize outerSize READ outerSize WRITE setOuterSize)
    Q_PROPERTY(bool desktopCenter READ desktopCenter WRITE setDesktopCenter)

public:
    explicit FormWindow(TForm& form);

    /// The form this window shows.
    [[nodiscard]] TForm& Form() const { return form_; }

    [[nodiscard]] QSize outerSize() const { return outerSize_; }
    /// The size of the window with its frame when first shown; an empty size keeps the
    /// client size the form has.
    void setOuterSize(QSize size) { outerSize_ = size; }

    [[nodiscard]] bool desktopCenter() const { return desktopCenter_; }
    /// Centres the window on the desktop when first shown, never at a negative coordinate.
    void setDesktopCenter(bool centre) { desktopCenter_ = centre; }

protected:
    bool event(QEvent* event) override;

private:
    void fitOuterSize();
    void centreOnDesktop();

    TForm& form_;
    QSize outerSize_;
    bool desktopCenter_ = false;
    bool placed_ = false;
};

} // namespace backend
} // namespace quillet
