#pragma once

#include "platform/list_model.h"

#include <QAbstractTableModel>

namespace quillet {

/// A list model as Qt's views see it: every text is asked of the model when a view paints it,
/// so only visible cells cost anything, and the model's changes reach the views as Qt's
/// signals.
class ListModelAdapter final : public QAbstractTableModel, private ListModelObserver {
    Q_OBJECT

public:
    explicit ListModelAdapter(QObject* parent = nullptr);
    ~ListModelAdapter() override;

    /// Shows `source` instead of what was shown; null shows nothing.
    void setSource(ListModel* source);
    [[nodiscard]] ListModel* source() const { return source_; }
    /// Brackets a change of the source that it tells nobody of: views drop what they know at
    /// the start and take the whole source afresh at the end.
    void beginUpdate() { beginResetModel(); }
    void endUpdate() { endResetModel(); }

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
    // ListModelObserver API
    void beginReset() override { beginResetModel(); }
    void endReset() override { endResetModel(); }
    void beginAppendRows(int first, int last) override { beginInsertRows({}, first, last); }
    void endAppendRows() override { endInsertRows(); }
    void beginAppendColumns(int first, int last) override { beginInsertColumns({}, first, last); }
    void endAppendColumns() override { endInsertColumns(); }
    void rowChanged(int row) override;

    ListModel* source_ = nullptr;
};

/// A text of the model as Qt holds it.
[[nodiscard]] QString qText(const std::string& text);

} // namespace quillet
