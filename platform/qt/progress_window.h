#pragma once

#include <QFont>
#include <QProgressDialog>

namespace quillet::backend {

/// The progress window on Qt: a progress dialog whose Cancel, Esc and close all cancel, with a
/// close button and no other, the application's icon, and a width that shows its caption and
/// its widest text whole.
class ProgressWindow : public QProgressDialog {
    Q_OBJECT

public:
    ProgressWindow(const QString& caption, const QString& widestText);

    /// The font a caption is measured in: the platform's title font, bold, since window
    /// managers commonly draw captions bold and none tells a program its font.
    [[nodiscard]] static QFont captionFont();
    /// The outer width a frame needs to show `caption` whole beside the icon and close button.
    [[nodiscard]] static int captionWidth(const QString& caption);
};

} // namespace quillet::backend
