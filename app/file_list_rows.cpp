#include "app/file_list_rows.h"

#include "ui/report/number_text.h"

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

ReportRowData FileRowData(const FileRow& row, FileEntry* entry, int image)
{
    ReportRowData data;
    data.texts = {row.name,     row.folder,   row.type,      FormatCellNumber(entry->sizeMB, 2),
                  row.modified, row.duration, row.frequency, row.channel};
    data.images = {image};
    if (entry->unreadable) {
        data.textColors.assign(kTypeColumn + 1, kSystemColor);
        data.textColors[kTypeColumn] = kUnknownColor;
    }
    data.userData = entry;
    return data;
}
