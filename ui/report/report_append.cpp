/*
 * Turns a batch of row data into model records and appends them in one model call, whose result is
 * returned. Each record is brought to the current column count, so its cells and colours can be
 * indexed by column.
 */
#include "ui/report/report_ctrl.h"

#include "ui/report/report_model.h"
#include "ui/report/ui_thread_call.h"

#include <memory>

namespace {

// The colours of one row, the given ones where there are, the system ones elsewhere.
std::vector<COLORREF> RowColors(const std::vector<COLORREF>& given, size_t columns, COLORREF system)
{
    std::vector<COLORREF> colors(columns, system);
    for (size_t c = 0; c < columns && c < given.size(); ++c) {
        if (given[c] != kSystemColor)
            colors[c] = given[c];
    }
    return colors;
}

} // namespace

int CReportCtrl::AppendRows(std::vector<ReportRowData> rows)
{
    return CallOnObjectThread(this, [&] {
        const size_t columnCount = size_t(m_model->ColumnCount());
        const COLORREF text = SystemColor(true);
        const COLORREF back = SystemColor(false);
        std::vector<ReportRow> records(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            ReportRowData& data = rows[i];
            ReportRow& record = records[i];
            // Missing texts become empty and surplus ones are cut: 3 texts for 5 columns gain two
            // empty cells. Resizing first lets the whole vector be moved.
            data.texts.resize(columnCount);
            record.texts = std::move(data.texts);
            // Cells for which no image was given keep the index -1.
            record.images.assign(columnCount, -1);
            for (size_t c = 0; c < columnCount && c < data.images.size(); ++c)
                record.images[c] = data.images[c];
            record.info = std::make_unique<ItemInfo>();
            record.info->userData = data.userData;
            // System colours are stored as the palette's present values, not as kSystemColor.
            record.info->textColors = RowColors(data.textColors, columnCount, text);
            record.info->backColors = RowColors(data.backColors, columnCount, back);
        }
        return m_model->AppendRows(std::move(records));
    });
}
