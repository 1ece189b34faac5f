/*
 * Manages the list's columns: adding, removing, hiding, sizing, ordering and scrolling them, with
 * the header's menu and sort images. A column's number indexes the model, the header's sections,
 * the columns vector and the rows' colour arrays, so an insert or removal must reach all of them.
 * Moving a section changes only its display position, not that number. A hidden column still
 * exists, with width 0 and its former width in savedWidth. Calls such as SetColumnWidth go through
 * CallOnObjectThread to the Handle methods.
 */
#include "ui/report/report_ctrl.h"

#include "ui/report/image_list.h"
#include "ui/report/report_header.h"
#include "ui/report/report_model.h"
#include "ui/report/ui_thread_call.h"

#include <QMenu>
#include <QScrollBar>
#include <algorithm>
#include <numeric>

namespace {

// Negative widths that ask HandleSetColumnWidth to measure; it must replace them before it refuses
// negative widths.
constexpr int kAutoSize = -1;
constexpr int kAutoSizeUseHeader = -2;
constexpr int kFirstHideableColumn = 2;
constexpr int kMenuSeparatorBefore = 3;
constexpr int kMaxHeadingLength = 511;

} // namespace

int CReportCtrl::AddColumn(int index, const QString& heading, int format, int width, int)
{
    return CallOnObjectThread(this, [&] {
        CloseCellEditor(true);
        return HandleInsertColumn(index, heading, format, width);
    });
}

int CReportCtrl::HandleInsertColumn(int index, const QString& heading, int format, int width)
{
    if (index < 0)
        return -1;
    // An index past the end appends: 9 with 4 columns becomes 4.
    const int column = std::min(index, m_model->ColumnCount());
    const int savedWidth = std::max(width, 0);
    // The model comes first, because the header has no section to resize until the column exists
    // there.
    m_model->InsertColumn(column, heading, format & HDF_JUSTIFYMASK);
    columns.insert(columns.begin() + column, ColumnInfo{true, savedWidth, -1});
    m_header->resizeSection(column, savedWidth);
    AddColorColumn(column);
    return column;
}

bool CReportCtrl::DeleteColumn(int column)
{
    return CallOnObjectThread(this, [&] { return HandleDeleteColumn(column); });
}

bool CReportCtrl::HandleDeleteColumn(int column)
{
    if (!IsColumn(column))
        return false;
    m_model->RemoveColumn(column);
    columns.erase(columns.begin() + column);
    for (int row = 0; row < m_model->RowCount(); ++row) {
        ItemInfo* info = m_model->Row(row).info.get();
        if (!info)
            continue;
        // A row's arrays may be too short to hold this column; then there is nothing to erase.
        if (size_t(column) < info->textColors.size())
            info->textColors.erase(info->textColors.begin() + column);
        if (size_t(column) < info->backColors.size())
            info->backColors.erase(info->backColors.begin() + column);
    }
    return true;
}

int CReportCtrl::GetColumnCount() const
{
    return CallOnObjectThread(this, [&] { return m_model->ColumnCount(); });
}

bool CReportCtrl::SetColumnShown(int column, bool shown)
{
    return CallOnObjectThread(this, [&] {
        if (!IsColumn(column))
            return false;
        ColumnInfo& info = columns[size_t(column)];
        // Hiding a hidden column again would remember its width as 0, and showing a
        // shown one would undo the user's width: a request for the present state is a no-op.
        if (info.visible == shown)
            return true;
        setUpdatesEnabled(false);
        std::vector<int> order = GetColumnOrderArray();
        const int n = int(order.size());
        auto at = std::find(order.begin(), order.end(), column);
        // The column moves right past each neighbour that is hidden or stands at a position up to
        // orderBound. Hiding sets that bound to the column count, so with the count unchanged the
        // column comes back last: 2 hidden in {0,1,2,3} gives {2,0,1,3}, and shown again
        // {0,1,3,2}.
        if (shown) {
            for (auto next = at + 1; next != order.end(); ++next) {
                const int position = int(next - order.begin());
                if (position <= info.orderBound || !columns[size_t(*next)].visible) {
                    std::iter_swap(at, next);
                    at = next;
                }
            }
        } else {
            // Brings the column to the front and shifts those before it right by one, keeping
            // their order.
            std::rotate(order.begin(), at, at + 1);
            info.orderBound = n;
        }
        SetColumnOrderArray(order);
        if (shown) {
            // The flag is set first, since HandleSetColumnWidth refuses a hidden column.
            info.visible = true;
            HandleSetColumnWidth(column, info.savedWidth);
        } else {
            // The width is read before it is zeroed, and the flag is cleared last so that the
            // zeroing is still accepted.
            const int width = GetColumnWidth(column);
            HandleSetColumnWidth(column, 0);
            info.visible = false;
            info.savedWidth = width;
        }
        setUpdatesEnabled(true);
        viewport()->update();
        return true;
    });
}

bool CReportCtrl::IsColumnShown(int column) const
{
    return CallOnObjectThread(this, [&] { return IsColumn(column) && columns[size_t(column)].visible; });
}

ColumnInfo CReportCtrl::GetColumnInfo(int column) const
{
    return CallOnObjectThread(this, [&] { return IsColumn(column) ? columns[size_t(column)] : ColumnInfo{}; });
}

int CReportCtrl::GetColumnWidth(int column) const
{
    return CallOnObjectThread(this, [&] { return IsColumn(column) ? m_header->sectionSize(column) : 0; });
}

bool CReportCtrl::SetColumnWidth(int column, int width)
{
    return CallOnObjectThread(this, [&] { return HandleSetColumnWidth(column, width); });
}

bool CReportCtrl::HandleSetColumnWidth(int column, int width)
{
    // Refusing hidden columns keeps them at width 0 when AutoFitColumns goes through the whole
    // list.
    if (!IsColumn(column) || !columns[size_t(column)].visible)
        return false;
    if (width == kAutoSize || width == kAutoSizeUseHeader) {
        // With cells needing 80 and the heading 120, kAutoSize gives 80 and kAutoSizeUseHeader
        // 120. A size hint of -1 counts as 0.
        const int cells = std::max(sizeHintForColumn(column), 0);
        width = width == kAutoSizeUseHeader ? std::max(cells, m_header->sectionSizeHint(column)) : cells;
    }
    if (width < 0)
        return false;
    m_header->resizeSection(column, width);
    return true;
}

std::vector<int> CReportCtrl::GetColumnOrderArray() const
{
    return CallOnObjectThread(this, [&] {
        std::vector<int> order(size_t(m_model->ColumnCount()));
        for (int position = 0; position < int(order.size()); ++position)
            order[size_t(position)] = m_header->logicalIndex(position);
        return order;
    });
}

bool CReportCtrl::SetColumnOrderArray(const std::vector<int>& order)
{
    return CallOnObjectThread(this, [&] {
        // The order must name each column exactly once; a duplicate, a gap or a wrong length is
        // refused before anything moves.
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> all(size_t(m_model->ColumnCount()));
        std::iota(all.begin(), all.end(), 0);
        if (sorted != all)
            return false;
        // Positions are filled from the left. A section still to be placed lies at or right of
        // position, so moving it leaves the finished ones alone. For {2,0,1} from {0,1,2}, one
        // move of 2 to the front is enough.
        for (int position = 0; position < int(order.size()); ++position) {
            const int from = m_header->visualIndex(order[size_t(position)]);
            if (from != position)
                m_header->moveSection(from, position);
        }
        return true;
    });
}

bool CReportCtrl::AutoFitColumns(int column, bool useHeader)
{
    return CallOnObjectThread(this, [&] {
        if (column == -1) {
            for (int c = 0; c < m_model->ColumnCount(); ++c)
                AutoFitColumns(c, useHeader);
            return true;
        }
        HandleSetColumnWidth(column, useHeader ? kAutoSizeUseHeader : kAutoSize);
        return true;
    });
}

bool CReportCtrl::ScrollColumnIntoView(int column, bool partialOk)
{
    return CallOnObjectThread(this, [&] {
        if (!IsColumn(column))
            return false;
        const int scrolled = horizontalScrollBar()->value();
        const int width = m_header->sectionSize(column);
        const int left = m_header->sectionPosition(column) - scrolled;
        const int right = left + width;
        const int viewRight = viewport()->width();
        if (partialOk && left < viewRight && right > 0)
            return true;
        int delta = 0;
        // A column wider than the view is aligned by its left edge. Otherwise the shortest scroll
        // is used: one spanning 250 to 350 in a view of 300 scrolls by 50.
        if (width > viewRight || left < 0)
            delta = left;
        else if (right > viewRight)
            delta = right - viewRight;
        if (delta != 0)
            horizontalScrollBar()->setValue(scrolled + delta);
        return true;
    });
}

bool CReportCtrl::EnableHeaderSort(bool enable)
{
    return CallOnObjectThread(this, [&] {
        if (m_style & LVS_NOCOLUMNHEADER)
            return false;
        m_header->setSectionsClickable(enable);
        m_header->viewport()->repaint();
        return true;
    });
}

ImageList* CReportCtrl::SetHeaderImageList(ImageList* images)
{
    return CallOnObjectThread(this, [&] {
        ImageList* previous = m_model->HeaderImages();
        m_model->SetHeaderImages(images);
        return previous;
    });
}

void CReportCtrl::SetHeaderSortImage(int column, int image, bool imageOnLeft)
{
    CallOnObjectThread(this, [&] {
        // The rows' small images serve as the header's when it has none.
        if (!m_model->HeaderImages())
            m_model->SetHeaderImages(m_model->SmallImages());
        if (!IsColumn(column))
            return;
        int32_t format = m_model->Column(column).format | HDF_IMAGE;
        if (!imageOnLeft)
            format |= HDF_BITMAP_ON_RIGHT;
        m_model->SetHeaderImage(column, format, image);
    });
}

int CReportCtrl::FirstVisibleDisplayPosition(const std::vector<int>& order) const
{
    for (size_t position = 0; position < order.size(); ++position) {
        if (columns[size_t(order[position])].visible)
            return int(position);
    }
    return -1;
}

bool CReportCtrl::HandleBeginTrack(int column)
{
    CloseCellEditor(false);
    // True only for a hidden column, whose width must stay 0 until SetColumnShown restores
    // savedWidth.
    return IsColumn(column) && !columns[size_t(column)].visible;
}

void CReportCtrl::HandleEndDrag(int column, int oldVisual, int newVisual)
{
    CloseCellEditor(false);
    // Hidden columns stay in front: the drop position is raised to the first position
    // that held a visible column before the drop.
    std::vector<int> before = GetColumnOrderArray();
    // The header has already moved the section, so the move is undone in a copy. With 2 hidden in
    // {2,0,1,3}, dropping 3 at the front gives {3,2,0,1}; the first visible position was 1, so 3
    // moves on to 1. With no visible column the result is -1 and nothing moves.
    before.erase(before.begin() + newVisual);
    before.insert(before.begin() + oldVisual, column);
    const int firstVisible = FirstVisibleDisplayPosition(before);
    if (newVisual < firstVisible)
        m_header->moveSection(newVisual, firstVisible);
}

void CReportCtrl::HandleDividerDblClick(int column)
{
    AutoFitColumns(column, false);
}

bool CReportCtrl::HandleContextMenu(QPoint screenPoint)
{
    if (screenPoint == QPoint(-1, -1) || m_header->isHidden())
        return false;
    if (!m_header->rect().contains(m_header->mapFromGlobal(screenPoint)))
        return false;
    QMenu menu(this);
    BuildColumnMenu(menu);
    // The entry's data is the column number, so the high word is 0 and OnCommand toggles that
    // column. A dismissed menu gives null and changes nothing.
    if (QAction* chosen = menu.exec(screenPoint))
        OnCommand(uint32_t(chosen->data().toInt()), 0);
    return true;
}

void CReportCtrl::BuildColumnMenu(QMenu& menu) const
{
    for (int column = 0; column < m_model->ColumnCount(); ++column) {
        if (column == kMenuSeparatorBefore)
            menu.addSeparator();
        QAction* entry = menu.addAction(m_model->Column(column).heading.left(kMaxHeadingLength));
        entry->setData(column);
        entry->setCheckable(true);
        entry->setChecked(columns[size_t(column)].visible);
        // The first two columns are listed but cannot be switched from the menu.
        entry->setEnabled(column >= kFirstHideableColumn);
    }
}

bool CReportCtrl::OnCommand(uint32_t wParam, intptr_t)
{
    return CallOnObjectThread(this, [&] {
        // The low word is the column and the high word a code: 3 toggles column 3, while 0x10003
        // has code 1 and returns true without a change.
        const uint32_t code = wParam >> 16;
        const int id = int(wParam & 0xFFFF);
        if (code != 0)
            return true;
        if (!IsColumn(id))
            return false;
        SetColumnShown(id, !columns[size_t(id)].visible);
        return true;
    });
}
