#pragma once
// The tracks of a movie box (moov), and the samples its movie fragments add.
#include "reader/mp4/fragment_table.h"
#include "reader/mp4/sample_table.h"

#include <cstdint>
#include <span>
#include <vector>

namespace mp4 {

// The sample size and duration a track fragment uses where neither it nor its runs
// give one: the track's trex entry in the moov's mvex.
struct SampleDefaults {
    uint32_t duration = 0;
    uint32_t size = 0;
};

struct Track {
    uint32_t id = 0;
    uint32_t timeScale = 0;
    uint32_t handler = 0; // the media handler type of the hdlr box: 'soun', 'text', ...
    // Where the presentation starts in the media, in timeScale units: the media time of
    // the edit list's first edit that is not empty; 0 without an edit list.
    int64_t mediaStart = 0;
    // The tracks this one names as its chapters (the track ids of its tref/chap box).
    std::vector<uint32_t> chapterTracks;
    // Empty for a track that is not MPEG-4 audio, or whose sample tables are unusable:
    // a track that cannot be read must not be picked for decoding.
    std::vector<uint8_t> decoderConfig;
    SampleTable samples;
    SampleDefaults defaults;
    // The samples of the movie fragments, numbered after those of the moov tables.
    FragmentTable fragments;
    // Set at the first damaged fragment of the track: what follows cannot be placed.
    bool fragmentsEnded = false;
    // The track has a sample table, but one that cannot be read.
    bool tableDamaged = false;
    // A text track's table claimed more samples than its boxes describe; it holds those
    // that are there.
    bool tableCut = false;
};

struct Movie {
    std::vector<Track> tracks;
    // The moov has an mvex box: samples follow in movie fragments (moof boxes).
    bool fragmented = false;
    // The payload of the moov's udta/chpl box (a Nero chapter list); empty without one.
    std::vector<uint8_t> neroChapters;
};

// Every trak of the moov payload in order, each kept (so indices match the file's) even
// when it is malformed, with the fragment defaults of its trex, and the movie's chapter list.
Movie ReadMovie(std::span<const uint8_t> moov, uint64_t fileLength);

// The track's samples: those of its moov tables, then those of its fragments.
uint32_t SampleCount(const Track& track);
int32_t SampleDuration(const Track& track, uint32_t sample);
bool LocateSample(const Track& track, uint32_t sample, SampleLocation& where);

} // namespace mp4
