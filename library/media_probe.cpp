#include "library/media_probe.h"

#include "engine/find_aac_track.h"
#include "engine/mp4_file_source.h"
#include "engine/mp4/mp4ff.h"

#include <neaacdec.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
struct DecoderCloser {
    void operator()(void* d) const { NeAACDecClose(static_cast<NeAACDecHandle>(d)); }
};
struct ReaderCloser {
    void operator()(mp4ff_t* r) const { mp4ff_close(r); }
};

// FAAD2 doubles the output of an SBR stream, and of every AAC-LC stream at 24000 Hz or
// below (implicit SBR, reported through forceUpSampling with the doubled frequency):
// such frames decode to 2048 samples per channel.
unsigned FrameLength(const mp4AudioSpecificConfig& config)
{
    return config.sbr_present_flag == 1 || config.forceUpSampling ? 2048 : 1024;
}

// Channel configuration 7 is the 7.1 layout: eight channels, as the decoder puts them out.
uint32_t ChannelCount(const mp4AudioSpecificConfig& config)
{
    return config.channelsConfiguration == 7 ? 8 : config.channelsConfiguration;
}

void Measure(const mp4AudioSpecificConfig& config, int32_t frames, FileEntry& entry)
{
    entry.sampleRate = static_cast<uint32_t>(config.samplingFrequency);
    entry.channels = ChannelCount(config);
    // A reader that cannot count the frames gives a negative count: no samples at all.
    const long double samples = static_cast<long double>(FrameLength(config) - 1) * std::max(frames, 0) * entry.channels;
    entry.totalSamples = static_cast<uint64_t>(static_cast<int64_t>(samples));
    if (entry.sampleRate != 0 && entry.channels != 0)
        entry.durationSec = static_cast<double>(entry.totalSamples) / entry.sampleRate / entry.channels;
}

bool MarkUnreadable(FileEntry& entry)
{
    entry.unreadable = 1;
    return false;
}

} // namespace

bool ProbeMediaFile(const std::string& path, FileEntry& entry)
{
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return MarkUnreadable(entry);
    std::unique_ptr<void, DecoderCloser> decoder(NeAACDecOpen());
    auto callbacks = std::make_unique<mp4ff_callback_t>(Mp4FileCallbacks(file.get()));
    // Declared last, so it closes before the callback record and the file it reads.
    std::unique_ptr<mp4ff_t, ReaderCloser> reader(mp4ff_open_read(callbacks.get()));
    if (!reader)
        return MarkUnreadable(entry);
    const int32_t track = FindAacTrack(reader.get());
    if (track < 0)
        return MarkUnreadable(entry);

    unsigned char* buffer = nullptr;
    unsigned int size = 0;
    mp4ff_get_decoder_config(reader.get(), track, &buffer, &size);
    std::unique_ptr<unsigned char, decltype(&std::free)> config(buffer, &std::free);
    unsigned long rate = 0;
    unsigned char channels = 0;
    if (static_cast<signed char>(NeAACDecInit2(static_cast<NeAACDecHandle>(decoder.get()), config.get(), size, &rate, &channels)) < 0)
        return MarkUnreadable(entry);

    mp4AudioSpecificConfig asc{};
    if (config)
        NeAACDecAudioSpecificConfig(config.get(), size, &asc);
    Measure(asc, mp4ff_num_samples(reader.get(), track), entry);
    return true;
}
