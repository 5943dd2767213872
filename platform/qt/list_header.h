#pragma once

#include <QHeaderView>

namespace quillet::backend {

/// The list's headings: a heading too long for its column ends in "…", as the cells do, rather
/// than being cut off at the divider.
class ListHeader final : public QHeaderView {
    Q_OBJECT

public:
    explicit ListHeader(QWidget* parent);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

} // namespace quillet::backend
