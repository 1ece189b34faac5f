#include "engine/part_lead_in.h"

#include <numeric>

namespace {

// A tenth of a second: well past what the band filters and the frequency conversion take
// to settle.
constexpr uint64_t kLeadInsPerSecond = 10;

} // namespace

LeadIn PartLeadIn(uint64_t first, uint32_t sourceRate, uint32_t outputRate)
{
    if (sourceRate == 0 || outputRate == 0)
        return {};
    // The shortest run of source frames that gives whole output frames.
    const uint64_t step = sourceRate / std::gcd(sourceRate, outputRate);
    const uint64_t wanted = (sourceRate / kLeadInsPerSecond + step - 1) / step * step;
    const uint64_t frames = wanted <= first ? wanted : first / step * step;
    return {frames, frames * outputRate / sourceRate};
}
