/*
 * Gives cells their own colours, measures their labels, shows tooltips and toggles check boxes.
 * Everything rests on initStyleOption: the measuring and hit-test methods fill a copy of the
 * option through it, so they work from the same text, font and features that painting uses.
 * helpEvent asks IsElided, which takes its room from LabelRect, and editorEvent asks InCheckBox
 * whether the mouse is over the box. The delegate holds no state besides the model pointer.
 */
#include "ui/report/report_delegate.h"

#include "ui/report/color_ref.h"
#include "ui/report/report_model.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QMouseEvent>
#include <QStyle>
#include <algorithm>

ReportDelegate::ReportDelegate(ReportModel* model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

void ReportDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base class fills the option from the model first; the row's colours must come after it
    // or they would be overwritten.
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_model->IsRow(index.row()))
        return;
    const ItemInfo* info = m_model->Row(index.row()).info.get();
    const size_t column = size_t(index.column());
    // Both colour arrays must reach this column. A row without an ItemInfo, or with a shorter
    // array, keeps the look the base class gave it.
    if (!info || column >= info->textColors.size() || column >= info->backColors.size())
        return;
    option->backgroundBrush = ColorFromRef(info->backColors[column]);
    // Only the Text role changes. Selected text is drawn with HighlightedText, so the selection
    // stays readable whatever colour the cell has.
    option->palette.setColor(QPalette::Text, ColorFromRef(info->textColors[column]));
}

QRect ReportDelegate::LabelRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    QRect label = option.rect;
    if (cell.features & QStyleOptionViewItem::HasCheckIndicator) {
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, option.widget);
        // QRect::right() is the last pixel inside, hence the + 1. In a cell spanning 0 to 99, a
        // box ending at 17 moves the left edge to 18, and an image ending at 35 then moves it to
        // 36, leaving a label 64 wide. The max keeps the edge from moving back to the left.
        label.setLeft(std::max(label.left(), box.right() + 1));
    }
    if (cell.features & QStyleOptionViewItem::HasDecoration) {
        const QRect image = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &cell, option.widget);
        label.setLeft(std::max(label.left(), image.right() + 1));
    }
    return label;
}

bool ReportDelegate::IsElided(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    if (cell.text.isEmpty())
        return false;
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    // The style keeps this margin on either side of a cell's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    // With a label 64 wide and a margin of 3, the room is 64 - 6 = 58: text 58 wide still fits, 59
    // counts as cut.
    const int room = LabelRect(option, index).width() - 2 * margin;
    return QFontMetrics(cell.font).horizontalAdvance(cell.text) > room;
}

bool ReportDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = index.data(Qt::ToolTipRole).toString();
    // The cell's own tip wins even when its text fits. Passing option.rect makes the tooltip
    // vanish once the mouse leaves the cell.
    if (!tip.isEmpty())
        QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    else if (IsElided(option, index))
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(), option.rect);
    else
        QToolTip::hideText();
    // Reported as handled in all three cases, so the view does not look for another tooltip.
    return true;
}

bool ReportDelegate::InCheckBox(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const
{
    QStyleOptionViewItem cell(option);
    // The style can place the indicator only once the option carries the cell's features. The
    // point must be in the same coordinates as option.rect.
    initStyleOption(&cell, index);
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, option.widget).contains(point);
}

bool ReportDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !InCheckBox(option, index, mouse->position().toPoint()))
        return false;
    // Qt sends a double click in place of the second press, so two quick clicks toggle twice and
    // end where they began. The release is consumed without a change; toggling there as well would
    // undo the press.
    if (type != QEvent::MouseButtonRelease) {
        // Anything other than Checked, a partial check included, becomes Checked.
        const bool checked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    return true;
}
