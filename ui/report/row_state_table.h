#pragma once
#include <cstdint>
#include <vector>

class QItemSelectionModel;
class ReportModel;

// The selection, check and focus states of every row, read once, changed in memory and
// written back in one go: a bulk change then costs one selection update instead of one
// per row, which would make selecting or sorting thousands of rows quadratic.
class RowStateTable {
public:
    RowStateTable(const QItemSelectionModel& selection, const ReportModel& model);

    uint32_t States(int row) const;
    // Changes one row in the classic order: select, unselect, check, uncheck, focus, unfocus.
    void Apply(int row, uint32_t states);
    // Rows first, first + 1, ... take the states that rows order[0], order[1], ... had.
    void Permute(int first, const std::vector<int>& order);
    // Writes what changed back to the view's selection and the model's check states.
    void WriteBack(QItemSelectionModel& selection, ReportModel& model) const;

private:
    std::vector<char> m_selected;
    std::vector<char> m_checked;
    int m_focus = -1;
    std::vector<char> m_selectedBefore;
    int m_focusBefore = -1;
    int m_focusColumn = 0;
};
