/*
 * Makes MP4 fixtures and measures audio files by running ffmpeg, ffprobe and mpg123. The commands
 * are put together as shell text, with file paths passed through ShellQuote, and run by
 * RunCommand, which returns the output and exit status. The callers turn a failure into an empty
 * string, -1 or NaN, so a test has to check for these.
 */
#include "fixtures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>

std::string ShellQuote(const std::string& text)
{
    // Nothing can be escaped inside single quotes, so a quote in the text closes them, adds an
    // escaped one and opens them again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t n;
    // Reads to the end before pclose, as a command facing a full pipe would not finish. Only
    // standard output arrives here, so callers who want error texts add 2>&1.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, n);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

namespace {

// One sine per channel at its own pitch, so a swapped or dropped channel shows.
std::string ToneSource(const AacFixture& s)
{
    std::ostringstream expr;
    for (int c = 0; c < s.channels; ++c)
        expr << (c ? "|" : "") << s.amplitude << "*sin(" << (440 + 110 * c) << "*2*PI*t)";
    std::ostringstream src;
    src << "-f lavfi -i " << ShellQuote("aevalsrc=" + expr.str() + ":s=" + std::to_string(s.rate) + ":d=" + std::to_string(s.seconds) + (s.channels == 8 ? ":c=7.1" : ""));
    return src.str();
}

std::string VideoSource(const AacFixture& s)
{
    return "-f lavfi -i " + ShellQuote("testsrc=size=64x48:rate=10:d=" + std::to_string(s.seconds));
}

} // namespace

std::string MakeAacMp4(const std::string& path, const AacFixture& s)
{
    if (std::filesystem::exists(path))
        return path;
    std::ostringstream cmd;
    cmd << "ffmpeg -nostdin -hide_banner -loglevel error -y ";
    if (!s.videoOnly)
        cmd << ToneSource(s) << " ";
    if (s.withVideo || s.videoOnly)
        cmd << VideoSource(s) << " -c:v mpeg4 ";
    if (!s.videoOnly)
        cmd << "-c:a aac -b:a " << s.kbps << "k ";
    if (s.moovFirst)
        cmd << "-movflags +faststart ";
    cmd << "-f mp4 " << ShellQuote(path + ".part") << " 2>&1";
    if (RunCommand(cmd.str()).status != 0)
        return {};
    std::error_code ec;
    std::filesystem::rename(path + ".part", path, ec);
    return ec ? std::string() : path;
}

std::string ProbeAudioStream(const std::string& path)
{
    CommandResult r = RunCommand("ffprobe -v error -select_streams a:0 -show_streams -show_format " + ShellQuote(path));
    return r.status == 0 ? r.out : std::string();
}

long DecodedMp3Frames(const std::string& path)
{
    // mpg123 writes raw 16-bit samples and names every frame it cannot decode on stderr.
    const std::string pcm = path + ".pcm";
    // The order of the redirections matters: errors go to the pipe first, then the samples to the
    // file. Reversed, both would land in the file.
    CommandResult r = RunCommand("mpg123 -s " + ShellQuote(path) + " 2>&1 >" + ShellQuote(pcm));
    CommandResult channels = RunCommand("ffprobe -v error -select_streams a:0 -show_entries stream=channels -of csv=p=0 " + ShellQuote(path));
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(pcm, ec);
    std::filesystem::remove(pcm);
    // "rror" matches the word with a capital or a small first letter.
    const bool decodeError = r.out.find("rror") != std::string::npos || r.out.find("skipping") != std::string::npos;
    if (ec || r.status != 0 || decodeError || channels.status != 0 || channels.out.empty())
        return -1;
    const long ch = std::stol(channels.out);
    // Counts samples per channel, not MP3 frames: 176400 bytes of stereo divided by 4 are 44100.
    return ch > 0 ? static_cast<long>(bytes) / (2 * ch) : -1;
}

std::string MakeToneMp4(const std::string& path, int hz)
{
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=" + std::to_string(hz) +
                                ":sample_rate=44100:duration=3 -af volume=0.5 -c:a aac -b:a 192k -ac 1 " +
                                ShellQuote(path);
    return RunCommand(command).status == 0 ? path : std::string();
}

double MeanLevelDb(const std::string& path)
{
    // volumedetect reports at info level, so a quieter log setting would lose the result.
    const CommandResult r = RunCommand("ffmpeg -nostdin -v info -ss 0.5 -t 2 -i " + ShellQuote(path) +
                                       " -af volumedetect -f null - 2>&1");
    const size_t at = r.out.find("mean_volume:");
    // 12 is the length of "mean_volume:"; strtod skips the blank after it and stops at the unit.
    return at == std::string::npos ? NAN : std::strtod(r.out.c_str() + at + 12, nullptr);
}
