/*
 * Shows a resizable dialog with a report list filled from a fixed set of sample files. While the
 * dialog initializes, the list gets its columns, images, rows and first sort, and then the
 * controls are anchored. A sort message comes back through the message map and sets the arrows on
 * the headings. When a screenshot path was given, a timer polls until the window is exposed, saves
 * the picture and ends the dialog. The options must therefore be set before the dialog is run.
 */
#include "ui/gallery/gallery_dialog.h"

#include "library/info_cells.h"
#include "platform/ticks.h"
#include "ui/gallery/sample_files.h"
#include "ui/gallery/sort_arrows.h"
#include "ui/report/column_width.h"
#include "ui/report/report_ctrl.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QPixmap>
#include <QTimer>
#include <QWindow>

namespace {

// The control ids below must match those in this dialog template.
constexpr int kTemplate = 900;
constexpr int kFileList = 1003;
constexpr int kHelpText = 1101;
constexpr int kCloseButton = 2;

struct Column {
    const char* caption;
    int format;
    int width;
};

// The file list's columns, as the main window has them.
const Column kColumns[] = {
    {"Name", LVCFMT_LEFT, 150},       {"Path", LVCFMT_LEFT, 150},      {"Type", LVCFMT_RIGHT, 65},
    {"Size(MB)", LVCFMT_RIGHT, 85},   {"Last Modified", LVCFMT_RIGHT, 120}, {"Duration", LVCFMT_RIGHT, 88},
    {"Frequency", LVCFMT_RIGHT, 96},  {"Channel", LVCFMT_RIGHT, 88},
};

// Indexes into kColumns. Reordering that table means changing these and the order of the texts in
// AddRows.
constexpr int kTypeColumn = 2;
constexpr int kSizeColumn = 3;
constexpr COLORREF kUnknownColor = Rgb(255, 0, 0);
constexpr uint32_t kScreenshotWaitMs = 20000;
constexpr int kScreenshotPollMs = 20;

} // namespace

GalleryDlg::GalleryDlg(QWidget* parent) : CResizeDlg(kTemplate, parent)
{
    messageMap.On(WM_LIST_SORTED, [this](Message& msg) { OnListSorted(msg); });
}

GalleryDlg::~GalleryDlg() = default;

void GalleryDlg::ScreenshotTo(const QString& path)
{
    // Only stored here; OnInitDialog reads it to decide whether to start the timer.
    screenshotPath = path;
}

void GalleryDlg::StartEmpty(bool empty)
{
    startEmpty = empty;
}

QWidget* GalleryDlg::CreateControl(const DialogControl& control)
{
    // Null leaves the control to the built-in kinds; only the file list needs its own class.
    if (control.id != kFileList)
        return nullptr;
    // The dialog is the Qt parent and owns the list, so fileList is a plain pointer that must not
    // be deleted here.
    fileList = new CReportCtrl(this);
    return fileList;
}

bool GalleryDlg::OnInitDialog()
{
    // The base call comes first because SetUpList uses fileList and AnchorControls names controls
    // by id, so they must exist by then.
    const bool result = CResizeDlg::OnInitDialog();
    SetUpList();
    AnchorControls();
    if (!screenshotPath.isEmpty()) {
        screenshotStart = GetTickCount();
        // A zero delay puts the first attempt off until the event loop runs.
        QTimer::singleShot(0, this, &GalleryDlg::TakeScreenshot);
    }
    return result;
}

bool GalleryDlg::event(QEvent* event)
{
    // The map gets the first look; an event it does not handle goes on to the base class.
    return messageMap.Dispatch(event) || CResizeDlg::event(event);
}

void GalleryDlg::SetUpList()
{
    fileList->SetExtendedStyle(LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP | LVS_EX_HEADERDRAGDROP);
    fileList->ApplyExplorerTheme();
    fileList->SetNotifyWindow(this);
    AddColumns();
    // Rows refer to this icon as image 0 in AddRows.
    fileImages.Add(QFileIconProvider().icon(QFileIconProvider::File));
    fileList->SetSmallImageList(&fileImages);
    // The order matters: OnListSorted picks these by index, 0 for empty, 1 for up and 2 for down.
    for (int image = 0; image < 3; ++image)
        headerImages.Add(SortArrow(image, fileList->header()->palette().color(QPalette::ButtonText)));
    fileList->SetHeaderImageList(&headerImages);
    fileList->EnableHeaderSort(true);
    fileList->EnableCellEditing(true);
    fileList->AddEditableColumn(0);
    fileList->SetEmptyListHint(true);
    if (!startEmpty)
        AddRows();
    // Size, largest first, then by name: shows the tinted sorted column and its arrow.
    fileList->GetSortKeys() = {{kSizeColumn, 0}, {0, 1}};
    // With no rows the range is 0 to -1, which is empty.
    fileList->SortRowRange(0, fileList->GetItemCount() - 1, true);
}

void GalleryDlg::AddColumns()
{
    int index = 0;
    for (const Column& c : kColumns) {
        fileList->AddColumn(index, c.caption, c.format, ScaleColumnWidth(c.width, fileList->font()), index);
        ++index;
    }
}

// All rows in one bulk append, as the file loader hands over its batches.
void GalleryDlg::AddRows()
{
    int count = 0;
    const SampleFile* files = SampleFiles(count);
    std::vector<ReportRowData> rows;
    for (int i = 0; i < count; ++i) {
        const SampleFile& f = files[i];
        auto entry = std::make_unique<FileEntry>();
        entry->unreadable = f.unreadable ? 1 : 0;
        entry->sampleRate = f.sampleRate;
        entry->channels = f.channels;
        // The fraction of a sample is cut before multiplying by the channels, so that each channel
        // has the same whole number: 91.0 s * 32000 * 6 gives 17472000.
        entry->totalSamples = uint64_t(f.seconds * f.sampleRate) * f.channels;
        entry->sizeMB = f.sizeMB;
        entry->durationSec = f.seconds;
        ReportRowData& row = rows.emplace_back();
        // The row holds a bare pointer while entries owns the object. Moving the unique_ptr, or
        // growing the vector, does not move the FileEntry, so the pointer stays valid.
        row.userData = entry.get();
        row.images = {0};
        // The texts follow the order of kColumns. The type is the suffix in capitals, so
        // "trailer.mp4" shows MP4.
        row.texts = {f.name, f.folder, f.unreadable ? kUnknownTypeText : QFileInfo(f.name).suffix().toUpper(),
                     QString::number(f.sizeMB, 'f', 2), f.modified};
        if (f.unreadable) {
            // Three colours cover columns 0 to 2: the first two keep the system colour and the
            // type turns red. Such a row gets no texts for duration, frequency and channel.
            row.textColors.assign(kTypeColumn + 1, kSystemColor);
            row.textColors[kTypeColumn] = kUnknownColor;
        } else {
            row.texts.push_back(QString::fromStdString(DurationText(f.seconds)));
            row.texts.push_back(QString::fromStdString(FrequencyText(f.sampleRate)));
            row.texts.push_back(QString::fromStdString(ChannelText(f.channels)));
        }
        entries.push_back(std::move(entry));
    }
    fileList->AppendRows(std::move(rows));
}

void GalleryDlg::AnchorControls()
{
    AnchorControl(kFileList, AnchorStretch, AnchorStretch, AnchorStretch, AnchorStretch, 0, -1, -1, -1, -1);
    AnchorControl(kHelpText, AnchorStretch, AnchorStretch, AnchorMove, AnchorMove, 0, -1, -1, -1, -1);
    AnchorControl(kCloseButton, AnchorMove, AnchorMove, AnchorMove, AnchorMove, 0, -1, -1, -1, -1);
}

// The primary key's arrow on its heading, the empty image on the others.
void GalleryDlg::OnListSorted(Message& msg)
{
    // wParam carries the primary column and lParam is nonzero for ascending. After the first sort
    // by size, largest first, column 3 gets image 2 and the others image 0.
    const int primary = int(MessageInt(msg.wParam));
    const bool ascending = MessageInt(msg.lParam) != 0;
    for (int column = 0; column < fileList->GetColumnCount(); ++column)
        fileList->SetHeaderSortImage(column, column == primary ? (ascending ? 1 : 2) : 0, false);
}

// Waits until the window is on screen (polling, bounded), then saves its picture.
void GalleryDlg::TakeScreenshot()
{
    // windowHandle() is null until the native window exists, so it is tested first.
    const bool exposed = windowHandle() && windowHandle()->isExposed();
    if (!exposed && GetTickCount() - screenshotStart < kScreenshotWaitMs) {
        QTimer::singleShot(kScreenshotPollMs, this, &GalleryDlg::TakeScreenshot);
        return;
    }
    // After a timeout the window is not exposed, so nothing is saved and the result is 1, the same
    // as for a failed save.
    done(exposed && grab().save(screenshotPath, "PNG") ? 0 : 1);
}
