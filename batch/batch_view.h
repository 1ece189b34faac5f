#pragma once
#include "batch/file_outcome.h"

#include <chrono>
#include <cstdint>
#include <string>

// One file in progress beside others: its source, how far it is and how fast it goes.
struct LaneFigures {
    bool busy = false; // false: the lane has no file now, and the rest is empty
    std::string source;
    // The source's file name, with the chapter for one chapter of a book (SourceCaption).
    std::string caption;
    float percent = 0.0f;
    float speed = 0.0f; // seconds of sound per second
};

// What the batch shows: the progress window, the terminal of tonvera-cli, or a test
// recorder. Every call comes from the window thread except SetCaption, SetControlText
// for the source and destination labels, StartTimer and FileConverted, which the batch
// worker makes; a view carries those to its own thread without waiting for it, or locks.
class BatchView {
public:
    virtual ~BatchView() = default;

    virtual void SetControlText(int id, const std::string& text) = 0;
    virtual void SetProgressBar(int id, int position) = 0;
    virtual void AddLogLine(const std::string& text, int level) = 0;
    // A line that happened at `when` and is shown only now (a file's lines beside other
    // files are held until it ends). A view that shows no time adds it as any other.
    virtual void AddLogLineAt(const std::string& text, int level, std::chrono::system_clock::time_point when)
    {
        (void)when;
        AddLogLine(text, level);
    }
    virtual void SetCaption(const std::string& text) = 0;
    virtual void SetButtonText(int id, const std::string& text) = 0;
    virtual void EnableButton(int id, bool enabled) = 0;
    virtual void StartTimer(int id, uint32_t periodMs) = 0;
    // Closes the window; the modal loop returns result.
    virtual void EndDialog(int result) = 0;

    // Window thread: every log line of the task that just ended has been added.
    virtual void TaskEnded() {}

    // A task ended with "Converting status: OK."; its MP3 is complete at destination.
    virtual void FileConverted(const std::string& destination) { (void)destination; }

    // Window thread: what became of a file, once it is known (as its task ends, or when
    // the batch ends for a file that got no task or was never started).
    virtual void FileEnded(const FileOutcome& outcome) { (void)outcome; }

    // Window thread: the batch is over, run to its end or stopped by a failure (not
    // cancelled); title and text say so in a few words ("Finished Converting", "4 of 5
    // files converted").
    virtual void BatchEnded(const std::string& title, const std::string& text)
    {
        (void)title;
        (void)text;
    }

    // Window thread, with several files at once: the figures of one lane, about every
    // time the batch's figures are shown.
    virtual void ShowLane(size_t lane, const LaneFigures& figures)
    {
        (void)lane;
        (void)figures;
    }
};
