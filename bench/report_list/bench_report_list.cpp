// Fills a report list with 10,000 rows of the file list's eight columns, then sorts it by
// name and by size, on the offscreen platform. Each time includes the repaint that follows.

#include "library/file_entry.h"
#include "ui/report/report_ctrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <cstdio>
#include <deque>
#include <functional>
#include <random>
#include <thread>

namespace {

constexpr int kRows = 10000;

const char* const kHeadings[] = {"Name", "Path", "Type", "Size(MB)", "Last Modified", "Duration", "Frequency",
                                 "Channel"};
const int kWidths[] = {150, 150, 65, 85, 120, 88, 96, 88};

void AddColumns(CReportCtrl& list)
{
    for (int column = 0; column < 8; ++column)
        list.AddColumn(column, kHeadings[column], column < 2 ? LVCFMT_LEFT : LVCFMT_RIGHT, kWidths[column], column);
}

void Fill(CReportCtrl& list, std::deque<FileEntry>& entries)
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> letter('a', 'z');
    const uint32_t rates[] = {22050, 32000, 44100, 48000};
    for (int i = 0; i < kRows; ++i) {
        FileEntry& entry = entries.emplace_back();
        entry.sizeMB = double(random() % 200000) / 1000.0;
        entry.sampleRate = rates[random() % 4];
        entry.channels = 1 + random() % 2;
        entry.durationSec = double(random() % 3600);
        QString name;
        for (int k = 0; k < 12; ++k)
            name += QChar(letter(random));
        const int row = list.InsertRow(LVIF_TEXT | LVIF_PARAM, i, name + ".mp4", 0, 0, -1, &entry);
        list.SetCellText(row, 1, QString("/home/user/Music/album%1/").arg(i % 50));
        list.SetCellText(row, 2, "MP4");
        list.SetCellNumber(row, 3, entry.sizeMB, 2);
        list.SetCellText(row, 4, "2024/05/17 10:42:07");
        const int s = int(entry.durationSec);
        list.SetCellText(row, 5, QString::asprintf("%02d:%02d:%02d", s / 3600, s % 3600 / 60, s % 60));
        list.SetCellText(row, 6, QString("%1 Hz").arg(entry.sampleRate));
        list.SetCellText(row, 7, entry.channels == 1 ? "1 (Mono)" : "2 (Stereo)");
    }
    list.RefreshRowColors(false);
}

// The way the file loader fills the list: redraw off, then every call from a worker
// thread, each waiting for the list's thread to run it.
double WorkerFillMs(CReportCtrl& list, std::deque<FileEntry>& entries)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    std::thread worker([&] {
        list.SetRedraw(false);
        Fill(list, entries);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

double TimedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CReportCtrl list;
    list.resize(1000, 700);
    AddColumns(list);
    list.show();
    QCoreApplication::processEvents();

    std::deque<FileEntry> entries;
    const double fill = TimedMs([&] { Fill(list, entries); });
    list.GetSortKeys() = {ColumnSortInfo{0, 1}};
    const double byName = TimedMs([&] { list.SortRowRange(0, list.GetItemCount() - 1, true); });
    list.GetSortKeys() = {ColumnSortInfo{3, 0}, ColumnSortInfo{0, 1}};
    const double bySize = TimedMs([&] { list.SortRowRange(0, list.GetItemCount() - 1, true); });

    CReportCtrl loaded;
    loaded.resize(1000, 700);
    AddColumns(loaded);
    loaded.show();
    std::deque<FileEntry> loadedEntries;
    const double workerFill = WorkerFillMs(loaded, loadedEntries);

    std::printf("report list, %d rows of 8 columns (goal: under 1000 ms each)\n", list.GetItemCount());
    std::printf("  fill:                               %8.1f ms\n", fill);
    std::printf("  fill from a worker thread:          %8.1f ms  (%d calls, each a round trip)\n", workerFill, 8 * kRows);
    std::printf("  sort by Name:                       %8.1f ms\n", byName);
    std::printf("  sort by Size(MB) descending, Name:  %8.1f ms\n", bySize);
    return 0;
}
