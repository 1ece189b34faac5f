#pragma once
#include "batch/batch_builder.h"
#include "platform/message.h"
#include "settings/encoder_settings.h"
#include "ui/resize_dlg.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CReportCtrl;
struct LogColors;
class QLabel;
class QPushButton;

// The progress window (template 170): the figures of the current file and of the batch,
// the source and destination, the log, and Clear, Pause/Resume/"Open Dir" and
// Cancel/"Finish". The batch (CConvProg) drives it through a QtBatchView; everything
// here runs on the UI thread.
class CConvProgWindow : public CResizeDlg {
    Q_OBJECT
public:
    explicit CConvProgWindow(QWidget* parent = nullptr);
    ~CConvProgWindow() override;

    // The batch this window starts as it initialises, and the folder "Open Dir" opens.
    void SetBatch(std::shared_ptr<CConvProg> prog, const std::string& outputFolder);
    const std::shared_ptr<CConvProg>& Batch() const { return m_prog; }

    // What the batch shows, carried here by the view.
    void SetControlText(int id, const QString& text);
    void SetProgressBar(int id, int position);
    void AddLogLine(const QString& text, int level);
    void SetCaption(const QString& text);
    void SetButtonText(int id, const QString& text);
    void EnableButton(int id, bool enabled);
    void StartTimer(int id, uint32_t periodMs);
    void EndDialog(int result);
    void HandleMessage(Message& msg);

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
    void FitLabelsToText();
    void SeparateLabels(QList<QLabel*> labels);
    void AnchorControls();
    void NameControls();
    void ConnectButtons();
    void ColourRow(int row, const LogColors& colors);
    void ColourAllRows();
    void FitDescriptionColumn();
    void OnPauseButton();
    void OnClearButton();
    void OnLogTimer();
    void OnAbortTimer();
    void OpenOutputFolder();
    QPushButton* Button(int id) const;

    std::shared_ptr<CConvProg> m_prog;
    std::string m_outputFolder;
    CReportCtrl* m_log = nullptr;
    std::vector<PendingLine> m_pendingLines;
    bool m_flushQueued = false;
    // The level of every row, in row order; each row's item data points at its entry.
    std::deque<int> m_levels;
    int m_pendingWidth = 0; // the widest description added since the column was fitted
    QTimer m_logTimer;
    QTimer m_abortTimer;
    bool m_aborting = false;
};

// Builds the batch from the listed files and runs it in the modal progress window;
// returns when the window closes (0 when no file could be converted, so no window opened).
int RunConversion(QWidget* parent, const std::vector<ListedFile>& files, const EncoderSettings& settings);
