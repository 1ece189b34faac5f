#pragma once
#include <set>
#include <string>

// What the frame headers of an MP3 file say, walked from the first frame to the end.
struct Mp3Summary {
    bool intact = false;    // every byte belongs to a frame (an ID3v1 tag may end the file)
    size_t frames = 0;
    std::set<int> bitrates; // kbit/s of every frame, the tag frame included
    int rate = 0;
    int channels = 0;
    bool infoTag = false;   // the first frame carries an Info or Xing tag
};

Mp3Summary ReadMp3Frames(const std::string& path);
