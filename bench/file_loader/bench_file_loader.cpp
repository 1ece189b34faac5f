// Adds N small MP4 files to the file list through the same panel and loader as the Add
// command, on the offscreen platform, and measures the time until the last row shows
// (appended and sorted), the peak memory, and the longest gap between two ticks of a
// 10 ms UI timer during the load. Then runs ffprobe once per file on a sample of the same
// files and extrapolates to N, giving the speed ratio of one run.
//
// Usage: bench_file_loader [FOLDER [N [SAMPLE]]]; the files are made in FOLDER (a
// temporary folder by default) from one file that ffmpeg writes.

#include "app/file_list_panel.h"
#include "ui/report/report_ctrl.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <sys/resource.h>

namespace {

const char* const kHeadings[] = {"Name", "Path", "Type", "Size(MB)", "Last Modified", "Duration", "Frequency",
                                 "Channel"};
const int kWidths[] = {150, 150, 65, 85, 120, 88, 96, 88};

long PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool MakeFiles(const QString& folder, int count, QStringList& paths)
{
    const QString source = folder + "/source.mp4";
    const int made = QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                  "sine=frequency=440:duration=1:sample_rate=44100", "-ac", "2",
                                                  "-c:a", "aac", "-b:a", "64k", source});
    if (made != 0)
        return false;
    for (int i = 0; i < count; ++i) {
        const QString path = QString("%1/file%2.mp4").arg(folder).arg(i, 5, 10, QChar('0'));
        std::error_code error;
        std::filesystem::copy_file(source.toStdString(), path.toStdString(),
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            return false;
        paths << path;
    }
    return true;
}

// Seconds for ffprobe to read the sample, one process per file as a script would.
double FfprobeSeconds(const QStringList& sample)
{
    QElapsedTimer clock;
    clock.start();
    for (const QString& path : sample) {
        QProcess::execute("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels,duration",
                                      "-of", "default=noprint_wrappers=1", "-o", "/dev/null", path});
    }
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString(argv[1]) : temporary.path();
    const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int sampleSize = argc > 3 ? std::atoi(argv[3]) : 100;
    QDir().mkpath(folder);

    QStringList paths;
    if (count <= 0 || sampleSize <= 0 || !MakeFiles(folder, count, paths)) {
        std::fprintf(stderr, "bench_file_loader: could not make the files (is ffmpeg installed?)\n");
        return 1;
    }

    QWidget window;
    window.resize(1200, 700);
    auto* list = new CReportCtrl(&window);
    list->setGeometry(0, 0, 1200, 700);
    for (int column = 0; column < 8; ++column)
        list->AddColumn(column, kHeadings[column], column < 2 ? LVCFMT_LEFT : LVCFMT_RIGHT, kWidths[column], column);
    list->GetSortKeys() = {ColumnSortInfo{0, 1}};
    window.show();
    FileListPanel panel(list, &window);
    app.processEvents();
    const long rssBefore = PeakRssKb();

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    qint64 lastRowShown = -1;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        if (getenv("BENCH_GAPS") && now - lastTick > 50000000)
            std::fprintf(stderr, "gap %.1f ms at %.3f s, %d rows\n", (now - lastTick) / 1e6, now / 1e9, list->GetItemCount());
        lastTick = now;
    });
    QObject::connect(&panel, &FileListPanel::TotalsChanged, [&] {
        if (lastRowShown < 0 && list->GetItemCount() == count)
            lastRowShown = clock.nsecsElapsed();
    });
    QObject::connect(&panel, &FileListPanel::LoadingChanged, [&](bool loading) {
        if (!loading)
            app.quit();
    });

    clock.start();
    ticks.start();
    panel.AddFiles(paths);
    app.exec();
    const double loadSeconds = clock.nsecsElapsed() / 1e9;
    ticks.stop();
    const long rssPeak = PeakRssKb();

    const QStringList sample = paths.mid(0, sampleSize);
    const double probeSeconds = FfprobeSeconds(sample) * count / sample.size();

    std::printf("file loader: %d files, %d rows listed\n", count, list->GetItemCount());
    std::printf("  last row appended after %.3f s, appended and sorted after %.3f s\n", lastRowShown / 1e9,
                loadSeconds);
    std::printf("  longest gap between two 10 ms UI timer ticks: %.1f ms (goal <= 50 ms)\n", longestGap / 1e6);
    std::printf("  peak memory %.1f MiB (%.1f MiB before the load)\n", rssPeak / 1024.0, rssBefore / 1024.0);
    std::printf("ffprobe once per file: %.3f s for %d files, %.1f s for %d extrapolated\n",
                probeSeconds * sample.size() / count, int(sample.size()), probeSeconds, count);
    std::printf("ratio: loader %.1fx faster than ffprobe (goal >= 100x)\n", probeSeconds / loadSeconds);
    return 0;
}
