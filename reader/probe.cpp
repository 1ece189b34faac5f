#include "reader/probe.h"

#include "reader/mp4/memory_stream.h"
#include "reader/aac_channels.h"
#include "reader/book_chapters.h"
#include "reader/find_aac_track.h"
#include "reader/frame_length.h"
#include "reader/owned_handles.h"

#include <neaacdec.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using reader::ProbeOutcome;
using reader::ProbeRecord;

// Frames decoded in search of parametric stereo; the decoder keeps the finding once made.
constexpr int32_t kParametricStereoFrames = 4;

// Whether the decoder finds parametric stereo in the first frames; true when it cannot
// decode them, so that a stream it cannot tell keeps the two channels it decodes to.
bool ParametricStereoOrUnknown(NeAACDecHandle decoder, mp4ff_t* reader, int32_t track)
{
    const int32_t frames = std::min(mp4ff_num_samples(reader, track), kParametricStereoFrames);
    if (frames <= 0)
        return true;
    NeAACDecFrameInfo info{};
    for (int32_t id = 0; id < frames; ++id) {
        unsigned char* unit = nullptr;
        unsigned int size = 0;
        const bool read = mp4ff_read_sample(reader, track, id, &unit, &size) != 0;
        std::unique_ptr<unsigned char, decltype(&std::free)> owned(unit, &std::free);
        if (!read)
            return true;
        NeAACDecDecode(decoder, &info, unit, size);
        if (info.error != 0 || info.ps != 0)
            return true;
    }
    return false;
}

// The decoder's count, except for a mono stream, which FAAD2 reports as two channels.
// Channel configuration 7 is the 7.1 layout: eight channels, as the decoder puts them out.
uint32_t ChannelCount(const mp4AudioSpecificConfig& config, const AacChannelConfig& written,
                      NeAACDecHandle decoder, mp4ff_t* reader, int32_t track)
{
    // Only a one-channel configuration is worth decoding frames for.
    if (written.valid && written.channelConfiguration == 1 &&
        IsPlainMono(written, ParametricStereoOrUnknown(decoder, reader, track)))
        return 1;
    return config.channelsConfiguration == 7 ? 8 : config.channelsConfiguration;
}

ProbeRecord Measure(const mp4AudioSpecificConfig& config, uint32_t channels, int32_t frames)
{
    ProbeRecord probe;
    probe.sampleRate = static_cast<uint32_t>(config.samplingFrequency);
    probe.channels = channels;
    // The first frame only primes the decoder and the conversion drops it; every other
    // frame gives a whole frame, the last one at most a frame too many. A reader that
    // cannot count the frames gives a negative count: no samples at all.
    const long double samples = static_cast<long double>(DecodedFrameLength(config)) * std::max(frames - 1, 0) * channels;
    probe.totalSamples = static_cast<uint64_t>(static_cast<int64_t>(samples));
    return probe;
}

ProbeRecord Refused(ProbeOutcome outcome)
{
    ProbeRecord probe;
    probe.outcome = outcome;
    return probe;
}

// Only an 'mp4a' track has a decoder configuration here: when one has it but no track
// is taken as AAC, the decoder refused the configuration (7350 Hz, for one).
bool HasAudioConfig(mp4ff_t* reader)
{
    for (int32_t track = 0; track < mp4ff_total_tracks(reader); ++track) {
        unsigned char* config = nullptr;
        unsigned int size = 0;
        mp4ff_get_decoder_config(reader, track, &config, &size);
        const bool found = config != nullptr;
        std::free(config);
        if (found)
            return true;
    }
    return false;
}

// Why no track was taken: a track whose sample table cannot be read is no missing track.
ProbeOutcome NoTrackOutcome(mp4ff_t* reader)
{
    for (int32_t track = 0; track < mp4ff_total_tracks(reader); ++track)
        if (mp4ff_sample_table_damaged(reader, track))
            return ProbeOutcome::kDamagedTable;
    return HasAudioConfig(reader) ? ProbeOutcome::kDecoderRefused : ProbeOutcome::kNoAacTrack;
}

} // namespace

ProbeRecord ProbeMp4(mp4ff_t* reader, bool chapters)
{
    const int32_t track = FindAacTrack(reader);
    if (track < 0)
        return Refused(NoTrackOutcome(reader));

    unsigned char* buffer = nullptr;
    unsigned int size = 0;
    mp4ff_get_decoder_config(reader, track, &buffer, &size);
    std::unique_ptr<unsigned char, decltype(&std::free)> config(buffer, &std::free);
    DecoderPtr decoder(NeAACDecOpen());
    unsigned long rate = 0;
    unsigned char channels = 0;
    if (static_cast<signed char>(NeAACDecInit2(static_cast<NeAACDecHandle>(decoder.get()), config.get(), size, &rate, &channels)) < 0)
        return Refused(ProbeOutcome::kDecoderRefused);

    mp4AudioSpecificConfig asc{};
    if (config)
        NeAACDecAudioSpecificConfig(config.get(), size, &asc);
    const AacChannelConfig written = ReadAacChannelConfig(config.get(), size);
    const uint32_t count = ChannelCount(asc, written, static_cast<NeAACDecHandle>(decoder.get()), reader, track);
    // Nothing FAAD2 puts out; the program refuses such a record, so it is not sent.
    if (asc.samplingFrequency > reader::kHighestRate || count > reader::kMostChannels)
        return Refused(ProbeOutcome::kDecoderRefused);
    ProbeRecord probe = Measure(asc, count, mp4ff_num_samples(reader, track));
    if (chapters)
        ReadBookChapters(reader, track, DecodedFrameLength(asc), probe);
    return probe;
}

ProbeRecord ProbeMp4Callbacks(mp4ff_callback_t& callbacks)
{
    int32_t status = MP4FF_OPENED;
    Mp4Ptr reader(mp4ff_open_read_status(&callbacks, &status));
    if (!reader)
        return Refused(status == MP4FF_TOO_LARGE ? ProbeOutcome::kTooLarge : ProbeOutcome::kNotMp4);
    return ProbeMp4(reader.get());
}

ProbeRecord ProbeMp4Bytes(std::span<const uint8_t> bytes)
{
    mp4::MemoryStream stream{bytes};
    mp4ff_callback_t callbacks = stream.Callbacks();
    return ProbeMp4Callbacks(callbacks);
}
