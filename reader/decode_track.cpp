#include "reader/decode_track.h"

#include "protocol/sample_conversion.h"
#include "reader/find_aac_track.h"
#include "reader/frame_length.h"
#include "reader/frame_trimmer.h"
#include "reader/owned_handles.h"

#include <neaacdec.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using reader::FailureCode;
using reader::kMaxFrameSamples;

struct DecoderSetup {
    unsigned long rate = 0;
    unsigned char channels = 0;
    uint32_t frameSize = 1024;
};

void ConfigureDecoder(NeAACDecHandle decoder)
{
    NeAACDecConfigurationPtr config = NeAACDecGetCurrentConfiguration(decoder);
    if (!config)
        return;
    config->outputFormat = FAAD_FMT_DOUBLE;
    config->downMatrix = 0;
    NeAACDecSetConfiguration(decoder, config);
}

// Initialises the decoder from the track's configuration; false when FAAD2 refuses it.
bool InitDecoder(NeAACDecHandle decoder, mp4ff_t* mp4, int32_t track, DecoderSetup& setup)
{
    unsigned char* config = nullptr;
    unsigned int size = 0;
    mp4ff_get_decoder_config(mp4, track, &config, &size);
    std::unique_ptr<unsigned char, decltype(&std::free)> owned(config, &std::free);
    if (NeAACDecInit2(decoder, config, size, &setup.rate, &setup.channels) < 0)
        return false;
    mp4AudioSpecificConfig asc{};
    if (config && NeAACDecAudioSpecificConfig(config, size, &asc) >= 0)
        setup.frameSize = DecodedFrameLength(asc);
    return true;
}

// A frame the decoder could not make; it is replaced by silence of its length.
bool FaultyFrame(const NeAACDecFrameInfo& info, const void* decoded)
{
    return info.error != 0 || info.samples > kMaxFrameSamples || (info.samples > 0 && !decoded);
}

// FAAD2 puts a mono stream out as two equal channels; a task that takes the source as
// mono keeps the first of them.
bool DoubledMono(const NeAACDecFrameInfo& info, const ExpectedFormat& expected)
{
    return expected.channels == 1 && info.channels == 2;
}

// The effects chain was built for the task's source format; samples in any other layout
// would play at the wrong speed or with their channels mixed up.
bool ForeignFormat(const NeAACDecFrameInfo& info, const ExpectedFormat& expected)
{
    return info.samples > 0 && (info.samplerate != expected.rate ||
                                (info.channels != expected.channels && !DoubledMono(info, expected)));
}

// The first channel of `count` interleaved two-channel samples; returns its length.
uint32_t FirstOfTwoChannels(const double* interleaved, uint32_t count, double* out)
{
    const uint32_t frames = count / 2;
    for (uint32_t i = 0; i < frames; ++i)
        out[i] = interleaved[2 * i];
    return frames;
}

// Silence goes in the layout the effects chain was built for; never wider than a frame.
uint32_t SilenceChannels(const ExpectedFormat& expected)
{
    return std::min<uint32_t>(expected.channels, kMaxFrameSamples / 2048);
}

DecodeOutcome Failed(FailureCode code)
{
    DecodeOutcome outcome;
    outcome.failed = true;
    outcome.failure = code;
    return outcome;
}

class FrameLoop {
public:
    FrameLoop(mp4ff_t* mp4, int32_t track, const DecoderSetup& setup, const ExpectedFormat& expected,
              const SampleSink& sink, const FrameRange& range)
        : m_mp4(mp4), m_track(track), m_expected(expected), m_sink(sink), m_range(range),
          m_units(mp4ff_num_samples(mp4, track)),
          m_trimmer(setup.frameSize, mp4ff_time_scale(mp4, track), static_cast<uint32_t>(setup.rate), m_units),
          m_buffer(kMaxFrameSamples), m_mono(kMaxFrameSamples / 2)
    {
    }

    DecodeOutcome Run(NeAACDecHandle decoder);

private:
    // The unit decoding starts with, and sets m_position to where its frames lie.
    int32_t FirstUnit();
    // Hands on the part of a frame of `count` samples, lying at m_position, that is in the
    // range; false when the sink stops.
    bool Hand(const double* decoded, uint32_t count);

    mp4ff_t* m_mp4;
    int32_t m_track;
    ExpectedFormat m_expected;
    const SampleSink& m_sink;
    FrameRange m_range;
    int32_t m_units;
    FrameTrimmer m_trimmer;
    // The kept frame at which the current unit's frames start.
    uint64_t m_position = 0;
    std::vector<int32_t> m_buffer;
    std::vector<double> m_mono;
};

int32_t FrameLoop::FirstUnit()
{
    const auto nominal = [this](int32_t id) {
        return m_trimmer.Nominal(id, mp4ff_get_sample_duration(m_mp4, m_track, id));
    };
    uint64_t position = 0;
    int32_t holding = 0;
    while (holding < m_units && position + nominal(holding) <= m_range.first)
        position += nominal(holding++);
    const int32_t first = std::max(holding - kSettlingUnits, 0);
    for (int32_t id = first; id < holding; ++id)
        position -= nominal(id);
    m_position = position;
    return first;
}

bool FrameLoop::Hand(const double* decoded, uint32_t count)
{
    const uint32_t channels = std::max<uint32_t>(m_expected.channels, 1);
    const uint64_t start = m_position;
    const uint64_t stop = m_position + count / channels;
    const uint64_t from = std::max(start, m_range.first);
    const uint64_t to = std::min(stop, m_range.end);
    if (from >= to)
        return true;
    const size_t skip = static_cast<size_t>(from - start) * channels;
    const auto kept = static_cast<uint32_t>(to - from) * channels;
    if (decoded)
        ConvertDoublesToSamples(decoded + skip, m_buffer.data(), kept);
    else
        std::fill(m_buffer.begin(), m_buffer.begin() + kept, 0);
    return m_sink(m_buffer.data(), kept);
}

DecodeOutcome FrameLoop::Run(NeAACDecHandle decoder)
{
    DecodeOutcome outcome;
    reader::EndRecord& end = outcome.end;
    for (int32_t id = FirstUnit(); id < m_units && m_position < m_range.end; ++id) {
        const int32_t duration = mp4ff_get_sample_duration(m_mp4, m_track, id);
        const uint32_t nominal = m_trimmer.Nominal(id, duration);
        unsigned char* unit = nullptr;
        unsigned int size = 0;
        if (mp4ff_read_sample(m_mp4, m_track, id, &unit, &size) == 0) {
            std::free(unit);
            return Failed(FailureCode::kReadFailed);
        }
        NeAACDecFrameInfo info{};
        const void* decoded = NeAACDecDecode(decoder, &info, unit, size);
        std::free(unit);
        if (FaultyFrame(info, decoded)) {
            // Silence keeps the source's length and the timing of everything after it.
            ++end.replaced;
            if (!Hand(nullptr, m_trimmer.Refused(id, duration, SilenceChannels(m_expected))))
                return outcome;
            m_position += nominal;
            continue;
        }
        ++end.decoded;
        const FrameTrimmer::Cut cut = m_trimmer.Next(id, duration, static_cast<uint32_t>(info.samples), info.channels);
        end.durationMismatch = end.durationMismatch || cut.durationMismatch;
        if (ForeignFormat(info, m_expected))
            return Failed(FailureCode::kDecodeFailed);
        const double* samples = static_cast<const double*>(decoded) + cut.delay;
        uint32_t count = cut.count;
        if (DoubledMono(info, m_expected)) {
            count = FirstOfTwoChannels(samples, count, m_mono.data());
            samples = m_mono.data();
        }
        if (!Hand(samples, count))
            return outcome;
        m_position += nominal;
    }
    return outcome;
}

} // namespace

DecodeOutcome DecodeTrack(mp4ff_t* mp4, const ExpectedFormat& expected, const SampleSink& sink, const FrameRange& range)
{
    DecoderPtr decoder(NeAACDecOpen());
    ConfigureDecoder(decoder.get());
    const int32_t track = FindAacTrack(mp4);
    if (track < 0)
        return Failed(FailureCode::kNoAacTrack);
    DecoderSetup setup;
    if (!InitDecoder(decoder.get(), mp4, track, setup))
        return Failed(FailureCode::kDecoderRefused);
    FrameLoop loop(mp4, track, setup, expected, sink, range);
    return loop.Run(decoder.get());
}
