/*
 * Draws one heading at a time from a style option filled in here, so that the caption can be
 * shortened before the style paints it. The caption is asked of the model at each paint, and no
 * state is kept between paints.
 */
#include "platform/qt/list_header.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace quillet::backend {

ListHeader::ListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void ListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // A column collapsed to width 0 gives an invalid rectangle and has nothing to draw.
    if (!rect.isValid()) return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.textAlignment = defaultAlignment();
    option.state |= QStyle::State_Raised;
    if (isEnabled()) option.state |= QStyle::State_Enabled;
    if (window()->isActiveWindow()) option.state |= QStyle::State_Active;
    const int visual = visualIndex(logicalIndex);
    // The single section is tested first, since it is also at visual place 0.
    option.position = count() == 1            ? QStyleOptionHeader::OnlyOneSection
                      : visual == 0           ? QStyleOptionHeader::Beginning
                      : visual == count() - 1 ? QStyleOptionHeader::End
                                              : QStyleOptionHeader::Middle;
    // The room the style leaves the text: the section less its margin on either side.
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, &option, this);
    const QString caption = model()->headerData(logicalIndex, orientation()).toString();
    // In a section 100 wide with a margin of 4, the caption gets 92 pixels.
    option.text = option.fontMetrics.elidedText(caption, Qt::ElideRight, rect.width() - 2 * margin);
    painter->save();
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
}

} // namespace quillet::backend
