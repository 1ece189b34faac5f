// tonvera-cli: converts MP4 files to MP3 on the same batch controller as the desktop
// program, with the terminal as its window.
#include "batch/batch_builder.h"
#include "batch/conv_prog.h"
#include "cli/cli_options.h"
#include "cli/console_boxes.h"
#include "cli/input_files.h"
#include "cli/terminal_view.h"
#include "library/info_cells.h"
#include "platform/console.h"
#include "platform/message_queue.h"
#include "tonvera_version.h"

#include <cstdio>
#include <cstdlib>

namespace {

enum ExitStatus : int { kConverted = 0, kTaskFailed = 1, kUsage = 2, kInterrupted = 130 };

int UsageError(const std::string& reason)
{
    std::fprintf(stderr, "tonvera-cli: %s\nTry 'tonvera-cli --help' for more information.\n", reason.c_str());
    return kUsage;
}

// Probes every file as the file list does; unreadable ones are named and left out.
std::vector<ListedFile> ProbeFiles(const std::vector<std::string>& paths)
{
    std::vector<ListedFile> files;
    for (const std::string& path : paths) {
        if (Interrupted())
            break;
        ListedFile file;
        SplitPath(path, file.folder, file.name);
        FillInfoCells(path, file.entry);
        if (file.entry.unreadable)
            std::fprintf(stderr, "tonvera-cli: skipped %s: not a readable MP4 file with an AAC track\n", path.c_str());
        else
            files.push_back(file);
    }
    return files;
}

// The main thread is the window thread: it handles the batch's messages, redraws the
// progress line and turns Ctrl+C into Cancel answered Yes.
int RunBatch(const std::shared_ptr<CConvProg>& prog, MessageQueue& queue, TerminalView& view)
{
    prog->StartBatch();
    while (!view.Closed() && !prog->m_batchThread->Ended()) {
        queue.Pump(100);
        view.Refresh();
        if (Interrupted())
            prog->OnCancel();
    }
    while (queue.Pump(0) > 0) {
    }
    view.Finish();
    if (view.Closed()) {
        std::fputs("tonvera-cli: cancelled\n", stderr);
        return kInterrupted;
    }
    return prog->Finished() ? kConverted : kTaskFailed;
}

int Run(const CliOptions& options)
{
    InitSettings();
    ApplyCliOptions(options, g_settings);
    if (options.save)
        SaveSettings();
    if (options.inputs.empty())
        return options.save ? kConverted : UsageError("no FILE or FOLDER given");

    const std::vector<ListedFile> files = ProbeFiles(CollectInputFiles(options.inputs));
    if (Interrupted())
        return kInterrupted;

    TerminalView::Options look;
    look.quiet = options.quiet;
    look.terminal = IsTerminal(2);
    look.columns = look.terminal ? TerminalColumns(2) : 0;
    auto view = std::make_shared<TerminalView>(look);
    std::weak_ptr<CConvProg> handler;
    auto queue = std::make_shared<MessageQueue>([&handler](Message& msg) {
        if (auto prog = handler.lock())
            prog->HandleMessage(msg);
    });
    auto prog = std::make_shared<CConvProg>(view, queue);
    handler = prog;
    if (BuildBatch(*prog, files, g_settings) == 0) {
        std::fprintf(stderr, "tonvera-cli: no readable file to convert\n");
        return kUsage;
    }
    const int status = RunBatch(prog, *queue, *view);
    std::fflush(stdout);
    std::fflush(stderr);
    // A thread abandoned after its bound may still run: leave without running the
    // destructors of what it uses.
    if (!prog->ThreadsEnded())
        std::_Exit(status);
    return status;
}

} // namespace

int main(int argc, char** argv)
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
        std::printf("tonvera-cli %s\n", TONVERA_VERSION);
        return kConverted;
    }
    InstallConsoleSignals();
    ConsoleBoxes boxes;
    SetMessageBoxes(&boxes);
    const int status = Run(options);
    SetMessageBoxes(nullptr);
    return status;
}
