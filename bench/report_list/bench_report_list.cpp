// Fills report lists with rows of the file list's eight columns on the offscreen platform:
// through the bulk append from a worker thread in batches, as the file loader does, for
// 10,000 and 20,000 rows (the second should take at most twice the first), then sorts the
// 10,000 rows by name and by size. With --per-row it also fills 10,000 rows one call per
// cell, the way a list was filled before the bulk append, for comparison. Each time
// includes the repaint that follows; beside the wall-clock time it gives the CPU time of
// the process, which a busy shared machine inflates less.

#include "library/file_entry.h"
#include "ui/report/report_ctrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <thread>

namespace {

constexpr int kRows = 10000;
constexpr size_t kBatchRows = 500;

const char* const kHeadings[] = {"Name", "Path", "Type", "Size(MB)", "Last Modified", "Duration", "Frequency",
                                 "Channel"};
const int kWidths[] = {150, 150, 65, 85, 120, 88, 96, 88};

std::unique_ptr<CReportCtrl> NewList()
{
    auto list = std::make_unique<CReportCtrl>();
    list->resize(1000, 700);
    for (int column = 0; column < 8; ++column)
        list->AddColumn(column, kHeadings[column], column < 2 ? LVCFMT_LEFT : LVCFMT_RIGHT, kWidths[column], column);
    list->show();
    QCoreApplication::processEvents();
    return list;
}

// Made-up entries and the texts of their rows.
class Rows {
public:
    explicit Rows(int count)
    {
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> letter('a', 'z');
        const uint32_t rates[] = {22050, 32000, 44100, 48000};
        for (int i = 0; i < count; ++i) {
            FileEntry& entry = entries.emplace_back();
            entry.sizeMB = double(random() % 200000) / 1000.0;
            entry.sampleRate = rates[random() % 4];
            entry.channels = 1 + random() % 2;
            entry.durationSec = double(random() % 3600);
            QString name;
            for (int k = 0; k < 12; ++k)
                name += QChar(letter(random));
            const int s = int(entry.durationSec);
            texts.push_back({name + ".mp4", QString("/home/user/Music/album%1/").arg(i % 50), "MP4",
                             QString::number(entry.sizeMB, 'f', 2), "2024/05/17 10:42:07",
                             QString::asprintf("%02d:%02d:%02d", s / 3600, s % 3600 / 60, s % 60),
                             QString("%1 Hz").arg(entry.sampleRate), entry.channels == 1 ? "1 (Mono)" : "2 (Stereo)"});
        }
    }

    ReportRowData Data(size_t i)
    {
        ReportRowData row;
        row.texts = texts[i];
        row.images = {0};
        row.userData = &entries[i];
        return row;
    }

    std::deque<FileEntry> entries;
    std::vector<std::vector<QString>> texts;
};

struct Times {
    double wallMs = 0;
    double cpuMs = 0;
};

class Stopwatch {
public:
    Stopwatch() : m_cpu(std::clock()) { m_wall.start(); }
    Times Elapsed() const
    {
        return {double(m_wall.nsecsElapsed()) / 1e6, double(std::clock() - m_cpu) * 1000.0 / CLOCKS_PER_SEC};
    }

private:
    QElapsedTimer m_wall;
    std::clock_t m_cpu;
};

// Runs work on a worker thread, every list call of it waiting for the list's thread, and
// returns the time until the list has painted the result.
Times WorkerMs(const std::function<void()>& work)
{
    const Stopwatch watch;
    QEventLoop loop;
    std::thread worker([&] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    QCoreApplication::processEvents();
    return watch.Elapsed();
}

Times BulkFillMs(CReportCtrl& list, Rows& rows)
{
    return WorkerMs([&] {
        std::vector<ReportRowData> batch;
        for (size_t i = 0; i < rows.texts.size(); ++i) {
            batch.push_back(rows.Data(i));
            if (batch.size() == kBatchRows || i + 1 == rows.texts.size()) {
                list.AppendRows(std::move(batch));
                batch.clear();
            }
        }
        list.RefreshRowColors(false);
    });
}

Times PerRowFillMs(CReportCtrl& list, Rows& rows)
{
    return WorkerMs([&] {
        list.SetRedraw(false);
        for (size_t i = 0; i < rows.texts.size(); ++i) {
            const int row = list.InsertRow(LVIF_TEXT | LVIF_PARAM, int(i), rows.texts[i][0], 0, 0, -1, &rows.entries[i]);
            for (int column = 1; column < 8; ++column)
                list.SetCellText(row, column, rows.texts[i][size_t(column)]);
        }
        list.RefreshRowColors(false);
        list.SetRedraw(true);
    });
}

Times TimedMs(const std::function<void()>& work)
{
    const Stopwatch watch;
    work();
    QCoreApplication::processEvents();
    return watch.Elapsed();
}

void Print(const char* what, int rows, Times times, const char* note)
{
    std::printf("  %-22s %6d rows: %8.1f ms wall, %8.1f ms CPU  %s\n", what, rows, times.wallMs, times.cpuMs, note);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool perRow = argc > 1 && std::strcmp(argv[1], "--per-row") == 0;

    Rows small(kRows);
    Rows large(2 * kRows);
    // One small list first, so that neither measured fill pays for the first paint.
    Rows warmUp(100);
    auto first = NewList();
    BulkFillMs(*first, warmUp);
    first.reset();

    auto list = NewList();
    const Times fill = BulkFillMs(*list, small);
    auto twice = NewList();
    const Times fillTwice = BulkFillMs(*twice, large);
    twice.reset();

    list->GetSortKeys() = {ColumnSortInfo{0, 1}};
    const Times byName = TimedMs([&] { list->SortRowRange(0, list->GetItemCount() - 1, true); });
    list->GetSortKeys() = {ColumnSortInfo{3, 0}, ColumnSortInfo{0, 1}};
    const Times bySize = TimedMs([&] { list->SortRowRange(0, list->GetItemCount() - 1, true); });

    std::printf("report list, rows of 8 columns appended from a worker in batches of %zu\n", kBatchRows);
    Print("bulk append", kRows, fill, "(goal: under 1000 ms)");
    char ratio[96];
    std::snprintf(ratio, sizeof ratio, "(%.2f x wall, %.2f x CPU of %d rows; goal: at most 2)",
                  fillTwice.wallMs / fill.wallMs, fillTwice.cpuMs / fill.cpuMs, kRows);
    Print("bulk append", 2 * kRows, fillTwice, ratio);
    Print("sort by Name", kRows, byName, "");
    Print("sort by Size(MB), Name", kRows, bySize, "");
    if (perRow) {
        auto rowByRow = NewList();
        const Times slow = PerRowFillMs(*rowByRow, small);
        std::snprintf(ratio, sizeof ratio, "(%.1f x the bulk append's wall time)", slow.wallMs / fill.wallMs);
        Print("one call per cell", kRows, slow, ratio);
    }
    return 0;
}
