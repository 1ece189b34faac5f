/*
 * Pumps the event loop for a bounded time, catches opened file URLs while an OpenedUrls lives,
 * makes probed list entries and reads the window's buttons and log cells for the progress tests.
 */
#include "progress_test_support.h"

#include "app/progress_window.h"
#include "fixtures.h"
#include "library/info_cells.h"
#include "platform/ticks.h"
#include "ui/report/report_ctrl.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPushButton>

OpenedUrls::OpenedUrls()
{
    QDesktopServices::setUrlHandler("file", this, "Open");
}

OpenedUrls::~OpenedUrls()
{
    // The scheme has to be given back before this object is gone, or Qt would go on calling it.
    QDesktopServices::unsetUrlHandler("file");
}

bool PumpUntil(const std::function<bool()>& done, uint32_t boundMs)
{
    // done() is tested before the clock, so a condition that already holds returns true without an
    // event being processed.
    for (uint32_t start = GetTickCount(); !done(); Sleep(1)) {
        if (GetTickCount() - start > boundMs)
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

ListedFile ListedFixture(const std::string& folder, const std::string& name, double seconds)
{
    AacFixture fixture;
    fixture.seconds = seconds;
    MakeAacMp4(folder + "/" + name, fixture);
    ListedFile file{folder + "/", name, {}};
    FillInfoCells(folder + "/" + name, file.entry);
    return file;
}

QPushButton* ButtonOf(const CConvProgWindow& window, int id)
{
    return qobject_cast<QPushButton*>(window.GetDlgItem(id));
}

QString CellText(const CConvProgWindow& window, int row, int column)
{
    return window.LogList()->GetCellText(row, column);
}

int LogRows(const CConvProgWindow& window)
{
    return window.LogList()->GetItemCount();
}
