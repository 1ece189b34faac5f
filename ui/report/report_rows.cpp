/*
 * Implements the row and cell calls of the list: inserting, removing, reading and writing cells,
 * and the selected, checked and focused states. Most calls run their body through
 * CallOnObjectThread and test the row and column first, since the model does not. Texts, images
 * and checks live in the model, while selection and focus live in the selection model; the
 * ROWSTATE bits join the two for filters. Calls that change rows or cells must also settle an open
 * edit by moving, committing or dropping it.
 */
#include "ui/report/report_ctrl.h"

#include "ui/report/number_text.h"
#include "ui/report/report_model.h"
#include "ui/report/row_state_table.h"
#include "ui/report/ui_thread_call.h"

#include <QScrollBar>

namespace {

// State images count from 1 in the list-view convention: 1 is the empty box and 2 the ticked one.
constexpr uint32_t kCheckedStateImage = 2;

} // namespace

bool CReportCtrl::IsRow(int row) const
{
    return m_model->IsRow(row);
}

bool CReportCtrl::IsColumn(int column) const
{
    return m_model->IsColumn(column);
}

int CReportCtrl::InsertRow(uint32_t mask, int index, const QString& text, uint32_t state, uint32_t stateMask,
                           int image, void* param)
{
    return CallOnObjectThread(this, [&] {
        if (index < 0)
            return -1;
        // A row added while the user renames another one leaves the edit alone: it
        // commits only when the user ends it.
        const int row = m_model->InsertRow(index);
        ReportRow& record = m_model->Row(row);
        const size_t columnCount = size_t(m_model->ColumnCount());
        // Without columns the row has no cells, so there is no first cell to write to.
        if ((mask & LVIF_TEXT) && columnCount > 0)
            record.texts[0] = text;
        if ((mask & LVIF_IMAGE) && columnCount > 0)
            record.images[0] = image;
        // The model creates rows without a record. FollowEditedRow recognises rows by it, and the
        // colours need one entry per column.
        record.info = std::make_unique<ItemInfo>();
        record.info->userData = (mask & LVIF_PARAM) ? param : nullptr;
        record.info->textColors.assign(columnCount, SystemColor(true));
        record.info->backColors.assign(columnCount, SystemColor(false));
        // A row inserted at or above the edited one pushes it down, so editCell must catch up
        // before anything can commit the text into the wrong row.
        FollowEditedRow();
        // The insertion was announced while the row was still blank; this announces what has been
        // filled in since.
        m_model->RepaintRows(row, row);
        if (mask & LVIF_STATE) {
            // Only bits named in stateMask count. If state asks for selected and focused but the
            // mask names selected alone, the row is selected and the focus stays put. A mask with
            // the state image bits and no such bits in state clears the check.
            const uint32_t set = state & stateMask;
            if (stateMask & LVIS_STATEIMAGEMASK)
                m_model->SetChecked(row, (set & LVIS_STATEIMAGEMASK) == IndexToStateImageMask(kCheckedStateImage));
            if (set & LVIS_SELECTED)
                SelectRow(row, true);
            if (set & LVIS_FOCUSED)
                FocusRow(row);
        }
        return row;
    });
}

int CReportCtrl::GetItemCount() const
{
    return CallOnObjectThread(this, [&] { return m_model->RowCount(); });
}

void CReportCtrl::SetRowUserData(int row, void* data)
{
    CallOnObjectThread(this, [&] {
        if (IsRow(row) && m_model->Row(row).info)
            m_model->Row(row).info->userData = data;
    });
}

void* CReportCtrl::GetRowUserData(int row) const
{
    return CallOnObjectThread(this, [&]() -> void* {
        if (!IsRow(row) || !m_model->Row(row).info)
            return nullptr;
        return m_model->Row(row).info->userData;
    });
}

bool CReportCtrl::SetCellText(int row, int column, const QString& text)
{
    return CallOnObjectThread(this, [&] {
        // Only a write into the edited cell itself ends the edit; filling other cells,
        // such as those of a row just added, leaves it open.
        if (row == editCell.row && column == editCell.column)
            CloseCellEditor(true);
        // Tested after the close, because the commit notifies the owner, whose handler may change
        // the rows. The given text then replaces whatever the edit wrote.
        if (!IsRow(row) || !IsColumn(column))
            return false;
        m_model->SetText(row, column, text);
        return true;
    });
}

QString CReportCtrl::GetCellText(int row, int column) const
{
    return CallOnObjectThread(this, [&] {
        if (!IsRow(row) || !IsColumn(column))
            return QString();
        return m_model->Row(row).texts[size_t(column)];
    });
}

bool CReportCtrl::SetCellNumber(int row, int column, double value, int precision)
{
    // Goes through SetCellText, so a number written into the edited cell ends the edit as well.
    return SetCellText(row, column, FormatCellNumber(value, precision));
}

bool CReportCtrl::SetCellImage(int row, int column, int image)
{
    return CallOnObjectThread(this, [&] {
        if (!IsRow(row) || !IsColumn(column))
            return false;
        m_model->SetImage(row, column, image);
        return true;
    });
}

bool CReportCtrl::SetCellTip(int row, int column, const QString& tip)
{
    return CallOnObjectThread(this, [&] {
        if (!IsRow(row) || !IsColumn(column))
            return false;
        m_model->SetTip(row, column, tip);
        return true;
    });
}

int CReportCtrl::GetCellImage(int row, int column) const
{
    return CallOnObjectThread(this, [&] {
        if (!IsRow(row) || !IsColumn(column))
            return -1;
        return m_model->Row(row).images[size_t(column)];
    });
}

bool CReportCtrl::EnsureVisible(int row, bool partialOk)
{
    return CallOnObjectThread(this, [&] {
        if (!IsRow(row) || m_model->ColumnCount() == 0)
            return false;
        const QRect cell = visualRect(m_model->index(row, 0));
        const int height = viewport()->height();
        // With partialOk a single visible pixel line is enough; otherwise the row must fit at both
        // edges.
        if (partialOk && cell.top() < height && cell.bottom() >= 0)
            return true;
        // The scroll bar's value is treated as pixels. In a viewport 200 high, a cell from 190 to
        // 209 scrolls by 209 - 200 + 1 = 10 and ends at 199.
        QScrollBar* bar = verticalScrollBar();
        if (cell.top() < 0)
            bar->setValue(bar->value() + cell.top());
        else if (cell.bottom() >= height)
            bar->setValue(bar->value() + cell.bottom() - height + 1);
        return true;
    });
}

void CReportCtrl::RemoveRow(int row, bool selectNext)
{
    CallOnObjectThread(this, [&] {
        // An edit in another row is committed, while one in the row being removed is dropped with
        // it.
        CloseCellEditor(row != editCell.row);
        // The next row is selected while it still has the number row + 1; after the removal it
        // takes the number row.
        if (selectNext && IsRow(row + 1))
            SelectRow(row + 1, true);
        if (IsRow(row))
            m_model->RemoveRowRange(row, row);
    });
}

int CReportCtrl::RemoveRows(uint32_t filter)
{
    return CallOnObjectThread(this, [&] {
        // Unlike RemoveRow, this drops an open edit in whichever row it is.
        CloseCellEditor(false);
        // The earlier setting is put back at the end, so a caller that had switched painting off
        // keeps it off.
        const bool updates = updatesEnabled();
        setUpdatesEnabled(false);
        int removed = 0;
        // ROWSTATE_ANY overrides the other bits and clears the list in one reset.
        if (filter & ROWSTATE_ANY) {
            removed = m_model->RowCount();
            m_model->RemoveAllRows();
        } else {
            RemoveMatchingRows(filter, removed);
        }
        setUpdatesEnabled(updates);
        return removed;
    });
}

void CReportCtrl::RemoveMatchingRows(uint32_t filter, int& removed)
{
    // From the end, a run of matching rows at a time: the same rows go as when walking
    // forward one by one, without moving the remaining rows once per removed row.
    const RowStateTable states(*selectionModel(), *m_model);
    // The states are read once, before the first removal. Going backwards keeps them valid, as a
    // removal renumbers only rows already passed. If 2, 3 and 6 match, 6 goes first, then 2 to 3
    // as one run, and removed ends at 3.
    for (int row = m_model->RowCount() - 1; row >= 0; --row) {
        if (!RowMatches(filter, states.States(row)))
            continue;
        const int last = row;
        while (row > 0 && RowMatches(filter, states.States(row - 1)))
            --row;
        m_model->RemoveRowRange(row, last);
        removed += last - row + 1;
    }
}

bool CReportCtrl::IsRowSelected(int row) const
{
    // One selected cell is enough for the row to count as selected.
    return selectionModel()->rowIntersectsSelection(row, QModelIndex());
}

bool CReportCtrl::IsRowFocused(int row) const
{
    const QModelIndex current = selectionModel()->currentIndex();
    return current.isValid() && current.row() == row;
}

void CReportCtrl::SelectRow(int row, bool select)
{
    const auto command = select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
    selectionModel()->select(m_model->index(row, 0), command | QItemSelectionModel::Rows);
}

// Moves the focus without touching the selection and stays in the current column; a negative row
// leaves no row focused. m_quietFocus is up just during the change, so code run by it can tell it
// from a user's move.
void CReportCtrl::FocusRow(int row)
{
    const QModelIndex current = selectionModel()->currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    m_quietFocus = true;
    selectionModel()->setCurrentIndex(row >= 0 ? m_model->index(row, column) : QModelIndex(),
                                      QItemSelectionModel::NoUpdate);
    m_quietFocus = false;
}

void CReportCtrl::UnselectAllRows()
{
    selectionModel()->clearSelection();
}

uint32_t CReportCtrl::QueryRowStates(int row) const
{
    return CallOnObjectThread(this, [&] {
        // A row out of range reports the bits of an unselected, unchecked and unfocused row.
        if (!IsRow(row))
            return RowStateBits(false, false, false);
        return RowStateBits(IsRowSelected(row), m_model->Row(row).checked, IsRowFocused(row));
    });
}

bool CReportCtrl::ApplyRowStates(int row, uint32_t states)
{
    return CallOnObjectThread(this, [&] { return ChangeRowStates(row, states); });
}

bool CReportCtrl::ChangeRowStates(int row, uint32_t states)
{
    if (states == 0 || !IsRow(row))
        return false;
    // The steps run in this order, so when a state and its opposite are both given the second
    // wins: selected with unselected ends unselected.
    if (states & ROWSTATE_SELECTED)
        SelectRow(row, true);
    if (states & ROWSTATE_UNSELECTED)
        SelectRow(row, false);
    if (states & ROWSTATE_CHECKED)
        m_model->SetChecked(row, true);
    if (states & ROWSTATE_UNCHECKED)
        m_model->SetChecked(row, false);
    if (states & ROWSTATE_FOCUSED)
        FocusRow(row);
    // Focus is dropped only if this row has it; otherwise another row would lose its focus.
    if ((states & ROWSTATE_UNFOCUSED) && IsRowFocused(row))
        FocusRow(-1);
    return true;
}

int CReportCtrl::ApplyStatesToRows(uint32_t filter, uint32_t states)
{
    return CallOnObjectThread(this, [&] {
        if (filter == 0 || states == 0)
            return 0;
        // Matching and changing work on the table, and WriteBack then passes the result on in one
        // go instead of row by row.
        RowStateTable table(*selectionModel(), *m_model);
        int changed = 0;
        for (int row = 0; row < m_model->RowCount(); ++row) {
            if (RowMatches(filter, table.States(row))) {
                table.Apply(row, states);
                // Counts the rows that matched, including those that already had the wanted
                // states.
                ++changed;
            }
        }
        m_quietFocus = true;
        table.WriteBack(*selectionModel(), *m_model);
        m_quietFocus = false;
        return changed;
    });
}

int CReportCtrl::CountRowsWith(uint32_t filter) const
{
    return CallOnObjectThread(this, [&] {
        if (filter & ROWSTATE_ANY)
            return m_model->RowCount();
        // An empty filter matches no row here, as in ApplyStatesToRows.
        if (filter == 0)
            return 0;
        const RowStateTable table(*selectionModel(), *m_model);
        int count = 0;
        for (int row = 0; row < m_model->RowCount(); ++row)
            count += RowMatches(filter, table.States(row));
        return count;
    });
}

int CReportCtrl::FindNextRowWith(uint32_t filter, int after) const
{
    return CallOnObjectThread(this, [&] {
        // The search starts behind after, so passing the last result continues it; -1 or anything
        // lower starts at row 0. States are asked row by row, which lets it stop at the first
        // match without building a table.
        for (int row = after < -1 ? 0 : after + 1; row < m_model->RowCount(); ++row) {
            if (RowMatches(filter, QueryRowStates(row)))
                return row;
        }
        return -1;
    });
}
