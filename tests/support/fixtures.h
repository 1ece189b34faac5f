#pragma once
#include <string>

// Test media made at test time with ffmpeg from synthetic signals.
struct AacFixture {
    double seconds = 2.0;
    int rate = 44100;
    int channels = 2;
    int kbps = 128;
    bool withVideo = false;   // a video track beside the audio
    bool videoOnly = false;   // no audio track at all
    bool moovFirst = false;   // move the index in front of the media data
    double amplitude = 0.5;   // of the sine tones (full scale 1.0)
};

// Writes the file (once per path; an existing file is reused) and returns its path,
// or an empty string when ffmpeg failed.
std::string MakeAacMp4(const std::string& path, const AacFixture& fixture);

// Writes a mono AAC file of three seconds holding one sine tone at half of full scale,
// at a bitrate that keeps 12 kHz; returns its path, or an empty string when ffmpeg failed.
std::string MakeToneMp4(const std::string& path, int hz);

// The mean level of a file's sound in dB below full scale, measured by ffmpeg from 0.5 s
// to 2.5 s (the filters and the encoder settle before); NAN when it cannot be measured.
double MeanLevelDb(const std::string& path);

// Runs a command through the shell and returns its exit status and standard output.
struct CommandResult {
    int status = -1;
    std::string out;
};
CommandResult RunCommand(const std::string& command);

// Quotes a path for the shell.
std::string ShellQuote(const std::string& text);

// ffprobe's view of the first audio stream: "codec_name", "sample_rate", "channels",
// "bit_rate", "duration_ts" ... as key=value text; empty when ffprobe failed.
std::string ProbeAudioStream(const std::string& path);

// Samples per channel that mpg123 decodes from an MP3, or -1 when it reports an error.
long DecodedMp3Frames(const std::string& path);
