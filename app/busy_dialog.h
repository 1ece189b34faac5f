#pragma once
#include "ui/dialog.h"

#include <QString>
#include <functional>

class QTimer;

// The busy window of a load (template 157): a marquee bar, a caption naming the file
// being read and a Cancel button. It stays hidden for loads that end within half a
// second. Cancel, Escape and the close box all ask the load to stop; the window stays
// until the load has ended and calls End.
class CBusyDialog : public CDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 157;
    static constexpr int kCancelId = 3;
    static constexpr int kProgressId = 1054;
    static constexpr int kShowDelayMs = 500;
    static constexpr int kCaptionIntervalMs = 250;

    explicit CBusyDialog(QWidget* owner);

    // Arms the window for a load: shows it after the delay, centred over its owner,
    // and from then on sets its caption from currentPath at a bounded rate. cancel runs
    // (on this thread) when the user asks the load to stop.
    void Begin(std::function<QString()> currentPath, std::function<void()> cancel);
    // Disarms and hides the window. Safe to call when no load is armed.
    void End();
    bool IsArmed() const { return m_armed; }

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    void ShowNow();
    void UpdateCaption();

    QTimer* m_delay = nullptr;
    QTimer* m_captionTimer = nullptr;
    std::function<QString()> m_currentPath;
    std::function<void()> m_cancel;
    bool m_armed = false;
};
