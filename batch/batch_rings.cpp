/*
 * Keeps two sample rings for reuse between tasks, and replaces them once Abandon has flagged that
 * an old thread may still hold them.
 */
#include "batch/batch_rings.h"

void BatchRings::Abandon()
{
    m_abandoned.store(true, std::memory_order_release);
}

StageRings BatchRings::Prepare()
{
    const bool abandoned = m_abandoned.exchange(false, std::memory_order_acq_rel);
    for (std::shared_ptr<SampleRing>* ring : {&m_rings.decode, &m_rings.encode}) {
        if (*ring && !abandoned)
            (*ring)->Reset();
        else
            *ring = std::make_shared<SampleRing>(kRingCapacity);
    }
    return m_rings;
}
