#pragma once
#include "batch/batch_view.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

// The batch on a terminal: log lines on standard error (coloured by level on a
// terminal), a live progress line redrawn in place on a terminal only, and on standard
// output nothing but the path of each MP3 converted completely.
class TerminalView final : public BatchView {
public:
    struct Options {
        bool quiet = false;    // errors only, no progress line
        bool terminal = false; // standard error is a terminal
        int columns = 0;       // its width, 0 when unknown
        char separator = '\n'; // after each path on standard output ('\0' with -0)
    };
    explicit TerminalView(Options options, FILE* log = stderr, FILE* out = stdout);

    void SetControlText(int id, const std::string& text) override;
    void SetProgressBar(int id, int position) override;
    void AddLogLine(const std::string& text, int level) override;
    void AddLogLineAt(const std::string& text, int level, std::chrono::system_clock::time_point when) override;
    void SetCaption(const std::string& text) override;
    void SetButtonText(int id, const std::string& text) override;
    void EnableButton(int id, bool enabled) override;
    void StartTimer(int id, uint32_t periodMs) override;
    void EndDialog(int result) override;
    void FileConverted(const std::string& destination) override;
    void ShowLane(size_t lane, const LaneFigures& figures) override;

    // Redraws the progress line when a figure changed since the last call.
    void Refresh();
    // Takes the progress line off the screen for good.
    void Finish();
    bool Closed() const;
    // The errno value of the first failed write to standard output; 0 while none failed.
    int OutputError() const;

private:
    std::string ProgressLine() const;
    void ClearLine();
    void DrawLine();

    const Options m_options;
    FILE* const m_log;
    FILE* const m_out;
    mutable std::mutex m_mutex;
    std::map<int, std::string> m_texts;
    // What each lane converts now, by lane; empty for an idle lane.
    std::map<size_t, std::string> m_laneCaptions;
    std::string m_caption;
    bool m_dirty = false;
    bool m_lineShown = false;
    bool m_finished = false;
    bool m_closed = false;
    int m_outputError = 0;
};
