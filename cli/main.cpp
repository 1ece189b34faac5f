// tonvera-cli: converts MP4 files to MP3 on the same batch controller as the desktop
// program, with the terminal as its window.
#include "batch/batch_builder.h"
#include "batch/parallel_batch.h"
#include "cli/cli_options.h"
#include "cli/console_boxes.h"
#include "cli/terminal_view.h"
#include "library/info_cells.h"
#include "library/input_files.h"
#include "platform/console.h"
#include "platform/message_queue.h"
#include "platform/system_error.h"
#include "tonvera_version.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>
#include <utility>

namespace {

enum ExitStatus : int { kConverted = 0, kTaskFailed = 1, kUsage = 2, kSignalBase = 128 };

// A signal ends the run within a second: the main loop notices it within one turn
// (100 ms), and the threads of the files in progress get the rest.
constexpr uint32_t kPumpMs = 100;
constexpr uint32_t kSignalWaitMs = 800;

int UsageError(const std::string& reason)
{
    std::fprintf(stderr, "tonvera-cli: %s\nTry 'tonvera-cli --help' for more information.\n", reason.c_str());
    return kUsage;
}

int InterruptedStatus()
{
    std::fputs("tonvera-cli: cancelled\n", stderr);
    const int signal = InterruptSignal();
    return kSignalBase + (signal != 0 ? signal : SIGINT);
}

// Names a file left out and why, and keeps it for the batch's closing report. `shown`
// is the path as the message puts it.
void Skip(const std::string& shown, const std::string& path, const std::string& reason,
          std::vector<FileOutcome>& skipped)
{
    std::fprintf(stderr, "tonvera-cli: skipped %s: %s\n", shown.c_str(), reason.c_str());
    skipped.push_back({path, FileStatus::Skipped, reason});
}

// Probes every file as the file list does; unreadable ones are named with the reason
// and left out, into `skipped`. Each keeps the subfolder it was found in, for the
// settings to use or not.
std::vector<ListedFile> ProbeFiles(const std::vector<InputFile>& inputs, std::vector<FileOutcome>& skipped)
{
    std::vector<ListedFile> files;
    for (const InputFile& input : inputs) {
        if (Interrupted())
            break;
        if (input.error) {
            Skip("'" + input.path + "'", input.path, SystemErrorText(input.error), skipped);
            continue;
        }
        ListedFile file;
        SplitPath(input.path, file.folder, file.name);
        file.subfolder = input.subfolder;
        ProbeStatus status;
        file.chapters = FillInfoCells(input.path, file.entry, &InterruptFlag(), &status).chapters;
        if (Interrupted())
            break;
        if (file.entry.unreadable)
            Skip(input.path, input.path, ProbeFailureText(status), skipped);
        else
            files.push_back(std::move(file));
    }
    return files;
}

// The main thread is the window thread: it handles the batch's messages, redraws the
// progress line and turns Ctrl+C, SIGTERM and SIGHUP into a cancel of every file.
int RunBatch(ParallelBatch& batch, MessageQueue& queue, TerminalView& view)
{
    batch.Start();
    while (!view.Closed() && !batch.LanesEnded()) {
        queue.Pump(kPumpMs);
        batch.ShowFigures();
        view.Refresh();
        if (Interrupted())
            batch.Cancel(kSignalWaitMs);
    }
    while (queue.Pump(0) > 0) {
    }
    batch.Conclude();
    view.Finish();
    if (view.Closed())
        return InterruptedStatus();
    return batch.Finished() ? kConverted : kTaskFailed;
}

size_t Jobs(const CliOptions& options)
{
    if (options.jobs)
        return static_cast<size_t>(*options.jobs);
    return FilesAtOnce(g_settings, std::thread::hardware_concurrency());
}

// Output that could not be written fails the run: whoever reads the list would miss a
// file. The MP3s themselves are complete and stay.
int WithOutputError(int status, int error)
{
    std::fprintf(stderr, "tonvera-cli: cannot write to standard output: %s\n", SystemErrorText(error).c_str());
    return status == kConverted ? kTaskFailed : status;
}

// Said once: the stream's error is cleared, so the final flush does not say it again.
int WithOutputChecked(int status, const TerminalView& view)
{
    const int error = view.OutputError();
    if (error == 0)
        return status;
    std::clearerr(stdout);
    return WithOutputError(status, error);
}

// The sources left out by --skip-existing: nothing was written, so standard output
// does not list them.
void LogExisting(const std::vector<ExistingMp3>& existing)
{
    for (const ExistingMp3& mp3 : existing) {
        std::fprintf(stderr, "tonvera-cli: %s exists already; %s is not converted again\n", mp3.destination.c_str(),
                     mp3.caption.c_str());
    }
}

int Convert(const CliOptions& options, const std::vector<ListedFile>& files, const std::vector<FileOutcome>& skipped)
{
    TerminalView::Options look;
    look.quiet = options.quiet;
    look.terminal = IsTerminal(2);
    look.columns = look.terminal ? TerminalColumns(2) : 0;
    look.separator = options.nul ? '\0' : '\n';
    auto view = std::make_shared<TerminalView>(look);
    std::vector<ExistingMp3> existing;
    std::vector<RepeatedSource> repeated;
    std::vector<CConversionTask> tasks = BuildTasks(files, g_settings, &existing, &repeated);
    if (!options.quiet) {
        LogExisting(existing);
        for (const RepeatedSource& file : repeated)
            std::fprintf(stderr, "tonvera-cli: %s\n", RepeatedSourceText(file).c_str());
    }
    if (tasks.empty() && existing.empty()) {
        std::fprintf(stderr, "tonvera-cli: no readable file to convert\n");
        return kUsage;
    }
    const bool nothingToDo = tasks.empty();
    ParallelBatch* handler = nullptr;
    auto queue = std::make_shared<MessageQueue>([&handler](Message& msg) {
        if (handler)
            handler->HandleMessage(msg);
    });
    ParallelBatch batch(std::move(tasks), Jobs(options), view, queue);
    batch.GoOnAfterFailure(g_settings.WhenFileFails == kGoOnWithNext);
    for (const FileOutcome& outcome : skipped)
        batch.AddSkipped(outcome);
    handler = &batch;
    // Sources whose MP3 exists are done: only the rest can fail the run.
    int status = nothingToDo ? kConverted : WithOutputChecked(RunBatch(batch, *queue, *view), *view);
    if (status == kConverted && !skipped.empty())
        status = kTaskFailed;
    std::fflush(stdout);
    std::fflush(stderr);
    // A thread abandoned after its bound may still run: leave without running the
    // destructors of what it uses.
    if (!batch.ThreadsEnded())
        std::_Exit(status);
    return status;
}

int Run(const CliOptions& options)
{
    InitSettings();
    ApplyCliOptions(options, g_settings);
    if (options.save && !SaveSettings()) {
        std::fprintf(stderr, "tonvera-cli: the settings could not be saved to %s\n", Locations().configIni.c_str());
        return kTaskFailed;
    }
    if (options.inputs.empty())
        return options.save ? kConverted : UsageError("no FILE or FOLDER given");

    std::vector<FileOutcome> skipped;
    const std::vector<ListedFile> files = ProbeFiles(CollectInputFiles(options.inputs, &InterruptFlag()), skipped);
    if (Interrupted())
        return InterruptedStatus();
    if (files.empty()) {
        std::fprintf(stderr, "tonvera-cli: no readable file to convert\n");
        return kUsage;
    }
    return Convert(options, files, skipped);
}

int Main(int argc, char** argv)
{
    CliOptions options;
    std::string error;
    if (!ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
        return UsageError(error);
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return kConverted;
    }
    if (options.version) {
        std::fputs("tonvera-cli" TONVERA_VERSION_TEXT, stdout);
        return kConverted;
    }
    InstallConsoleSignals();
    ConsoleBoxes boxes;
    SetMessageBoxes(&boxes);
    const int status = Run(options);
    SetMessageBoxes(nullptr);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything opens a file, so that no MP3 can take the place of a closed stream.
    OpenStandardDescriptors();
    try {
        const int status = Main(argc, argv);
        errno = 0;
        const bool flushed = std::fflush(stdout) == 0;
        if (flushed && !std::ferror(stdout))
            return status;
        return WithOutputError(status, !flushed && errno != 0 ? errno : EIO);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tonvera-cli: %s\n", e.what());
    } catch (...) {
        std::fputs("tonvera-cli: unexpected failure\n", stderr);
    }
    return kTaskFailed;
}
