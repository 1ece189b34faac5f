/*
 * Builds an ffmpeg command step by step, with the tone as input 0 and each generated cover as a
 * further input, then copies all streams into one MP4.
 */
#include "tagged_mp4.h"

std::string MakeTagged(const std::string& folder, const std::string& name, const std::string& metadata, int covers,
                       const AacFixture& audio)
{
    const std::string tone = MakeAacMp4(folder + "/" + name + ".tone.mp4", audio);
    const std::string out = folder + "/" + name;
    std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y -i " + ShellQuote(tone);
    // Each cover takes its colour and format from these arrays, so `covers` may be at most 2.
    const char* pictures[] = {"red", "blue"};
    const char* kinds[] = {"png", "jpg"};
    for (int i = 0; i < covers; ++i) {
        const std::string pic = folder + "/cover" + std::to_string(i) + "." + kinds[i];
        if (RunCommand("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=" + std::string(pictures[i]) +
                       ":s=64x64 -frames:v 1 " + ShellQuote(pic)).status != 0)
            return {};
        cmd += " -i " + ShellQuote(pic);
    }
    cmd += " -map 0:a";
    for (int i = 0; i < covers; ++i)
        cmd += " -map " + std::to_string(i + 1);
    // `metadata` goes into the command unquoted, so the caller must quote its values for the
    // shell.
    cmd += " -c copy" + std::string(covers ? " -disposition:v attached_pic" : "") + " " + metadata + " " + ShellQuote(out);
    return RunCommand(cmd).status == 0 ? out : std::string();
}
