#pragma once
#include "ui/report/report_records.h"

#include <QAbstractTableModel>
#include <QString>
#include <memory>
#include <vector>

class ImageList;

// One row of the list: a text and an image per column, its check state and its ItemInfo.
struct ReportRow {
    std::vector<QString> texts;
    std::vector<int> images; // -1: no image
    std::vector<QString> tips; // a cell's own tooltip; empty until a cell of the row gets one
    std::unique_ptr<ItemInfo> info;
    bool checked = false;
};

// One header item.
struct ReportColumn {
    QString heading;
    int32_t format = 0; // alignment (LVCFMT_*) and header image flags (HDF_*)
    int image = -1; // header image shown when the format has HDF_IMAGE
};

// The rows and columns behind the report list. The list is the only writer; the view
// reads it to paint, so every change is announced with the model's signals.
class ReportModel final : public QAbstractTableModel {
public:
    // Header data role: true when the header image sits right of the heading.
    static constexpr int kImageOnRightRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int RowCount() const { return int(m_rows.size()); }
    int ColumnCount() const { return int(m_columns.size()); }
    bool IsRow(int row) const { return row >= 0 && row < RowCount(); }
    bool IsColumn(int column) const { return column >= 0 && column < ColumnCount(); }

    int InsertRow(int index); // at index, or appended when beyond the end
    int AppendRows(std::vector<ReportRow>&& rows); // one insertion; returns the first new row
    void RemoveRowRange(int first, int last);
    void RemoveAllRows();
    ReportRow& Row(int row) { return m_rows[size_t(row)]; }
    const ReportRow& Row(int row) const { return m_rows[size_t(row)]; }
    void SetText(int row, int column, const QString& text);
    void SetImage(int row, int column, int image);
    void SetTip(int row, int column, const QString& tip);
    void SetChecked(int row, bool checked);
    // Puts rows first, first + 1, ... in place of the present ones, in one change.
    void RewriteRows(int first, std::vector<ReportRow>&& rows);
    void RepaintRows(int first, int last); // announces a change of look, such as colours

    void InsertColumn(int index, const QString& heading, int32_t format);
    void RemoveColumn(int index);
    const ReportColumn& Column(int column) const { return m_columns[size_t(column)]; }
    void SetHeaderImage(int column, int32_t format, int image);

    void SetCheckBoxes(bool on);
    bool HasCheckBoxes() const { return m_checkBoxes; }
    void SetSmallImages(ImageList* images);
    ImageList* SmallImages() const { return m_smallImages; }
    void SetHeaderImages(ImageList* images);
    ImageList* HeaderImages() const { return m_headerImages; }

private:
    std::vector<ReportRow> m_rows;
    std::vector<ReportColumn> m_columns;
    bool m_checkBoxes = false;
    ImageList* m_smallImages = nullptr;
    ImageList* m_headerImages = nullptr;
};
