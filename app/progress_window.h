#pragma once
#include "batch/batch_builder.h"
#include "batch/file_outcome.h"
#include "batch/parallel_batch.h"
#include "platform/message.h"
#include "settings/encoder_settings.h"
#include "ui/resize_dlg.h"

#include <QList>
#include <QString>
#include <QTime>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CReportCtrl;
class LaneRows;
struct LogColors;
class QLabel;
class QPushButton;

// The progress window (template 170): the figures of the current file and of the batch,
// the source and destination, the log, and Clear, Pause/Resume/"Open Dir" and
// Cancel/"Finish". The batch (a ParallelBatch of one lane or more) drives it through a
// QtBatchView; everything here runs on the UI thread. With more than one file at once,
// the "Current Progress" group holds one row per file in progress instead of the one
// file's figures, and grows to hold them.
class CConvProgWindow : public CResizeDlg {
    Q_OBJECT
public:
    explicit CConvProgWindow(QWidget* parent = nullptr);
    ~CConvProgWindow() override;

    // The batch this window starts as it initialises, and the folder "Open Dir" opens.
    void SetBatch(std::shared_ptr<ParallelBatch> batch, const std::string& outputFolder);
    const std::shared_ptr<ParallelBatch>& Batch() const { return m_batch; }
    // Called with each file's outcome as it is known.
    void SetFileEndedHandler(std::function<void(const FileOutcome&)> handler) { m_fileEnded = std::move(handler); }

    // What the batch shows, carried here by the view.
    void SetControlText(int id, const QString& text);
    void SetProgressBar(int id, int position);
    void AddLogLine(const QString& text, int level);
    // A line that happened at `time` of the day, shown now.
    void AddLogLine(const QString& text, int level, const QTime& time);
    void SetCaption(const QString& text);
    void SetButtonText(int id, const QString& text);
    void EnableButton(int id, bool enabled);
    void StartTimer(int id, uint32_t periodMs);
    void EndDialog(int result);
    void HandleMessage(Message& msg);
    void FileEnded(const FileOutcome& outcome);
    void ShowLane(size_t lane, const LaneFigures& figures);
    // The rows of the files in progress; null with one file at a time.
    LaneRows* Lanes() const { return m_lanes; }

    // Puts the lines added since the last call into the log now (they are otherwise
    // appended together once the window thread is idle).
    void FlushLog();
    CReportCtrl* LogList() const { return m_log; }
    // True from a confirmed Cancel until the window closes.
    bool Aborting() const { return m_aborting; }

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    QWidget* CreateControl(const DialogControl& control) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PendingLine {
        QString number;
        QString time;
        QString text;
        int level;
    };

    void SetUpList();
    void MakeLaneRows(size_t lanes);
    void GrowBelow(int top, int height);
    void StartBatch();
    void OnFiguresTimer();
    void FitLabelsToText();
    void SeparateLabels(QList<QLabel*> labels);
    void AnchorControls();
    void NameControls();
    void ConnectButtons();
    void ColourRow(int row, const LogColors& colors);
    void ColourAllRows();
    void FitDescriptionColumn();
    void ShowPath(QLabel* label);
    void OnPauseButton();
    void OnClearButton();
    void OnLogTimer();
    void OnAbortTimer();
    void OpenOutputFolder();
    QPushButton* Button(int id) const;

    std::shared_ptr<ParallelBatch> m_batch;
    std::function<void(const FileOutcome&)> m_fileEnded;
    std::string m_outputFolder;
    LaneRows* m_lanes = nullptr;
    // The client height the window needs to show every lane row with the log.
    int m_neededHeight = 0;
    CReportCtrl* m_log = nullptr;
    std::vector<PendingLine> m_pendingLines;
    bool m_flushQueued = false;
    // The level of every row, in row order; each row's item data points at its entry.
    std::deque<int> m_levels;
    int m_pendingWidth = 0; // the widest description added since the column was fitted
    QTimer m_logTimer;
    QTimer m_abortTimer;
    // Shows the figures of several files at once, and sees the lanes end.
    QTimer m_figuresTimer;
    bool m_concludeQueued = false;
    bool m_aborting = false;
};

// Builds the batch from the listed files and runs it in the modal progress window, with
// the settings' number of files at once and choice when a file fails; returns when the
// window closes (0 when no file could be converted, so no window opened). fileEnded hears
// of each file's outcome, the unreadable ones' among them.
int RunConversion(QWidget* parent, const std::vector<ListedFile>& files, const EncoderSettings& settings,
                  const std::function<void(const FileOutcome&)>& fileEnded = {});
