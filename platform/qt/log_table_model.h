#pragma once

#include "table/log_table.h"

#include <QAbstractTableModel>

#include <string>

namespace quillet {

/// The log table as Qt's views see it. It owns the table; every text is rendered from the
/// table's stored fields when a view asks for it, so only visible cells cost anything.
class LogTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit LogTableModel(QObject* parent = nullptr);

    [[nodiscard]] LogTable& table() { return table_; }
    [[nodiscard]] const LogTable& table() const { return table_; }

    /// Brackets a fill of the table: views drop what they know at the start and take the whole
    /// table afresh at the end, instead of hearing of every row.
    void beginFill() { beginResetModel(); }
    void endFill() { endResetModel(); }

    /// Changes the text shown in column 0 of `row`, and nothing else.
    void setRowCaption(int row, std::string caption);

    // QAbstractItemModel API
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Only a row's caption can be edited; the edit changes what is shown and nothing else.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    LogTable table_;
};

} // namespace quillet
