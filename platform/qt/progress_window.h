#pragma once

#include <QProgressDialog>

namespace quillet::backend {

/// The progress window on Qt: a progress dialog whose Cancel, Esc and close all cancel, with a
/// close button and no other, the application's icon, and a width that shows its caption and
/// its widest text whole.
class ProgressWindow : public QProgressDialog {
    Q_OBJECT

public:
    /// `widestText` is the longest text the window will show; it is as wide as that needs.
    ProgressWindow(const QString& caption, const QString& widestText);
};

} // namespace quillet::backend
