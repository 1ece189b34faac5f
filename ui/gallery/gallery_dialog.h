#pragma once
#include "library/file_entry.h"
#include "ui/report/image_list.h"
#include "ui/resize_dlg.h"
#include "ui/window_message.h"

#include <memory>
#include <vector>

class CReportCtrl;

// The gallery window (template 900): the file list with its eight columns and a few
// made-up files, inside a resizable dialog, so that the list can be tried by hand.
class GalleryDlg : public CResizeDlg {
    Q_OBJECT
public:
    explicit GalleryDlg(QWidget* parent = nullptr);
    ~GalleryDlg() override;

    // Once the window is on screen, saves a picture of it to path and closes it with
    // result 0 when that worked, 1 when it did not.
    void ScreenshotTo(const QString& path);
    // Leaves the list without rows, so that it shows its hint.
    void StartEmpty(bool empty);

protected:
    bool OnInitDialog() override;
    QWidget* CreateControl(const DialogControl& control) override;
    bool event(QEvent* event) override;

private:
    void SetUpList();
    void AddColumns();
    void AddRows();
    void AnchorControls();
    void OnListSorted(Message& msg);
    void TakeScreenshot();

    CReportCtrl* fileList = nullptr;
    ImageList fileImages;
    ImageList headerImages;
    std::vector<std::unique_ptr<FileEntry>> entries;
    MessageMap messageMap;
    QString screenshotPath;
    uint32_t screenshotStart = 0;
    bool startEmpty = false;
};
