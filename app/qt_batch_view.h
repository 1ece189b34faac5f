#pragma once
#include "batch/batch_view.h"
#include "platform/message.h"

#include <QPointer>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class CConvProgWindow;

// The progress window as the batch sees it: its view and its message target. The batch
// holds this object, and it points at the window only weakly, so a worker that outlives
// the window never touches a freed widget: what arrives after the window is gone is
// dropped. A call from a worker is queued and never waits; calls and messages keep their
// order, and the window thread takes everything queued in one go, so a flood of log
// lines costs one wake-up per batch of lines, not one per line.
class QtBatchView final : public BatchView, public MessageTarget, public std::enable_shared_from_this<QtBatchView> {
public:
    // On the window's thread.
    explicit QtBatchView(CConvProgWindow* window);

    void SetControlText(int id, const std::string& text) override;
    void SetProgressBar(int id, int position) override;
    void AddLogLine(const std::string& text, int level) override;
    void AddLogLineAt(const std::string& text, int level, std::chrono::system_clock::time_point when) override;
    void SetCaption(const std::string& text) override;
    void SetButtonText(int id, const std::string& text) override;
    void EnableButton(int id, bool enabled) override;
    void StartTimer(int id, uint32_t periodMs) override;
    void EndDialog(int result) override;
    void FileEnded(const FileOutcome& outcome) override;
    void ShowLane(size_t lane, const LaneFigures& figures) override;
    void BatchEnded(const std::string& title, const std::string& text) override;

    bool Post(Message msg) override;
    // Queued like Post: the queue keeps the order that waiting would give, and the
    // caller is never held up by the window (so a cancel never waits on it).
    bool Send(Message msg, const std::atomic<bool>& keepWaiting) override;

private:
    using Call = std::function<void(CConvProgWindow&)>;

    // At once on the window thread, queued from any other thread.
    void Deliver(Call call);
    bool Enqueue(Call call);
    // Window thread: runs every queued call while the window exists.
    void Drain();

    // Written once, on the window thread; only read afterwards, and dereferenced on the
    // window thread alone, where the window is deleted.
    const QPointer<CConvProgWindow> m_window;
    std::mutex m_mutex;
    std::deque<Call> m_queue;
    bool m_wakePosted = false;
};
