#include "app/file_list_rows.h"

#include "ui/report/report_ctrl.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

namespace {

// The Type cell of a file that cannot be converted.
constexpr COLORREF kUnknownColor = Rgb(255, 0, 0);

QIcon FallbackIcon(const FileRow& row)
{
    const bool folder = row.mimeType == QLatin1String("inode/directory");
    return QApplication::style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
}

} // namespace

int FileListIcons::ImageFor(const FileRow& row)
{
    auto it = m_byType.constFind(row.mimeType);
    if (it != m_byType.constEnd())
        return it.value();
    QIcon icon = QIcon::fromTheme(row.iconName);
    if (icon.isNull())
        icon = QIcon::fromTheme(row.genericIconName);
    if (icon.isNull())
        icon = FallbackIcon(row);
    const int image = m_images.Add(icon);
    m_byType.insert(row.mimeType, image);
    return image;
}

int AppendFileRow(CReportCtrl& list, const FileRow& row, FileEntry* entry, int image)
{
    const int index = list.InsertRow(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, list.GetItemCount(), row.name, 0, 0,
                                     image, entry);
    if (index < 0)
        return -1;
    list.SetCellText(index, kPathColumn, row.folder);
    list.SetCellText(index, kTypeColumn, row.type);
    if (entry->unreadable)
        list.SetCellTextColor(index, kTypeColumn, kUnknownColor, false);
    list.SetCellNumber(index, kSizeColumn, entry->sizeMB, 2);
    list.SetCellText(index, kModifiedColumn, row.modified);
    list.SetCellText(index, kDurationColumn, row.duration);
    list.SetCellText(index, kFrequencyColumn, row.frequency);
    list.SetCellText(index, kChannelColumn, row.channel);
    return index;
}
