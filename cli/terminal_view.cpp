/*
 * Keeps the batch's latest texts and lane captions under one mutex and composes them into a single
 * progress line on the log stream. Setters only store a value and mark the line dirty; Refresh
 * does the redrawing. Log lines and finished paths take the progress line away, write, and draw it
 * again, since both streams may reach the same screen. ProgressLine, ClearLine and DrawLine take
 * no lock themselves: the mutex is not recursive, so they must be called with it held.
 */
#include "cli/terminal_view.h"

#include <cerrno>

#include "batch/progress_controls.h"
#include "engine/messages.h"

#include <ctime>

namespace {

// The log's colours: information blue, warnings dark red, errors red.
const char* LevelColour(int level)
{
    switch (level) {
    case LogInfo: return "\x1b[34m";
    case LogWarning: return "\x1b[31m";
    case LogError: return "\x1b[1;91m";
    default: return "";
    }
}

std::string TimeOfDay(std::chrono::system_clock::time_point when)
{
    // Called under the view's lock, and nothing else in the program asks for local time.
    const std::time_t time = std::chrono::system_clock::to_time_t(when);
    // The dashes remain when localtime returns null.
    char text[16] = "--:--:--";
    if (const std::tm* local = std::localtime(&time))
        std::strftime(text, sizeof text, "%H:%M:%S", local);
    return text;
}

// Only leading spaces go; a text of nothing but spaces becomes empty.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

} // namespace

TerminalView::TerminalView(Options options, FILE* log, FILE* out)
    : m_options(options), m_log(log), m_out(out)
{
}

void TerminalView::SetControlText(int id, const std::string& text)
{
    std::lock_guard lock(m_mutex);
    m_texts[id] = text;
    m_dirty = true;
}

void TerminalView::SetProgressBar(int, int)
{
    // The percentages beside the bars say the same.
}

void TerminalView::AddLogLine(const std::string& text, int level)
{
    AddLogLineAt(text, level, std::chrono::system_clock::now());
}

void TerminalView::AddLogLineAt(const std::string& text, int level, std::chrono::system_clock::time_point when)
{
    std::lock_guard lock(m_mutex);
    if (m_options.quiet && level != LogError)
        return;
    ClearLine();
    // Escape codes are written only to a terminal, so a redirected log stays plain text.
    if (m_options.terminal)
        std::fprintf(m_log, "%s %s%s\x1b[0m\n", TimeOfDay(when).c_str(), LevelColour(level), text.c_str());
    else
        std::fprintf(m_log, "%s %s\n", TimeOfDay(when).c_str(), text.c_str());
    DrawLine();
    std::fflush(m_log);
}

void TerminalView::SetCaption(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    m_caption = text;
    m_dirty = true;
}

void TerminalView::SetButtonText(int, const std::string&)
{
}

void TerminalView::EnableButton(int, bool)
{
}

void TerminalView::StartTimer(int, uint32_t)
{
}

void TerminalView::EndDialog(int)
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
}

void TerminalView::FileConverted(const std::string& destination)
{
    std::lock_guard lock(m_mutex);
    // Standard output may be the same terminal: the progress line steps aside.
    ClearLine();
    // The erase sequence has to leave the log's buffer before the path goes out on the other
    // stream, or the path could land behind the old progress line.
    std::fflush(m_log);
    // Cleared so that a stale value is not taken for the reason of this write's failure; EIO
    // stands in when the failed call sets none.
    errno = 0;
    // Flushing after each path brings a write error to light here instead of leaving it in the
    // buffer.
    const bool written = std::fputs(destination.c_str(), m_out) >= 0 && std::fputc(m_options.separator, m_out) != EOF &&
                         std::fflush(m_out) == 0;
    if (!written && m_outputError == 0)
        m_outputError = errno != 0 ? errno : EIO;
    DrawLine();
    std::fflush(m_log);
}

void TerminalView::ShowLane(size_t lane, const LaneFigures& figures)
{
    std::lock_guard lock(m_mutex);
    const std::string caption = figures.busy ? figures.caption : std::string();
    // A lane seen for the first time gets an empty entry, so an idle one compares equal and causes
    // no redraw.
    std::string& shown = m_laneCaptions[lane];
    if (shown == caption)
        return;
    shown = caption;
    m_dirty = true;
}

int TerminalView::OutputError() const
{
    std::lock_guard lock(m_mutex);
    return m_outputError;
}

void TerminalView::Refresh()
{
    std::lock_guard lock(m_mutex);
    // DrawLine resets the flag only when it really draws, so a change made while the line is held
    // back stays pending.
    if (!m_dirty)
        return;
    ClearLine();
    DrawLine();
    std::fflush(m_log);
}

void TerminalView::Finish()
{
    std::lock_guard lock(m_mutex);
    ClearLine();
    // From here on DrawLine does nothing, so a late log line cannot bring the progress line back.
    m_finished = true;
    std::fflush(m_log);
}

bool TerminalView::Closed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

// Busy lanes follow the caption in lane order: "a.mp4" in lane 0 and "b.mp4" in lane 2 add ":
// a.mp4; b.mp4". With 80 columns, a line of 80 bytes or more is cut to 79.
std::string TerminalView::ProgressLine() const
{
    // A control that has not been set yet shows the given placeholder.
    auto text = [this](int id, const char* empty) {
        auto it = m_texts.find(id);
        return it == m_texts.end() ? std::string(empty) : Trimmed(it->second);
    };
    // Files converted at once have no one file's figure; the line names them instead.
    const bool oneFile = m_texts.count(IDC_FILE_PERCENT) != 0;
    std::string inProgress;
    for (const auto& [lane, caption] : m_laneCaptions) {
        if (!caption.empty())
            inProgress += (inProgress.empty() ? ": " : "; ") + caption;
    }
    std::string line = m_caption + inProgress +
                       (oneFile ? " | file " + text(IDC_FILE_PERCENT, "") : std::string()) + " | total " +
                       text(IDC_OVERALL_PERCENT, "0.00%") + " | speed " + text(IDC_OVERALL_SPEED, "0.00x") +
                       " | elapsed " + text(IDC_OVERALL_ELAPSED, "00:00:00") + " | left " +
                       text(IDC_OVERALL_LEFT, "00:00:00");
    // A line wider than the terminal would wrap, and \r could not take it back.
    if (m_options.columns > 1 && line.size() >= static_cast<size_t>(m_options.columns))
        line.resize(static_cast<size_t>(m_options.columns) - 1);
    return line;
}

void TerminalView::ClearLine()
{
    // Returns to column one and erases to the end of the line. Without a line on screen nothing is
    // written, which keeps escapes out of a redirected log.
    if (m_lineShown)
        std::fputs("\r\x1b[K", m_log);
    m_lineShown = false;
}

void TerminalView::DrawLine()
{
    // No line appears before SetCaption has supplied a text.
    if (!m_options.terminal || m_options.quiet || m_finished || m_caption.empty())
        return;
    std::fputs(ProgressLine().c_str(), m_log);
    m_lineShown = true;
    m_dirty = false;
}
