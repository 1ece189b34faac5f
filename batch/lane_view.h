#pragma once
#include "batch/batch_view.h"

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What one lane of a parallel batch shows on the batch's view. A lane alone passes
// everything on but the buttons, the timer and the closing of the view, which the batch
// looks after. Beside other lanes it holds its log lines until its task ended and then
// adds them together, each with the time it happened, so the log of each file stays in
// one piece, and leaves its figures and caption out: the batch shows the sums of all
// lanes. The source and destination shown are those of the file started last. Converted
// MP3s are passed on as they are completed, from the lane's worker, and each file's
// outcome as its task ends.
class LaneView final : public BatchView {
public:
    LaneView(std::shared_ptr<BatchView> view, bool alone);

    void SetControlText(int id, const std::string& text) override;
    void SetProgressBar(int id, int position) override;
    void AddLogLine(const std::string& text, int level) override;
    void SetCaption(const std::string& text) override;
    void SetButtonText(int id, const std::string& text) override;
    void EnableButton(int id, bool enabled) override;
    void StartTimer(int id, uint32_t periodMs) override;
    void EndDialog(int result) override;
    void TaskEnded() override;
    void FileConverted(const std::string& destination) override;
    void FileEnded(const FileOutcome& outcome) override;

private:
    const std::shared_ptr<BatchView> m_view;
    const bool m_alone;
    struct HeldLine {
        std::string text;
        int level;
        std::chrono::system_clock::time_point when;
    };
    std::vector<HeldLine> m_held;
};
