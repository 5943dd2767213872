#pragma once

#include <QItemSelectionModel>

namespace quillet {

/// Selection and the current position as a report-style list keeps them without full-row
/// selection: a row is selected, and current, through its first cell alone, wherever in the row
/// the user clicks. The highlight and the focus frame therefore cover the first cell only.
class FirstCellSelection : public QItemSelectionModel {
    Q_OBJECT

public:
    using QItemSelectionModel::QItemSelectionModel;
    using QItemSelectionModel::select;

    void select(const QItemSelection& selection, SelectionFlags command) override;
    void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override;
};

} // namespace quillet
