// The reader's whole media probe on arbitrary bytes held in memory: the MP4 reader, the
// track choice and FAAD2's parse of the decoder configuration, then the program's check
// of the probe record and the file list's reading of it.
#include "library/media_probe.h"
#include "reader/probe.h"
#include "protocol/records.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const reader::ProbeRecord probe = ProbeMp4Bytes({data, size});
    const std::vector<uint8_t> record = reader::EncodeProbe(probe);
    reader::ProbeRecord taken;
    if (!reader::DecodeProbe(std::span<const uint8_t>(record).subspan(reader::kHeaderBytes), taken))
        __builtin_trap(); // what the reader sends, the program takes
    FileEntry entry;
    ProbeStatus status;
    ApplyProbeRecord(taken, entry, &status);
    if (ProbeFailureText(status).empty() != (entry.unreadable == 0))
        __builtin_trap(); // a failed probe always says why, a good one never does
    return 0;
}
