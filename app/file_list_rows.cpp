#include "app/file_list_rows.h"

#include "ui/report/color_ref.h"
#include "ui/report/list_colors.h"
#include "ui/report/number_text.h"
#include "ui/text_contrast.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

namespace {

// The Type cell of a file that cannot be converted, as a light palette shows it.
constexpr COLORREF kUnknownColor = Rgb(255, 0, 0);
// The contrast of normal text that the accessibility guidelines ask for.
constexpr double kReadableContrast = 4.5;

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

COLORREF UnknownTypeColor(const QPalette& palette)
{
    // The light look stays as it has always been: pure red on the pink band.
    if (palette.color(QPalette::Base).lightness() >= palette.color(QPalette::Text).lightness())
        return kUnknownColor;
    const QColor band = ColorFromRef(ListColorsOf(palette).flaggedRow);
    return RefFromColor(ReadableOn(ColorFromRef(kUnknownColor), band, kReadableContrast));
}

ReportRowData FileRowData(const FileRow& row, FileEntry* entry, int image, COLORREF unknownColor)
{
    ReportRowData data;
    const QString chapters = row.chapters.empty() ? QString() : QString::number(row.chapters.size());
    data.texts = {row.name,     row.folder,   row.type,      FormatCellNumber(entry->sizeMB, 2),
                  row.modified, row.duration, row.frequency, row.channel, QString(), chapters};
    data.images = {image};
    if (entry->unreadable) {
        data.textColors.assign(kTypeColumn + 1, kSystemColor);
        data.textColors[kTypeColumn] = unknownColor;
    }
    data.userData = entry;
    return data;
}
