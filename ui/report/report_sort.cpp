#include "ui/report/report_ctrl.h"

#include "library/file_entry.h"
#include "ui/report/list_busy.h"
#include "ui/report/report_header.h"
#include "ui/report/report_model.h"
#include "ui/report/row_state_table.h"
#include "ui/report/text_order.h"
#include "ui/report/ui_thread_call.h"
#include "ui/window_message.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace {

constexpr size_t kMaxSortKeys = 6;

// The file list's columns that sort by the rows' FileEntry rather than by their text.
constexpr int kSizeColumn = 3;
constexpr int kFrequencyColumn = 6;
constexpr int kChannelColumn = 7;

template <class T>
int ThreeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A cell of a whole-number column: its number, or nothing (below every number) for a
// text that is not one.
std::optional<qulonglong> WholeNumber(const QString& text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    return ok ? std::optional<qulonglong>(value) : std::nullopt;
}

} // namespace

std::vector<ColumnSortInfo>& CReportCtrl::GetSortKeys()
{
    return sortKeys;
}

void CReportCtrl::OnColumnClick(int column)
{
    int32_t ascending = 1;
    auto known = std::find_if(sortKeys.begin(), sortKeys.end(),
                              [column](const ColumnSortInfo& key) { return key.column == column; });
    if (known != sortKeys.end()) {
        // The primary column again reverses; a secondary key becomes primary as it was.
        ascending = known == sortKeys.begin() ? int32_t(known->ascending == 0) : known->ascending;
        sortKeys.erase(known);
    }
    sortKeys.insert(sortKeys.begin(), ColumnSortInfo{column, ascending});
    if (sortKeys.size() > kMaxSortKeys)
        sortKeys.resize(kMaxSortKeys);
    CloseCellEditor(true);
    const bool hasHeader = !(m_style & LVS_NOCOLUMNHEADER);
    if (column < m_model->ColumnCount() && hasHeader && m_header->sectionsClickable())
        SortRowRange(0, m_model->RowCount() - 1, true);
}

void CReportCtrl::SortRowRange(int first, int last, bool tint)
{
    CallOnObjectThread(this, [&] {
        g_listBusy.store(true, std::memory_order_release);
        setUpdatesEnabled(false);
        // Without a key there is nothing to sort by and no primary key to report.
        if (!sortKeys.empty()) {
            const ColumnSortInfo primary = sortKeys.front();
            SortRows(first, last, primary.column, primary.ascending != 0);
            PostWindowMessage(notifyWindow, Message{WM_LIST_SORTED, int(primary.column), int(primary.ascending)});
        }
        RefreshRowColors(tint);
        g_listBusy.store(false, std::memory_order_release);
    });
}

bool CReportCtrl::SetWholeNumberColumn(int column)
{
    return CallOnObjectThread(this, [&] {
        if (!IsColumn(column))
            return false;
        columns[size_t(column)].wholeNumbers = true;
        return true;
    });
}

bool CReportCtrl::SortRows(int first, int last, int column, bool ascending)
{
    if (first < 0 || first >= last || last >= m_model->RowCount())
        return false;
    std::vector<int> order(size_t(last - first + 1));
    std::iota(order.begin(), order.end(), first);
    QuickSort(order, 0, int(order.size()) - 1, column, ascending);

    // Whole rows move: texts, images, check state and the ItemInfo with the owner's
    // object and the colours; selection and focus follow through the state table.
    RowStateTable states(*selectionModel(), *m_model);
    std::vector<ReportRow> sorted;
    sorted.reserve(order.size());
    for (int row : order)
        sorted.push_back(std::move(m_model->Row(row)));
    states.Permute(first, order);
    m_model->RewriteRows(first, std::move(sorted));
    FollowEditedRow();
    m_quietFocus = true;
    states.WriteBack(*selectionModel(), *m_model);
    m_quietFocus = false;
    return true;
}

void CReportCtrl::QuickSort(std::vector<int>& rows, int lo, int hi, int column, bool ascending)
{
    // Hoare partition around the middle row, recursing on the left part and looping on
    // the right one. Every comparison reads the result in the primary key's direction.
    for (;;) {
        int i = lo;
        int j = hi;
        const int pivot = rows[size_t((lo + hi) / 2)];
        const int sign = ascending ? 1 : -1;
        do {
            while (sign * CompareRows(rows[size_t(i)], pivot, column, 0) < 0)
                ++i;
            while (sign * CompareRows(rows[size_t(j)], pivot, column, 0) > 0)
                --j;
            if (j < i)
                break;
            if (i != j)
                std::swap(rows[size_t(i)], rows[size_t(j)]);
            ++i;
            --j;
        } while (i <= j);
        if (lo < j)
            QuickSort(rows, lo, j, column, ascending);
        if (i >= hi)
            return;
        lo = i;
    }
}

int CReportCtrl::CompareRows(int rowA, int rowB, int column, int key) const
{
    int result = 0;
    if (column == kSizeColumn || column == kFrequencyColumn || column == kChannelColumn) {
        result = CompareNumbers(rowA, rowB, column);
    } else if (IsColumn(column) && columns[size_t(column)].wholeNumbers) {
        result = ThreeWay(WholeNumber(m_model->Row(rowA).texts[size_t(column)]),
                          WholeNumber(m_model->Row(rowB).texts[size_t(column)]));
    } else if (IsColumn(column)) {
        result = CompareTextBytes(m_model->Row(rowA).texts[size_t(column)], m_model->Row(rowB).texts[size_t(column)]);
    }
    if (result == 0 && key < int(sortKeys.size()) - 1)
        return CompareRows(rowA, rowB, sortKeys[size_t(key) + 1].column, key + 1);
    return result;
}

int CReportCtrl::CompareNumbers(int rowA, int rowB, int column) const
{
    const ItemInfo* infoA = m_model->Row(rowA).info.get();
    const ItemInfo* infoB = m_model->Row(rowB).info.get();
    const auto* a = static_cast<const FileEntry*>(infoA ? infoA->userData : nullptr);
    const auto* b = static_cast<const FileEntry*>(infoB ? infoB->userData : nullptr);
    // A row without an entry sorts before the rows that have one.
    if (!a || !b)
        return ThreeWay(a != nullptr, b != nullptr);
    switch (column) {
    case kSizeColumn:
        return ThreeWay(a->sizeMB, b->sizeMB);
    case kFrequencyColumn:
        return ThreeWay(a->sampleRate, b->sampleRate);
    default:
        return ThreeWay(a->channels, b->channels);
    }
}
