/*
 * Draws header sections with the image placed beside the heading and filters the mouse before
 * QHeaderView sees it. LabelRect divides a section between image and text for both paintSection
 * and ShownHeading, so the reported heading agrees with the painted one. Presses and double clicks
 * ask DividerAt for a column and go to the owner's callbacks; a refused press also swallows its
 * release. A flag held up during the base release lets OnSectionMoved tell a user's drop from a
 * move made by code.
 */
#include "ui/report/report_header.h"

#include "ui/report/report_model.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeaderV2>

ReportHeader::ReportHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // sectionMoved is emitted for moves made by code as well, which OnSectionMoved filters out.
    connect(this, &QHeaderView::sectionMoved, this, &ReportHeader::OnSectionMoved);
}

int ReportHeader::DividerAt(int x) const
{
    // The same hit zones as QHeaderView's own resize handles, so that what is refused is
    // exactly what would have been dragged.
    int visual = visualIndexAt(x);
    if (visual < 0)
        return -1;
    const int column = logicalIndex(visual);
    const int start = sectionViewportPosition(column);
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    // For a section starting at 100, 80 wide, with a grip of 4, x below 104 is the start zone and
    // x above 176 the end zone.
    bool atStart = x < start + grip;
    bool atEnd = x > start + sectionSize(column) - grip;
    // In a right-to-left layout a section's divider is on its left side.
    if (isRightToLeft())
        std::swap(atStart, atEnd);
    if (atEnd)
        return column;
    if (!atStart)
        return -1;
    // The start zone belongs to the column displayed before this one. Hidden sections are skipped,
    // as they have no visible edge; the first visible column has nothing before it and gives -1.
    while (visual > 0) {
        const int before = logicalIndex(--visual);
        if (!isSectionHidden(before))
            return before;
    }
    return -1;
}

QRect ReportHeader::LabelRect(const QStyleOptionHeader& option, int column, QRect* iconRect) const
{
    QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
    if (option.icon.isNull())
        return label;
    const int extent = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    const bool onRight = model()->headerData(column, orientation(), ReportModel::kImageOnRightRole).toBool();
    QRect image(0, 0, extent, extent);
    image.moveCenter(label.center());
    // With a label from 0 to 99, an image of 16 and a margin of 4, an image on the left takes 0 to
    // 15 and the text starts at 19. On the right it takes 84 to 99 and the text ends at 80.
    if (onRight) {
        image.moveRight(label.right());
        label.setRight(image.left() - margin);
    } else {
        image.moveLeft(label.left());
        label.setLeft(image.right() + margin);
    }
    if (iconRect)
        *iconRect = image;
    return label;
}

QString ReportHeader::ShownHeading(int column) const
{
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, column);
    // Only the width matters for cutting the text, so the section may be measured at the origin.
    option.rect = QRect(0, 0, sectionSize(column), height());
    return fontMetrics().elidedText(option.text, Qt::ElideRight, LabelRect(option, column, nullptr).width());
}

void ReportHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    const QIcon icon = option.icon;
    QRect iconRect;
    const QRect label = LabelRect(option, logicalIndex, &iconRect);
    // The icon is taken out so that the style does not draw it a second time at its own place.
    option.icon = QIcon();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    if (!icon.isNull()) {
        painter->save();
        // Keeps the image inside its section when the column is narrower than the image.
        painter->setClipRect(rect);
        icon.paint(painter, iconRect);
        painter->restore();
    }
    option.rect = label;
    option.text = fontMetrics().elidedText(option.text, Qt::ElideRight, label.width());
    // The text has been cut to the label already; the style must not cut it again.
    option.textElideMode = Qt::ElideNone;
    style()->drawControl(QStyle::CE_HeaderLabel, &option, painter, this);
}

void ReportHeader::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int divider = DividerAt(int(event->position().x()));
        if (divider >= 0 && beginTrack && beginTrack(divider)) {
            // QHeaderView never sees this press, so no resize starts, and the matching release
            // must be kept from it too.
            m_refusedPress = true;
            event->accept();
            return;
        }
    }
    QHeaderView::mousePressEvent(event);
}

void ReportHeader::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_refusedPress) {
        m_refusedPress = false;
        event->accept();
        return;
    }
    // Qt moves a dragged section inside this call, and the signal arrives before it returns.
    m_dropping = true;
    QHeaderView::mouseReleaseEvent(event);
    m_dropping = false;
}

void ReportHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int divider = DividerAt(int(event->position().x()));
    if (divider < 0) {
        QHeaderView::mouseDoubleClickEvent(event);
        return;
    }
    if (dividerDoubleClick)
        dividerDoubleClick(divider);
    // A double click on a divider stops here even when no callback is set.
    event->accept();
}

void ReportHeader::OnSectionMoved(int column, int oldVisual, int newVisual)
{
    if (!m_dropping || !endDrag)
        return;
    // The list may move the item again; that is not a drop of the user's.
    m_dropping = false;
    endDrag(column, oldVisual, newVisual);
}
