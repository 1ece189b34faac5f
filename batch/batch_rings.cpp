#include "batch/batch_rings.h"

#include "engine/conversion_task.h"

#include <atomic>

namespace {
// Program-wide: a cancelled batch may leave a thread behind for the next batch too.
std::atomic<bool> g_ringsAbandoned{false};
}

void AbandonRings()
{
    g_ringsAbandoned.store(true, std::memory_order_release);
}

void PrepareRings()
{
    const bool abandoned = g_ringsAbandoned.exchange(false, std::memory_order_acq_rel);
    for (std::shared_ptr<SampleRing>* ring : {&g_decodeRing, &g_encodeRing}) {
        if (*ring && !abandoned)
            (*ring)->Reset();
        else
            *ring = std::make_shared<SampleRing>(kRingCapacity);
    }
}
