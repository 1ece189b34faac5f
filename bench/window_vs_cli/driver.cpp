// progress-window-driver [-o DIR] [-j N] [--screenshot PNG --state running|finished|stopped]
//                        [--dark] [--missing] FILE...
// Converts the files through the progress window as the desktop program does, N at once
// (1 when not given, 0 one per processor), then presses "Finish" once the batch has
// ended. With --screenshot it saves a picture of the window in the state asked for
// (running: mid-file, every row busy, then Cancel answered Yes). --missing lists one more
// file that does not exist, so the batch stops on it. Exit status 0 when the batch ended
// as asked (finished, or stopped with --missing), 1 otherwise.
#include "app/lane_rows.h"
#include "app/progress_window.h"
#include "ui/dark_palette.h"
#include "app/qt_batch_view.h"
#include "batch/progress_controls.h"
#include "library/info_cells.h"
#include "platform/message_box.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleFactory>
#include <cstdio>
#include <thread>

namespace {

class YesToEverything final : public MessageBoxes {
public:
    int Show(const std::string&, const std::string&, unsigned) override { return IDYES; }
};

std::vector<ListedFile> ListFiles(const QStringList& paths, bool missing)
{
    std::vector<ListedFile> files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        ListedFile file{info.absolutePath().toStdString() + "/", info.fileName().toStdString(), {}};
        FillInfoCells(info.absoluteFilePath().toStdString(), file.entry);
        files.push_back(file);
    }
    if (missing && !files.empty()) {
        ListedFile gone = files.front();
        gone.name = "no such file.mp4";
        files.push_back(gone);
    }
    return files;
}

// Whether every row of several files at once shows a file.
bool EveryRowBusy(const CConvProgWindow& window)
{
    const LaneRows* rows = window.Lanes();
    for (size_t lane = 0; rows && lane < window.Batch()->Lanes(); ++lane) {
        if (rows->NameLabel(lane)->text().isEmpty() || rows->Bar(lane)->value() == 0)
            return false;
    }
    return true;
}

// Whether the window shows the state asked for: mid-file with the times running, or
// the batch ended.
bool Ready(const CConvProgWindow& window, const ParallelBatch& batch, const QString& state)
{
    if (state == "running") {
        const bool alone = batch.Lanes() == 1;
        auto* elapsed = qobject_cast<QLabel*>(window.GetDlgItem(alone ? IDC_FILE_ELAPSED : IDC_OVERALL_ELAPSED));
        return batch.Lane(0).m_fileDone.load() > 0 && elapsed && elapsed->text() >= "00:00:02" && EveryRowBusy(window);
    }
    return batch.Concluded();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption output("o", "Output folder.", "DIR");
    const QCommandLineOption screenshot("screenshot", "Save a PNG of the window.", "PNG");
    const QCommandLineOption state("state", "running, finished or stopped.", "STATE", "finished");
    const QCommandLineOption dark("dark", "A dark palette.");
    const QCommandLineOption missing("missing", "List one more file that does not exist.");
    const QCommandLineOption jobs("j", "Files converted at once, 0 one per processor.", "N", "1");
    parser.addOptions({output, screenshot, state, dark, missing, jobs});
    parser.addPositionalArgument("FILE", "MP4 files.");
    parser.process(app);
    if (parser.isSet(screenshot) || parser.isSet(dark))
        QApplication::setStyle(QStyleFactory::create("Fusion"));
    if (parser.isSet(dark))
        QApplication::setPalette(DarkPalette());
    YesToEverything yes;
    SetMessageBoxes(&yes);

    EncoderSettings settings;
    settings.DesDir = QFileInfo(parser.value(output)).absoluteFilePath().toStdString() + "/";
    settings.FilesAtOnce = static_cast<int16_t>(parser.value(jobs).toInt());
    const std::vector<ListedFile> files = ListFiles(parser.positionalArguments(), parser.isSet(missing));

    // What RunConversion does, with a hand on the buttons.
    CConvProgWindow window;
    auto view = std::make_shared<QtBatchView>(&window);
    std::vector<CConversionTask> tasks = BuildTasks(files, settings);
    if (tasks.empty()) {
        std::fputs("progress-window-driver: no file to convert\n", stderr);
        return 1;
    }
    auto batch = std::make_shared<ParallelBatch>(std::move(tasks), FilesAtOnce(settings, std::thread::hardware_concurrency()),
                                                 view, view);
    window.SetBatch(batch, settings.DesDir);
    const QString wanted = parser.value(state);
    bool done = false;
    bool saved = true;
    // The hand looks each time the window has handled what woke it, just before the
    // window thread sleeps again, so it adds no wake-up of its own; it acts from a
    // queued call, outside the dispatcher's signal.
    const auto act = [&] {
        window.FlushLog();
        if (parser.isSet(screenshot))
            saved = window.grab().save(parser.value(screenshot), "PNG");
        qobject_cast<QPushButton*>(window.GetDlgItem(IDC_CANCEL_BUTTON))->click();
    };
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &window, [&] {
        if (done || !Ready(window, *batch, wanted))
            return;
        done = true;
        QMetaObject::invokeMethod(&window, act, Qt::QueuedConnection);
    });
    window.DoModal();
    SetMessageBoxes(nullptr);
    const bool asked = wanted == "running" || (parser.isSet(missing) ? batch->Stopped() : batch->Finished());
    return done && saved && asked ? 0 : 1;
}
