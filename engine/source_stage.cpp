#include "engine/conversion_task.h"
#include "engine/find_aac_track.h"
#include "engine/frame_trimmer.h"
#include "engine/messages.h"
#include "engine/mp4_file_source.h"
#include "engine/sample_conversion.h"
#include "platform/format_text.h"
#include "platform/ticks.h"

#include <neaacdec.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The largest frame FAAD2 returns: 64 channels of 2048 samples (1024 doubled by SBR).
constexpr uint32_t kMaxFrameSamples = 64 * 2048;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
struct DecoderCloser {
    void operator()(void* d) const { NeAACDecClose(d); }
};
struct Mp4Closer {
    void operator()(mp4ff_t* f) const { mp4ff_close(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;
using DecoderPtr = std::unique_ptr<void, DecoderCloser>;
using Mp4Ptr = std::unique_ptr<mp4ff_t, Mp4Closer>;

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
    if (config && NeAACDecAudioSpecificConfig(config, size, &asc) >= 0) {
        if (asc.frameLengthFlag == 1)
            setup.frameSize = 960;
        if (asc.sbr_present_flag == 1)
            setup.frameSize *= 2;
    }
    return true;
}

struct FrameFormat {
    unsigned long rate = 0;
    unsigned long channels = 0;
};

// A frame the decoder could not make; it is replaced by silence of its length.
bool FaultyFrame(const NeAACDecFrameInfo& info, const void* decoded)
{
    return info.error != 0 || info.samples > kMaxFrameSamples || (info.samples > 0 && !decoded);
}

// FAAD2 puts a mono stream out as two equal channels; a task that takes the source as
// mono keeps the first of them.
bool DoubledMono(const NeAACDecFrameInfo& info, const FrameFormat& expected)
{
    return expected.channels == 1 && info.channels == 2;
}

// The effects chain was built for the task's source format; samples in any other layout
// would play at the wrong speed or with their channels mixed up.
bool ForeignFormat(const NeAACDecFrameInfo& info, const FrameFormat& expected)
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

// Waits for room in the decode ring, then hands the samples on; false when the run stops.
bool WriteFrame(CConversionTask& task, const double* decoded, uint32_t count, int32_t* buffer)
{
    SampleRing& ring = task.DecodeRing();
    while (ring.Writable() < count) {
        if (!task.Running())
            return false;
        Sleep(kRoomWaitMs);
    }
    if (decoded) {
        ConvertDoublesToSamples(decoded, buffer, count);
        ApplySampleMask(buffer, count, g_sampleMask);
    } else {
        std::fill(buffer, buffer + count, 0);
    }
    ring.Write(buffer, count);
    return true;
}

// Silence goes in the layout the effects chain was built for; never wider than a frame.
uint32_t SilenceChannels(const FrameFormat& expected)
{
    return static_cast<uint32_t>(std::min<unsigned long>(expected.channels, kMaxFrameSamples / 2048));
}

// What one pass over the access units found.
struct DecodeCount {
    uint32_t decoded = 0;  // frames the decoder made
    uint32_t replaced = 0; // frames it refused, written as silence
};

void ReportDamage(CConversionTask& task, const DecodeCount& count)
{
    if (count.replaced > 0)
        task.Run().PostLog(FormatText("%u damaged audio frames of %s were replaced by silence.", count.replaced,
                                      task.m_source.c_str()),
                           LogWarning);
}

bool DecodeFrames(CConversionTask& task, NeAACDecHandle decoder, mp4ff_t* mp4, int32_t track,
                  const DecoderSetup& setup)
{
    std::vector<int32_t> buffer(kMaxFrameSamples);
    std::vector<double> mono(kMaxFrameSamples / 2);
    const int32_t units = mp4ff_num_samples(mp4, track);
    FrameTrimmer trimmer(setup.frameSize, mp4ff_time_scale(mp4, track),
                         static_cast<uint32_t>(setup.rate), units);
    const FrameFormat expected{task.m_sourceRate, task.m_sourceChannels};
    DecodeCount count;
    bool stopped = false;
    int32_t id = 0;
    for (; id < units && !stopped && task.Running(); ++id) {
        const int32_t duration = mp4ff_get_sample_duration(mp4, track, id);
        unsigned char* unit = nullptr;
        unsigned int size = 0;
        if (mp4ff_read_sample(mp4, track, id, &unit, &size) == 0) {
            std::free(unit);
            task.Fail("Reading from MP4 file failed.");
            return false;
        }
        NeAACDecFrameInfo info{};
        const void* decoded = NeAACDecDecode(decoder, &info, unit, size);
        std::free(unit);
        if (FaultyFrame(info, decoded)) {
            // Silence keeps the source's length and the timing of everything after it.
            ++count.replaced;
            const uint32_t silence = trimmer.Refused(id, duration, SilenceChannels(expected));
            stopped = silence > 0 && !WriteFrame(task, nullptr, silence, buffer.data());
            continue;
        }
        ++count.decoded;
        const FrameTrimmer::Cut cut = trimmer.Next(id, duration, static_cast<uint32_t>(info.samples), info.channels);
        if (cut.durationMismatch)
            task.Run().PostLog("Incorrect frame duration.", LogWarning);
        if (ForeignFormat(info, expected)) {
            task.Fail("An error occurred while decoding " + task.m_source);
            return false;
        }
        const double* samples = static_cast<const double*>(decoded) + cut.delay;
        uint32_t frames = cut.count;
        if (DoubledMono(info, expected)) {
            frames = FirstOfTwoChannels(samples, frames, mono.data());
            samples = mono.data();
        }
        stopped = frames > 0 && !WriteFrame(task, samples, frames, buffer.data());
    }
    ReportDamage(task, count);
    // Silence alone is no conversion: a source of which nothing decodes fails.
    if (count.decoded == 0 && task.Running()) {
        task.Fail("An error occurred while decoding " + task.m_source);
        return false;
    }
    if (id == units && !stopped)
        task.m_sourceEnded.store(true, std::memory_order_release);
    return true;
}

} // namespace

bool CConversionTask::DecodeSource()
{
    std::string reason;
    FilePtr file(OpenMp4Source(m_source, reason));
    if (!file) {
        Fail("Error : could not open file : " + m_source + " (" + reason + ")");
        return false;
    }
    mp4ff_callback_t callbacks = Mp4FileCallbacks(file.get());
    DecoderPtr decoder(NeAACDecOpen());
    ConfigureDecoder(decoder.get());
    Mp4Ptr mp4(mp4ff_open_read(&callbacks));
    if (!mp4) {
        Fail("Error : could not open mp4 file : " + m_source);
        return false;
    }
    const int32_t track = FindAacTrack(mp4.get());
    if (track < 0) {
        Fail("Error code: -1");
        return false;
    }
    DecoderSetup setup;
    if (!InitDecoder(decoder.get(), mp4.get(), track, setup)) {
        Fail("Error code: -2");
        return false;
    }
    return DecodeFrames(*this, decoder.get(), mp4.get(), track, setup);
}
