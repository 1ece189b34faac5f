/*
 * Snapshots each row's selection and check flags plus the one focused row, then puts the
 * differences back. Apply and Permute touch only the snapshot; WriteBack compares it with the
 * model's live check flags and with the selection and focus copies kept from construction. The row
 * count must stay the same until WriteBack, because the vectors are sized once and indexed by row.
 */
#include "ui/report/row_state_table.h"

#include "ui/report/report_model.h"
#include "ui/report/row_states.h"

#include <QItemSelectionModel>
#include <algorithm>

RowStateTable::RowStateTable(const QItemSelectionModel& selection, const ReportModel& model)
    : m_selected(size_t(model.RowCount()), 0), m_checked(size_t(model.RowCount()), 0)
{
    for (const QItemSelectionRange& range : selection.selection()) {
        const int last = std::min(range.bottom(), model.RowCount() - 1);
        for (int row = std::max(range.top(), 0); row <= last; ++row)
            m_selected[size_t(row)] = 1;
    }
    for (int row = 0; row < model.RowCount(); ++row)
        m_checked[size_t(row)] = model.Row(row).checked;
    const QModelIndex current = selection.currentIndex();
    m_focus = current.isValid() ? current.row() : -1;
    m_focusColumn = current.isValid() ? current.column() : 0;
    m_selectedBefore = m_selected;
    m_focusBefore = m_focus;
}

uint32_t RowStateTable::States(int row) const
{
    return RowStateBits(m_selected[size_t(row)], m_checked[size_t(row)], m_focus == row);
}

void RowStateTable::Apply(int row, uint32_t states)
{
    if (states & ROWSTATE_SELECTED)
        m_selected[size_t(row)] = 1;
    if (states & ROWSTATE_UNSELECTED)
        m_selected[size_t(row)] = 0;
    if (states & ROWSTATE_CHECKED)
        m_checked[size_t(row)] = 1;
    if (states & ROWSTATE_UNCHECKED)
        m_checked[size_t(row)] = 0;
    if (states & ROWSTATE_FOCUSED)
        m_focus = row;
    // Only the row holding the focus can give it up; -1 means no row has it.
    if ((states & ROWSTATE_UNFOCUSED) && m_focus == row)
        m_focus = -1;
}

void RowStateTable::Permute(int first, const std::vector<int>& order)
{
    // Rows are overwritten while later ones still need their old states, hence the copies.
    const std::vector<char> selected = m_selected;
    const std::vector<char> checked = m_checked;
    int focus = m_focus;
    for (size_t k = 0; k < order.size(); ++k) {
        const int to = first + int(k);
        m_selected[size_t(to)] = selected[size_t(order[k])];
        m_checked[size_t(to)] = checked[size_t(order[k])];
        // Matching the old m_focus moves the focus once: with first 2, order {4, 2, 3} and focus
        // 4, it lands on row 2. Updating m_focus here would match order[1] next and carry it to
        // row 3.
        if (order[k] == m_focus)
            focus = to;
    }
    m_focus = focus;
}

void RowStateTable::WriteBack(QItemSelectionModel& selection, ReportModel& model) const
{
    const int rows = int(m_selected.size());
    int changedFirst = rows;
    int changedLast = -1;
    for (int row = 0; row < rows; ++row) {
        if (model.Row(row).checked != bool(m_checked[size_t(row)])) {
            model.Row(row).checked = m_checked[size_t(row)];
            changedFirst = std::min(changedFirst, row);
            changedLast = row;
        }
    }
    model.RepaintRows(changedFirst, changedLast);

    if (m_selected != m_selectedBefore && model.ColumnCount() > 0) {
        // Adjacent selected rows merge into one full-width range: rows 1, 2, 3 and 5 give 1-3 and
        // 5-5. If none is selected, ClearAndSelect with empty runs just clears.
        QItemSelection runs;
        for (int row = 0; row < rows; ++row) {
            if (!m_selected[size_t(row)])
                continue;
            const int start = row;
            while (row + 1 < rows && m_selected[size_t(row + 1)])
                ++row;
            runs.select(model.index(start, 0), model.index(row, model.ColumnCount() - 1));
        }
        selection.select(runs, QItemSelectionModel::ClearAndSelect);
    }
    if (m_focus != m_focusBefore) {
        const QModelIndex focus = m_focus >= 0 ? model.index(m_focus, m_focusColumn) : QModelIndex();
        // NoUpdate keeps the selection just written.
        selection.setCurrentIndex(focus, QItemSelectionModel::NoUpdate);
    }
}
