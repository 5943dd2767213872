#pragma once

#include <QProgressDialog>

namespace quillet::backend {

/// The progress window on Qt: a progress dialog whose Cancel, Esc and close all cancel.
class ProgressWindow : public QProgressDialog {
    Q_OBJECT

public:
    ProgressWindow();
};

} // namespace quillet::backend
