/*
 * Serves a fixed table of made-up files to the gallery, handing out a pointer to it and its
 * length.
 */
#include "ui/gallery/sample_files.h"

namespace {

// The last two rows tie on size and differ in name only by case, which brings the second sort key
// into play. The unreadable row has zeros for its audio values.
const SampleFile kFiles[] = {
    {"Sunrise Interview.mp4", "/home/ada/Videos/", 182.47, "2025/06/02 08:15:42", 1834.6, 48000, 2, false},
    {"lecture-03.mp4", "/home/ada/Courses/Physics/", 95.10, "2025/02/11 14:03:09", 3302.0, 44100, 1, false},
    {"Birthday.mp4", "/home/ada/Videos/Family/", 12.75, "2024/11/30 19:47:20", 146.2, 44100, 2, false},
    {"broken download.mp4", "/home/ada/Downloads/", 3.20, "2025/06/20 23:59:01", 0.0, 0, 0, true},
    {"Guitar Lesson 7.mp4", "/home/ada/Music/Lessons/", 240.00, "2023/08/19 10:30:00", 2710.4, 22050, 2, false},
    {"trailer.mp4", "/media/usb/", 9.75, "2025/01/05 12:00:00", 91.0, 32000, 6, false},
    {"Podcast 112.mp4", "/home/ada/Podcasts/", 10.50, "2025/05/17 06:45:13", 2489.9, 24000, 1, false},
    {"b.mp4", "/home/ada/Tests/", 0.42, "2025/04/01 09:00:00", 12.0, 8000, 1, false},
    {"B.mp4", "/home/ada/Tests/", 0.42, "2025/04/01 09:00:01", 12.0, 11025, 2, false},
};

} // namespace

const SampleFile* SampleFiles(int& count)
{
    // Taken from the array itself, so a new row needs no other change. The table is static, so the
    // caller must not free it.
    count = int(sizeof kFiles / sizeof kFiles[0]);
    return kFiles;
}
