/*
 * Shows a modeless progress window for a load that runs longer than the delay. Begin stores the
 * two callbacks and starts a single-shot timer; ShowNow then puts the window on screen and starts
 * the repeating caption timer, which polls the callback for the path. End stops both timers and
 * drops the callbacks, so nothing they captured is kept here after the load.
 */
#include "app/busy_dialog.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

CBusyDialog::CBusyDialog(QWidget* owner) : CDialog(kTemplateId, owner)
{
    setModal(false);
    setAccessibleName(QStringLiteral("Loading files"));
    m_delay = new QTimer(this);
    m_delay->setSingleShot(true);
    m_delay->setInterval(kShowDelayMs);
    connect(m_delay, &QTimer::timeout, this, &CBusyDialog::ShowNow);
    m_captionTimer = new QTimer(this);
    m_captionTimer->setInterval(kCaptionIntervalMs);
    connect(m_captionTimer, &QTimer::timeout, this, &CBusyDialog::UpdateCaption);
}

bool CBusyDialog::OnInitDialog()
{
    if (auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(kProgressId))) {
        // An empty range makes the bar a marquee that runs by itself.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setAccessibleName(QStringLiteral("Loading progress"));
    }
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(kCancelId))) {
        cancel->setAccessibleName(QStringLiteral("Cancel"));
        connect(cancel, &QPushButton::clicked, this, &CBusyDialog::OnCancel);
    }
    return true;
}

void CBusyDialog::Begin(std::function<QString()> currentPath, std::function<void()> cancel)
{
    m_currentPath = std::move(currentPath);
    m_cancel = std::move(cancel);
    m_armed = true;
    Create();
    // Clears the caption and the disabled Cancel button that an earlier load may have left, since
    // the same window serves each Begin.
    setWindowTitle(QString());
    if (auto* button = GetDlgItem(kCancelId))
        button->setEnabled(true);
    m_delay->start();
}

void CBusyDialog::End()
{
    m_armed = false;
    m_delay->stop();
    m_captionTimer->stop();
    m_currentPath = nullptr;
    m_cancel = nullptr;
    hide();
}

void CBusyDialog::ShowNow()
{
    // End stops the timer too; this check keeps the window hidden for a load that has already
    // ended.
    if (!m_armed)
        return;
    if (QWidget* owner = parentWidget()) {
        QRect frame = geometry();
        frame.moveCenter(owner->geometry().center());
        setGeometry(frame);
    }
    UpdateCaption();
    m_captionTimer->start();
    show();
}

void CBusyDialog::UpdateCaption()
{
    if (!m_currentPath)
        return;
    // An empty path leaves the last caption in place.
    const QString path = m_currentPath();
    if (!path.isEmpty())
        setWindowTitle(QStringLiteral("Reading  ") + path);
}

// Cancel, Escape and the close box: ask the load to stop. The window stays on screen
// until the load has ended, so the user sees that it is still finishing.
void CBusyDialog::OnCancel()
{
    if (!m_armed) {
        hide();
        return;
    }
    // A second click would ask again, so the button stays disabled until the next Begin.
    if (auto* button = GetDlgItem(kCancelId))
        button->setEnabled(false);
    if (m_cancel)
        m_cancel();
}
