/*
 * Holds the list's rows and columns and serves them to the view through Qt's model interface. Each
 * row's texts and images run parallel to m_columns, so inserting or removing a column touches
 * every row, while tips stay empty until one is set. Changes of structure are bracketed by begin
 * and end calls, and changes of content end in a change signal, so that views and selections stay
 * in step. Most writers index directly and rely on the caller for valid positions.
 */
#include "ui/report/report_model.h"

#include "ui/report/image_list.h"
#include "ui/report/list_styles.h"

#include <algorithm>
#include <iterator>

namespace {

Qt::Alignment AlignmentOf(int32_t format)
{
    // The format also carries image flags, so the alignment bits are masked out before comparing.
    switch (format & HDF_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

int ReportModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : RowCount();
}

int ReportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant ReportModel::data(const QModelIndex& index, int role) const
{
    if (!IsRow(index.row()) || !IsColumn(index.column()))
        return QVariant();
    const ReportRow& row = Row(index.row());
    const size_t column = size_t(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return row.texts[column];
    case Qt::DecorationRole:
        if (m_smallImages && row.images[column] >= 0)
            return m_smallImages->Icon(row.images[column]);
        return QVariant();
    case Qt::ToolTipRole:
        // tips may be empty or end before this column, so unlike texts it needs a bounds test.
        return column < row.tips.size() ? QVariant(row.tips[column]) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentOf(m_columns[column].format));
    case Qt::CheckStateRole:
        if (m_checkBoxes && column == 0)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        return QVariant();
    }
}

bool ReportModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !m_checkBoxes || !IsRow(index.row()) || index.column() != 0)
        return false;
    // Anything but Checked, a partial check included, clears the box. SetChecked announces the
    // change, so no signal is sent here.
    SetChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags ReportModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_checkBoxes && index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !IsColumn(section))
        return QVariant();
    const ReportColumn& column = Column(section);
    switch (role) {
    case Qt::DisplayRole:
        return column.heading;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentOf(column.format));
    case Qt::DecorationRole:
        // An image needs all three: an image list, the flag in the format and an index that is not
        // negative.
        if (m_headerImages && (column.format & HDF_IMAGE) && column.image >= 0)
            return m_headerImages->Icon(column.image);
        return QVariant();
    case kImageOnRightRole:
        return (column.format & HDF_BITMAP_ON_RIGHT) != 0;
    default:
        return QVariant();
    }
}

int ReportModel::InsertRow(int index)
{
    // With 5 rows, an index of 99 gives 5 and the row is appended. A negative index is not caught
    // here; the caller must refuse it.
    const int at = std::min(index, RowCount());
    ReportRow row;
    // Both vectors get one entry per column at once, because data() indexes them without a bounds
    // test. info stays null until the caller sets it.
    row.texts.resize(m_columns.size());
    row.images.assign(m_columns.size(), -1);
    beginInsertRows(QModelIndex(), at, at);
    m_rows.insert(m_rows.begin() + at, std::move(row));
    endInsertRows();
    return at;
}

int ReportModel::AppendRows(std::vector<ReportRow>&& rows)
{
    const int first = RowCount();
    // An empty batch would announce a range that ends before it begins, so it stops here.
    if (rows.empty())
        return first;
    // The announced range includes its end: 3 rows added to 10 are 10 to 12.
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    // Rows are moved because the unique_ptr in them rules out copying.
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
    return first;
}

void ReportModel::RemoveRowRange(int first, int last)
{
    beginRemoveRows(QModelIndex(), first, last);
    // Both ends are included: first 2 and last 4 erase rows 2, 3 and 4, hence the + 1. The range
    // must lie within the rows.
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
    endRemoveRows();
}

void ReportModel::RemoveAllRows()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ReportModel::SetText(int row, int column, const QString& text)
{
    // Neither index is checked, so the caller must have tested both.
    Row(row).texts[size_t(column)] = text;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void ReportModel::SetImage(int row, int column, int image)
{
    Row(row).images[size_t(column)] = image;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DecorationRole});
}

void ReportModel::SetTip(int row, int column, const QString& tip)
{
    std::vector<QString>& tips = Row(row).tips;
    // The first tip in a row gives the vector one entry per column; later calls leave its size
    // alone.
    tips.resize(m_columns.size());
    tips[size_t(column)] = tip;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::ToolTipRole});
}

void ReportModel::SetChecked(int row, bool checked)
{
    Row(row).checked = checked;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

void ReportModel::RewriteRows(int first, std::vector<ReportRow>&& rows)
{
    if (rows.empty())
        return;
    // The present rows are overwritten and their ItemInfo objects freed, while the row count stays
    // the same, so indexes and selection keep their positions. The new rows must fit between first
    // and the end.
    std::move(rows.begin(), rows.end(), m_rows.begin() + first);
    RepaintRows(first, first + int(rows.size()) - 1);
}

void ReportModel::RepaintRows(int first, int last)
{
    // An empty list arrives here with last = -1, and a list without columns has no valid corner
    // cells; neither is announced.
    if (ColumnCount() > 0 && first <= last)
        emit dataChanged(index(first, 0), index(last, ColumnCount() - 1));
}

void ReportModel::InsertColumn(int index, const QString& heading, int32_t format)
{
    beginInsertColumns(QModelIndex(), index, index);
    m_columns.insert(m_columns.begin() + index, ReportColumn{heading, format, -1});
    // Every row gets an empty cell at the same place to stay as long as m_columns. The colour
    // vectors in ItemInfo are not touched here.
    for (ReportRow& row : m_rows) {
        row.texts.insert(row.texts.begin() + index, QString());
        row.images.insert(row.images.begin() + index, -1);
        // A row without tips stays without them; otherwise the tips from this column on move along
        // with their cells.
        if (size_t(index) <= row.tips.size() && !row.tips.empty())
            row.tips.insert(row.tips.begin() + index, QString());
    }
    endInsertColumns();
}

void ReportModel::RemoveColumn(int index)
{
    beginRemoveColumns(QModelIndex(), index, index);
    m_columns.erase(m_columns.begin() + index);
    for (ReportRow& row : m_rows) {
        row.texts.erase(row.texts.begin() + index);
        row.images.erase(row.images.begin() + index);
        // Tips are dropped only where the vector reaches this column, as it may be empty.
        if (size_t(index) < row.tips.size())
            row.tips.erase(row.tips.begin() + index);
    }
    endRemoveColumns();
}

void ReportModel::SetHeaderImage(int column, int32_t format, int image)
{
    // The whole format is replaced, alignment included, so the caller must pass the alignment bits
    // along with the image flags.
    m_columns[size_t(column)].format = format;
    m_columns[size_t(column)].image = image;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void ReportModel::SetCheckBoxes(bool on)
{
    if (m_checkBoxes == on)
        return;
    m_checkBoxes = on;
    RepaintRows(0, RowCount() - 1);
}

void ReportModel::SetSmallImages(ImageList* images)
{
    // Only the pointer is kept and the list is not deleted here, so it must live as long as it is
    // set; null shows no images.
    m_smallImages = images;
    RepaintRows(0, RowCount() - 1);
}

void ReportModel::SetHeaderImages(ImageList* images)
{
    m_headerImages = images;
    if (ColumnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, ColumnCount() - 1);
}
