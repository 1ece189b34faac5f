/*
 * Keeps a text and a background colour for each cell in the row's ItemInfo and repaints the list
 * after changes. Single colours are set and read by row and column, while RefreshRowColors
 * recomputes the backgrounds of the whole list from the palette, the sort column and the rows'
 * flags. Rows without an ItemInfo are passed over, and colour arrays may be shorter than the
 * column count, so the accessors check their size.
 */
#include "ui/report/report_ctrl.h"

#include "ui/report/color_ref.h"
#include "ui/report/list_colors.h"
#include "ui/report/report_model.h"
#include "ui/report/ui_thread_call.h"

#include <algorithm>
#include <cstring>

namespace {

// The owner's row object flags its row with a nonzero first 32-bit word (the file
// list's FileEntry starts with `unreadable`).
bool IsFlagged(const void* userData)
{
    if (!userData)
        return false;
    // A non-null userData must point to at least four readable bytes; memcpy reads them without
    // needing the object's type.
    int32_t first = 0;
    std::memcpy(&first, userData, sizeof first);
    return first != 0;
}

} // namespace

COLORREF CReportCtrl::SystemColor(bool text) const
{
    return RefFromColor(palette().color(text ? QPalette::Text : QPalette::Base));
}

void CReportCtrl::SetCellTextColor(int row, int column, COLORREF color, bool redraw)
{
    CallOnObjectThread(this, [&] { SetCellColor(true, row, column, color, redraw); });
}

void CReportCtrl::SetCellBackColor(int row, int column, COLORREF color, bool redraw)
{
    CallOnObjectThread(this, [&] { SetCellColor(false, row, column, color, redraw); });
}

void CReportCtrl::SetCellColor(bool text, int row, int column, COLORREF color, bool redraw)
{
    // kSystemColor is resolved here, so the cell keeps today's palette colour even if the palette
    // changes later.
    const COLORREF value = color == kSystemColor ? SystemColor(text) : color;
    // A row or column outside the list means all of them: row -1 with column 2 colours the whole
    // of column 2. An empty list gives a last row of -1 and the loop does not run.
    const int firstRow = IsRow(row) ? row : 0;
    const int lastRow = IsRow(row) ? row : m_model->RowCount() - 1;
    const int firstColumn = IsColumn(column) ? column : 0;
    const int lastColumn = IsColumn(column) ? column : m_model->ColumnCount() - 1;
    for (int r = firstRow; r <= lastRow; ++r) {
        ItemInfo* info = m_model->Row(r).info.get();
        if (!info)
            continue;
        std::vector<COLORREF>& colors = text ? info->textColors : info->backColors;
        for (int c = firstColumn; c <= lastColumn && size_t(c) < colors.size(); ++c)
            colors[size_t(c)] = value;
    }
    if (redraw)
        viewport()->repaint();
}

COLORREF CReportCtrl::GetCellTextColor(int row, int column) const
{
    return CallOnObjectThread(this, [&] {
        // kSystemColor is the answer for a cell that does not exist or has no stored colour.
        const ItemInfo* info = IsRow(row) ? m_model->Row(row).info.get() : nullptr;
        if (!info || !IsColumn(column) || size_t(column) >= info->textColors.size())
            return kSystemColor;
        return info->textColors[size_t(column)];
    });
}

COLORREF CReportCtrl::GetCellBackColor(int row, int column) const
{
    return CallOnObjectThread(this, [&] {
        const ItemInfo* info = IsRow(row) ? m_model->Row(row).info.get() : nullptr;
        if (!info || !IsColumn(column) || size_t(column) >= info->backColors.size())
            return kSystemColor;
        return info->backColors[size_t(column)];
    });
}

void CReportCtrl::RefreshRowColors(bool tint)
{
    CallOnObjectThread(this, [&] {
        setUpdatesEnabled(false);
        const ListColors shades = ListColorsOf(palette());
        // Only the primary sort key is tinted; without keys -1 matches no column.
        const int sorted = sortKeys.empty() ? -1 : sortKeys.front().column;
        for (int row = 0; row < m_model->RowCount(); ++row) {
            ItemInfo* info = m_model->Row(row).info.get();
            if (!info)
                continue;
            const bool flagged = IsFlagged(info->userData);
            const bool odd = row % 2 == 1;
            for (size_t c = 0; c < info->backColors.size(); ++c) {
                const bool tinted = tint && int(c) == sorted;
                // The flag wins over stripes and tint. Otherwise row 3 in the sorted column gets
                // oddSortedCell with tint on and oddCell with it off. Backgrounds set through
                // SetCellBackColor are overwritten.
                if (flagged)
                    info->backColors[c] = shades.flaggedRow;
                else if (odd)
                    info->backColors[c] = tinted ? shades.oddSortedCell : shades.oddCell;
                else
                    info->backColors[c] = tinted ? shades.evenSortedCell : shades.evenCell;
            }
        }
        // Updates must be on again before repaint, which does nothing while they are disabled.
        setUpdatesEnabled(true);
        viewport()->repaint();
    });
}

void CReportCtrl::AddColorColumn(int column)
{
    const COLORREF text = SystemColor(true);
    const COLORREF back = SystemColor(false);
    for (int row = 0; row < m_model->RowCount(); ++row) {
        ItemInfo* info = m_model->Row(row).info.get();
        if (!info)
            continue;
        // The position is capped at the array's end: column 4 in an array of 2 colours is inserted
        // at 2.
        info->textColors.insert(info->textColors.begin() + std::min<ptrdiff_t>(column, ptrdiff_t(info->textColors.size())), text);
        info->backColors.insert(info->backColors.begin() + std::min<ptrdiff_t>(column, ptrdiff_t(info->backColors.size())), back);
    }
}
