/*
 * Runs ffprobe on a file and turns its printed text into stream and packet records that tests can
 * compare with the reader's own results. Streams are parsed line by line, with a flag that tells
 * when a hex dump of extradata is being read; packets come one to a line as comma-separated
 * numbers. If the command fails, both functions return an empty list, so callers should check for
 * that first.
 */
#include "ffprobe_oracle.h"

#include "fixtures.h"

#include <sstream>

namespace {

// Appends the bytes of one line of ffprobe's hex dump ("00000000: 1210 56e5 00   ..V..").
void AppendHexDump(const std::string& line, std::vector<uint8_t>& out)
{
    // The offset and its colon and space take 10 characters; eight groups of four digits with
    // seven spaces between them take the next 39. This leaves out the text column. The line shown
    // above gives 12 10 56 e5 00.
    std::string hex;
    for (char c : line.substr(10, 39)) {
        if (c != ' ')
            hex += c;
    }
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
}

void SetField(ProbedStream& stream, const std::string& key, const std::string& value)
{
    // A time base of 1/44100 gives 44100. Other keys, and a frame count of N/A, leave the stream's
    // fields as they were.
    if (key == "codec_type")
        stream.type = value;
    else if (key == "time_base" && value.rfind("1/", 0) == 0)
        stream.timeScale = static_cast<uint32_t>(std::stoul(value.substr(2)));
    else if (key == "nb_frames" && value != "N/A")
        stream.frames = std::stol(value);
}

} // namespace

std::vector<ProbedStream> ProbeStreams(const std::string& path)
{
    const CommandResult r = RunCommand("ffprobe -v error -show_data -show_entries "
                                       "stream=codec_type,time_base,nb_frames,extradata " +
                                       ShellQuote(path));
    std::vector<ProbedStream> streams;
    if (r.status != 0)
        return streams;
    std::istringstream lines(r.out);
    std::string line;
    bool inExtradata = false;
    while (std::getline(lines, line)) {
        // The order of these tests matters: the bare "extradata=" line and the dump lines may both
        // contain '=', the latter in their text column, and must not be taken for ordinary fields.
        if (line == "[STREAM]") {
            streams.emplace_back();
        } else if (line == "extradata=") {
            inExtradata = true;
        } else if (inExtradata && line.size() > 10 && line[8] == ':') {
            AppendHexDump(line, streams.back().extradata);
        } else if (const size_t eq = line.find('='); eq != std::string::npos && !streams.empty()) {
            inExtradata = false;
            SetField(streams.back(), line.substr(0, eq), line.substr(eq + 1));
        } else {
            inExtradata = false;
        }
    }
    return streams;
}

std::vector<ProbedPacket> ProbePackets(const std::string& path, int stream)
{
    const CommandResult r = RunCommand("ffprobe -v error -select_streams " + std::to_string(stream) +
                                       " -show_entries packet=duration,size,pos -of csv=p=0 " +
                                       ShellQuote(path));
    std::vector<ProbedPacket> packets;
    std::istringstream lines(r.status == 0 ? r.out : std::string());
    std::string line;
    while (std::getline(lines, line)) {
        ProbedPacket packet;
        char comma;
        std::istringstream fields(line);
        // A line without three numbers, such as one with N/A for the duration, is skipped.
        if (fields >> packet.duration >> comma >> packet.size >> comma >> packet.position)
            packets.push_back(packet);
    }
    return packets;
}
