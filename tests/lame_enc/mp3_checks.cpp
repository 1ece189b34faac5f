/*
 * Judges an encoded file from three sides: ffprobe's stream fields and packet sizes, the raw bytes
 * of the first frame, and the samples mpg123 decodes. ExpectCbrTone combines them, and the smaller
 * helpers report a failed tool or an unsuitable file as an empty, false or -1 result that its
 * expectations then reject.
 */
#include "mp3_checks.h"

#include "fixtures.h"
#include "tone_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

std::string ProbeValue(const std::string& probe, const std::string& key)
{
    std::istringstream lines(probe);
    // The key must start the line and be followed by "=", so a longer key that merely ends in the
    // same text does not match. The first match wins.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return {};
}

std::vector<unsigned char> ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool HasInfoTag(const std::string& path)
{
    const auto bytes = ReadFileBytes(path);
    // The eleven sync bits must be set. The 64-byte minimum covers the furthest read, which ends
    // at 4 + 32 + 4 = 40.
    if (bytes.size() < 64 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0)
        return false;
    const bool mpeg1 = ((bytes[1] >> 3) & 3) == 3;
    const bool mono = (bytes[3] >> 6) == 3;
    // MPEG-1 stereo puts the tag at byte 4 + 32 = 36, MPEG-2 mono at 4 + 9 = 13.
    const size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return std::memcmp(bytes.data() + 4 + sideInfo, "Info", 4) == 0;
}

int PacketSizeSpread(const std::string& path)
{
    const CommandResult r = RunCommand("ffprobe -v error -select_streams a:0 -show_entries packet=size -of csv=p=0 " +
                                       ShellQuote(path));
    std::istringstream lines(r.out);
    std::vector<int> sizes;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            sizes.push_back(std::stoi(line));
    if (r.status != 0 || sizes.empty())
        return -1;
    const auto [low, high] = std::minmax_element(sizes.begin(), sizes.end());
    return *high - *low;
}

std::vector<int> DecodedPeaks(const std::string& path, int channels)
{
    const CommandResult r = RunCommand("mpg123 -q -s " + ShellQuote(path) + " 2>/dev/null");
    if (r.status != 0 || r.out.empty())
        return {};
    // Samples come interleaved, so sample i belongs to channel i % channels; in stereo the even
    // ones are left.
    std::vector<int> peaks(channels, 0);
    const size_t count = r.out.size() / 2;
    for (size_t i = 0; i < count; ++i) {
        int16_t sample;
        // Copied because the string's bytes need not be aligned for int16_t.
        std::memcpy(&sample, r.out.data() + 2 * i, 2);
        int& peak = peaks[i % channels];
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peaks;
}

void ExpectCbrTone(const std::string& path, const ExpectedMp3& expected)
{
    const std::string probe = ProbeAudioStream(path);
    EXPECT_EQ(ProbeValue(probe, "codec_name"), "mp3") << probe;
    EXPECT_EQ(ProbeValue(probe, "sample_rate"), std::to_string(expected.rate));
    EXPECT_EQ(ProbeValue(probe, "channels"), std::to_string(expected.channels));
    EXPECT_EQ(ProbeValue(probe, "bit_rate"), std::to_string(expected.kbps * 1000));
    // At 44100 Hz and 128 kbit/s a frame averages 417.96 bytes, so packets of 417 and 418
    // alternate and the spread is 1; at 48000 Hz and 192 kbit/s each is exactly 576.
    const int spread = PacketSizeSpread(path);
    EXPECT_TRUE(spread == 0 || spread == 1) << "packet sizes vary by " << spread;
    EXPECT_EQ(HasInfoTag(path), expected.tagged);
    if (expected.tagged) {
        EXPECT_EQ(DecodedMp3Frames(path), expected.samplesPerChannel);
    } else {
        EXPECT_GE(DecodedMp3Frames(path), expected.samplesPerChannel);
    }

    const auto peaks = DecodedPeaks(path, expected.channels);
    // Must stop here on a mismatch, since a failed decoding gives an empty vector that is indexed
    // below.
    ASSERT_EQ(peaks.size(), static_cast<size_t>(expected.channels));
    // With 20 percent either way, left may lie in about 13107 to 19661 and right in 6554 to 9830.
    // The ranges do not meet, so swapped channels fail.
    EXPECT_NEAR(peaks[0], kLeftPeak, kLeftPeak * 0.2);
    if (expected.channels == 2) {
        EXPECT_NEAR(peaks[1], kRightPeak, kRightPeak * 0.2);
    }
}
