#pragma once

#include <QHeaderView>

namespace quillet::backend {

/// The list's headings: a heading too long for its column ends in "…", as the cells do, rather
/// than being cut off at the divider.
class ListHeader final : public QHeaderView {
    Q_OBJECT

public:
    explicit ListHeader(QWidget* parent);

    /// Whether the user is dragging with the mouse on the headings (a divider, as a rule).
    [[nodiscard]] bool dragging() const { return dragging_; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool dragging_ = false;
};

} // namespace quillet::backend
