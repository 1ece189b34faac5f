#pragma once
#include "app/file_list.h"
#include "ui/report/image_list.h"
#include "ui/report/report_row_data.h"

#include <QHash>
#include <QString>

class CReportCtrl;
class QPalette;

// The columns of the file list, in their fixed order.
enum FileListColumn : int {
    kNameColumn = 0,
    kPathColumn,
    kTypeColumn,
    kSizeColumn,
    kModifiedColumn,
    kDurationColumn,
    kFrequencyColumn,
    kChannelColumn,
    kStatusColumn, // what the last batch made of the file: Converted, Failed or Skipped
    kChaptersColumn, // how many chapters a book holds; empty for a file without any
};

// The rows' images: one per MIME type, taken from the icon theme on the UI thread, with
// the style's file or folder picture where the theme has none.
class FileListIcons {
public:
    ImageList* Images() { return &m_images; }
    int ImageFor(const FileRow& row);

private:
    ImageList m_images;
    QHash<QString, int> m_byType;
};

// The text colour of the Type cell ("Unknown") of a file that cannot be converted: red,
// and on a dark palette a red light enough to read on the list's flagged row band.
COLORREF UnknownTypeColor(const QPalette& palette);

// The whole row of a file for the list's bulk append, with entry as its user data and
// unknownColor for the Type cell of a file that cannot be converted.
ReportRowData FileRowData(const FileRow& row, FileEntry* entry, int image, COLORREF unknownColor);
