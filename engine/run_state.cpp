/*
 * Wraps log lines and progress figures in messages for the window's target; without a target, both
 * calls do nothing.
 */
#include "engine/run_state.h"

#include "engine/messages.h"

void RunState::PostLog(const std::string& text, int level)
{
    if (m_target)
        m_target->Post(Message{WM_CONV_LOG, std::string(text), level});
}

void RunState::ReportProgress(float filePercent, float overallPercent, bool final)
{
    if (!m_target)
        return;
    Message msg{WM_CONV_PROGRESS, filePercent, overallPercent};
    // Either branch moves msg away, so nothing after it may read it.
    if (final)
        m_target->Send(std::move(msg), m_running);
    else
        m_target->Post(std::move(msg));
}
