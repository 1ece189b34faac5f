// The whole media probe on arbitrary bytes held in memory: the MP4 reader, the track
// choice and FAAD2's parse of the decoder configuration, as the file list runs them.
#include "library/media_probe.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FileEntry entry;
    ProbeStatus status;
    ProbeMediaBytes({data, size}, entry, &status);
    if (ProbeFailureText(status).empty() != (entry.unreadable == 0))
        __builtin_trap(); // a failed probe always says why, a good one never does
    return 0;
}
