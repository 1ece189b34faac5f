#pragma once
#include "lame_enc/blade_enc.h"
#include "lame_enc/stream.h"

#include <memory>
#include <mutex>
#include <unordered_map>

// The live handles. A handle is a number, never a pointer and never reused, so a stale or
// made-up handle is simply not found. Lookups hand out shared ownership: a stream stays
// alive for a call that found it even if another thread releases its handle meanwhile.
class StreamRegistry {
public:
    static StreamRegistry& Instance();

    HBE_STREAM Add(std::shared_ptr<Stream> stream);
    std::shared_ptr<Stream> Find(HBE_STREAM handle);
    void Release(HBE_STREAM handle);

    // The last stream closed with its tag still to write, for beWriteVBRHeader; 0 when none.
    void SetLastClosed(HBE_STREAM handle);
    HBE_STREAM LastClosed();

private:
    StreamRegistry() = default;

    std::mutex m_lock;
    std::unordered_map<HBE_STREAM, std::shared_ptr<Stream>> m_streams;
    HBE_STREAM m_next = 1;
    HBE_STREAM m_lastClosed = 0;
};
