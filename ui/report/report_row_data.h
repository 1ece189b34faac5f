#pragma once
#include "ui/report/report_records.h"

#include <QString>
#include <vector>

// One whole row for CReportCtrl::AppendRows: what InsertRow and the cell calls would give
// it one by one. A vector shorter than the column count leaves the remaining cells at
// their defaults (empty text, no image, the system colours); kSystemColor in a colour
// vector also means the system colour.
struct ReportRowData {
    std::vector<QString> texts;
    std::vector<int> images; // -1: no image
    std::vector<COLORREF> textColors;
    std::vector<COLORREF> backColors;
    void* userData = nullptr; // the owner's object; never freed by the list
};
