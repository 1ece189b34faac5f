#pragma once
#include <cstdint>
#include <string>

// What the batch shows: the progress window, the terminal of tonvera-cli, or a test
// recorder. Every call comes from the window thread except SetCaption, SetControlText
// for the source and destination labels, StartTimer and FileConverted, which the batch
// worker makes; a view carries those to its own thread and waits, or locks.
class BatchView {
public:
    virtual ~BatchView() = default;

    virtual void SetControlText(int id, const std::string& text) = 0;
    virtual void SetProgressBar(int id, int position) = 0;
    virtual void AddLogLine(const std::string& text, int level) = 0;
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
};
