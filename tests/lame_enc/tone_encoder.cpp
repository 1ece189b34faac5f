/*
 * Generates a two-channel sine tone and drives it through the encoder's calls, appending each
 * call's output to the file. The calls run in a fixed order, init, chunks, empty chunk, flush and
 * optional close, and the first error skips those that remain. The caller gets the handle and the
 * exact sample count back, to write the tag and check the decoded length.
 */
#include "tone_encoder.h"

#include "lame_api.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

struct Tone {
    std::vector<float> left;
    std::vector<float> right;
};

Tone MakeTone(uint32_t rate, long samples)
{
    Tone tone;
    for (long i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / rate;
        tone.left.push_back(static_cast<float>(kLeftPeak * std::sin(2 * std::numbers::pi * 440 * t)));
        tone.right.push_back(static_cast<float>(kRightPeak * std::sin(2 * std::numbers::pi * 660 * t)));
    }
    return tone;
}

} // namespace

EncodedStream EncodeTone(BE_CONFIG config, const std::string& path, double seconds, bool close)
{
    const EncoderEntryPoints& lame = Lame();
    EncodedStream result;
    // A refused configuration returns before the path is opened, so no file is created.
    result.error = lame.initStream(&config, &result.samplesPerChunk, &result.outputBufferSize, &result.handle);
    if (result.error)
        return result;

    const bool mono = config.nMode == BE_MP3_MODE_MONO;
    const long perChunk = result.samplesPerChunk / (mono ? 1 : 2);
    // Rounds down to whole chunks and adds a third of one, so that the last chunk is always short.
    // One second at 44100 Hz gives 44100 / 1152 = 38 chunks, 43776 samples, plus 384, in all
    // 44160.
    result.samplesPerChannel = static_cast<long>(seconds * config.dwSampleRate) / perChunk * perChunk + perChunk / 3;
    Tone tone = MakeTone(config.dwSampleRate, result.samplesPerChannel);
    std::vector<uint8_t> out(result.outputBufferSize);
    std::ofstream file(path, std::ios::binary);

    uint32_t bytes = 0;
    // Captures by reference, so each use writes the byte count of the latest call.
    const auto write = [&] { file.write(reinterpret_cast<const char*>(out.data()), bytes); };
    for (long at = 0; at < result.samplesPerChannel && !result.error; at += perChunk) {
        const auto n = static_cast<uint32_t>(std::min(perChunk, result.samplesPerChannel - at));
        result.error = lame.encodeChunk(result.handle, n, tone.left.data() + at, mono ? nullptr : tone.right.data() + at,
                                   out.data(), &bytes);
        write();
    }
    if (!result.error) {
        result.error = lame.encodeChunk(result.handle, 0, nullptr, nullptr, out.data(), &bytes);
        write();
    }
    if (!result.error) {
        result.error = lame.deinitStream(result.handle, out.data(), &bytes);
        write();
    }
    // The tag writer opens the file by name, so buffered output has to reach it first.
    file.close();
    if (close && !result.error)
        result.error = lame.closeStream(result.handle);
    return result;
}
