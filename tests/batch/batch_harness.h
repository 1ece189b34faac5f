/*
 * Takes the place of the batch window in tests. CConvProg writes to the view, which stores
 * everything under a mutex, while posted messages wait in the queue until the test thread pumps
 * and HandleMessage runs there. Without pumping no queued message is handled, so a stage waiting
 * for its message to be handled can be held up on purpose. Tests start the batch, pump until a
 * condition holds, and then read the recorder.
 */
#pragma once
// A recording view, a scripted message box and a pump for running real batches in tests.
#include "batch/batch_view.h"
#include "batch/conv_prog.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/ticks.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Maps keep the last value per control, vectors keep the whole history in order. The methods take
// the mutex, but reading a public field directly does not, so that suits moments when no thread is
// writing it.
class RecorderView final : public BatchView {
public:
    struct LogLine {
        std::string text;
        int level;
        std::chrono::system_clock::time_point when; // when the line happened
    };

    void SetControlText(int id, const std::string& text) override { Lock l(m); texts[id] = text; }
    void SetProgressBar(int id, int position) override { Lock l(m); bars[id] = position; }
    // Stamps the line on arrival, whereas AddLogLineAt keeps the time the caller gives.
    void AddLogLine(const std::string& text, int level) override
    {
        Lock l(m);
        log.push_back({text, level, std::chrono::system_clock::now()});
    }
    void AddLogLineAt(const std::string& text, int level, std::chrono::system_clock::time_point when) override
    {
        Lock l(m);
        log.push_back({text, level, when});
    }
    void SetCaption(const std::string& text) override { Lock l(m); captions.push_back(text); }
    void SetButtonText(int id, const std::string& text) override { Lock l(m); buttons[id] = text; }
    // The parameter hides the map of the same name, hence this->.
    void EnableButton(int id, bool enabled) override { Lock l(m); this->enabled[id] = enabled; }
    void StartTimer(int id, uint32_t periodMs) override { Lock l(m); timers[id] = periodMs; }
    void EndDialog(int result) override { Lock l(m); endResult = result; }
    void FileConverted(const std::string& destination) override { Lock l(m); converted.push_back(destination); }
    void FileEnded(const FileOutcome& outcome) override { Lock l(m); outcomes.push_back(outcome); }
    void ShowLane(size_t lane, const LaneFigures& figures) override
    {
        Lock l(m);
        // Figures of an idle lane are not recorded. The sets drop repeats, so a lane refreshed
        // many times with one file still counts it once.
        if (figures.busy) {
            laneSources[lane].insert(figures.source);
            laneCaptions.insert(figures.caption);
        }
    }

    // Counts the log lines that start with prefix. rfind with position 0 can match only at the
    // start, and each true adds 1.
    size_t Count(const std::string& prefix) const
    {
        Lock l(m);
        size_t n = 0;
        for (const LogLine& line : log)
            n += line.text.rfind(prefix, 0) == 0;
        return n;
    }
    // Gives an empty string for a control never written, which looks the same as one set to empty
    // text.
    std::string Text(int id) const
    {
        Lock l(m);
        auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }

    using Lock = std::lock_guard<std::mutex>;
    // Mutable so that the const readers can lock it.
    mutable std::mutex m;
    std::map<int, std::string> texts;
    std::map<int, int> bars;
    std::vector<LogLine> log;
    std::vector<std::string> captions;
    std::map<int, std::string> buttons;
    std::map<int, bool> enabled;
    std::map<int, uint32_t> timers;
    std::vector<std::string> converted;
    std::vector<FileOutcome> outcomes;
    std::map<size_t, std::set<std::string>> laneSources; // every file each lane was seen with
    std::set<std::string> laneCaptions;                   // every caption any lane showed
    int endResult = -1;
};

// Answers every question with a fixed answer and remembers what was asked.
class ScriptedBoxes final : public MessageBoxes {
public:
    // Registers itself for the whole program, and the destructor clears the registration instead
    // of restoring an earlier one. Two of these must therefore not overlap.
    explicit ScriptedBoxes(int answer) : m_answer(answer) { SetMessageBoxes(this); }
    ~ScriptedBoxes() override { SetMessageBoxes(nullptr); }
    int Show(const std::string& text, const std::string&, unsigned flags) override
    {
        std::lock_guard l(m_mutex);
        asked.push_back(text);
        this->flags.push_back(flags);
        return m_answer;
    }
    std::vector<std::string> asked;
    std::vector<unsigned> flags;

private:
    std::mutex m_mutex;
    int m_answer;
};

// A batch on a recorder, delivering its messages through a queue this thread pumps.
struct BatchRun {
    std::shared_ptr<RecorderView> view = std::make_shared<RecorderView>();
    std::shared_ptr<MessageQueue> queue;
    std::shared_ptr<CConvProg> prog;

    BatchRun()
    {
        // The lambda looks prog up when a message is handled, which is why the queue can be made
        // before it. Nothing may be pumped until prog is set, and a BatchRun must stay where it
        // was built because the lambda holds its address.
        queue = std::make_shared<MessageQueue>([this](Message& msg) { prog->HandleMessage(msg); });
        prog = std::make_shared<CConvProg>(view, queue);
    }

    // Pumps until ready() holds; false when it did not within boundMs.
    template <typename Ready>
    bool PumpUntil(Ready ready, uint32_t boundMs = 60000)
    {
        // The unsigned difference stays right even when the tick count wraps around to zero.
        const uint32_t start = GetTickCount();
        // The condition is tested before the first pump, so nothing is handled when it already
        // holds.
        while (!ready()) {
            if (GetTickCount() - start > boundMs)
                return false;
            queue->Pump(10);
        }
        return true;
    }

    // Pumps until the worker has ended and every message it left is handled.
    bool PumpToEnd(uint32_t boundMs = 60000)
    {
        // StartBatch must have been called, since m_batchThread is used unchecked. This waits for
        // the batch worker only; after a cancel or an abandoned stage, tests also wait for
        // ThreadsEnded.
        const bool ended = PumpUntil([this] { return prog->m_batchThread->Ended(); }, boundMs);
        while (queue->Pump(0) > 0) {
        }
        return ended;
    }
};
