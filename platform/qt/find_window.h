/*
 * Declares the dialog that TFindWindow drives: showRequest fills and shows it, Find Next passes
 * the fields to the stored callback, and setNote displays a message in it.
 */
#pragma once

#include "platform/dialogs.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quillet::backend {

/// The Find window on Qt: a modeless dialog with the same fields as the system's own Find.
class FindDialog : public QDialog {
    Q_OBJECT

public:
    FindDialog(QWidget* owner, std::function<void(const FindRequest&)> findNext);

    void showRequest(const FindRequest& request);
    void setNote(const QString& note);
    [[nodiscard]] QLineEdit& textField() const { return *text_; }
    [[nodiscard]] QLabel& note() const { return *note_; }
    [[nodiscard]] QPushButton& findNextButton() const { return *findNext_; }
    [[nodiscard]] QCheckBox& matchCase() const { return *matchCase_; }
    [[nodiscard]] QRadioButton& up() const { return *up_; }

private:
    // Called for each click with a text present; the dialog stays open afterwards.
    std::function<void(const FindRequest&)> onFindNext_;
    // Owned by Qt's parent tree, so references from the accessors end with the dialog.
    QLineEdit* text_;
    QCheckBox* matchCase_;
    QRadioButton* up_;
    QRadioButton* down_;
    QPushButton* findNext_;
    QLabel* note_;
};

} // namespace quillet::backend
