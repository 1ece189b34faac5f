#include "engine/conversion_task.h"

#include "engine/messages.h"
#include "platform/regular_file.h"
#include "platform/system_error.h"

CConversionTask::CConversionTask(const CConversionTask& other) : std::enable_shared_from_this<CConversionTask>()
{
    *this = other;
}

// Copies the record only: the run state, the rings and the effect list belong to a run.
CConversionTask& CConversionTask::operator=(const CConversionTask& other)
{
    if (this == &other)
        return *this;
    m_source = other.m_source;
    m_sourceRate = other.m_sourceRate;
    m_sourceChannels = other.m_sourceChannels;
    m_destination = other.m_destination;
    m_rate = other.m_rate;
    m_channels = other.m_channels;
    m_totalSamples = other.m_totalSamples;
    m_part = other.m_part;
    m_decoding.store(other.m_decoding.load());
    m_processing.store(other.m_processing.load());
    return *this;
}

bool CConversionTask::Convert(std::shared_ptr<RunState> run, StageRings rings)
{
    m_run = std::move(run);
    m_rings = std::move(rings);
    m_decoding.store(true, std::memory_order_release);
    // Neither slot may still name a thread of the previous task.
    m_run->m_effectsThread.store(nullptr);
    m_run->m_encoderThread.store(nullptr);

    if (!CheckSource()) {
        m_run->m_running.store(false, std::memory_order_release);
        m_decoding.store(false, std::memory_order_release);
        return false;
    }
    if (!StartReading()) {
        m_decoding.store(false, std::memory_order_release);
        return false;
    }
    StartStageThread(&CConversionTask::RunEffects, m_run->m_effectsThread);
    bool result = false;
    try {
        result = DecodeSource();
    } catch (...) {
        Fail("An error occurred while decoding " + m_source);
    }
    m_decoding.store(false, std::memory_order_release);
    return result;
}

bool CConversionTask::CheckSource()
{
    // A FIFO or device under a source's name would block or never end: only a regular
    // file is opened, and the reader gets this very descriptor.
    OpenFailure failure;
    m_sourceFd = OpenRegularFile(m_source, failure);
    if (m_sourceFd < 0) {
        m_run->PostLog("File Error: " + OpenFailureText(failure), LogError);
        return false;
    }
    return true;
}

float CConversionTask::OutputSeconds(uint64_t samples) const
{
    return static_cast<float>(static_cast<double>(samples) /
                              (static_cast<double>(m_channels) * static_cast<double>(m_rate)));
}

void CConversionTask::Fail(const std::string& text)
{
    m_run->PostLog(text, LogError);
    // Marked before m_running is cleared, so a stage that sees the stop sees why.
    m_failed.store(true, std::memory_order_release);
    m_run->m_running.store(false, std::memory_order_release);
}

void CConversionTask::Fail(const std::string& text, int systemError)
{
    // Both lines go out before the stop, so the batch's verdict follows them.
    m_run->PostLog(text, LogError);
    Fail(SystemErrorText(systemError));
}

bool CConversionTask::BeginKeepingOutput()
{
    OutputFate open = OutputFate::Open;
    return m_outputFate.compare_exchange_strong(open, OutputFate::Keeping, std::memory_order_acq_rel);
}

void CConversionTask::SettleOutput(bool kept)
{
    // A task abandoned meanwhile stays abandoned: its MP3 is dropped all the same.
    OutputFate fate = m_outputFate.load(std::memory_order_acquire);
    const OutputFate settled = kept ? OutputFate::Kept : OutputFate::Dropped;
    while (fate != OutputFate::Abandoned &&
           !m_outputFate.compare_exchange_weak(fate, settled, std::memory_order_acq_rel)) {
    }
}

bool CConversionTask::AbandonOutput()
{
    OutputFate fate = OutputFate::Open;
    if (m_outputFate.compare_exchange_strong(fate, OutputFate::Abandoned, std::memory_order_acq_rel))
        return true;
    return fate == OutputFate::Dropped || fate == OutputFate::Abandoned;
}

bool CConversionTask::OutputSettled() const
{
    const OutputFate fate = m_outputFate.load(std::memory_order_acquire);
    return fate != OutputFate::Open && fate != OutputFate::Keeping;
}

bool CConversionTask::OutputKept() const
{
    return m_outputFate.load(std::memory_order_acquire) == OutputFate::Kept;
}

void CConversionTask::StartStageThread(bool (CConversionTask::*body)(), ThreadSlot& slot)
{
    // The thread holds the task, and through it everything the stage touches.
    ThreadHandle thread = Thread::Create([self = shared_from_this(), body] { (self.get()->*body)(); });
    slot.store(thread);
    thread->Resume();
}
