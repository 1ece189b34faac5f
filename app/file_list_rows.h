#pragma once
#include "app/file_list.h"
#include "ui/report/image_list.h"
#include "ui/report/report_row_data.h"

#include <QHash>
#include <QString>

class CReportCtrl;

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

// The whole row of a file for the list's bulk append, with entry as its user data.
ReportRowData FileRowData(const FileRow& row, FileEntry* entry, int image);
