#pragma once
#include "reader/mp4/mp4ff.h"

#include <neaacdec.h>

#include <memory>

// Owners of a FAAD2 decoder and of an opened MP4 reader: each is closed on every way out.
struct DecoderCloser {
    void operator()(void* d) const { NeAACDecClose(static_cast<NeAACDecHandle>(d)); }
};
using DecoderPtr = std::unique_ptr<void, DecoderCloser>;

struct Mp4Closer {
    void operator()(mp4ff_t* f) const { mp4ff_close(f); }
};
using Mp4Ptr = std::unique_ptr<mp4ff_t, Mp4Closer>;
