#pragma once
// Movie fragments (moof): the runs of samples each track fragment (traf) adds.
#include "reader/mp4/movie.h"

#include <cstdint>
#include <span>
#include <vector>

namespace mp4 {

// Appends the samples of one moof to the tracks they belong to. moofOffset is where the
// moof box starts in the file, the base its data offsets count from by default. A
// damaged run (a field cut short, a count its box cannot hold, data outside the file)
// keeps the samples before the damage and ends that track's fragments; a track fragment
// header that cannot be read ends the fragments of every track.
void ReadFragment(std::span<const uint8_t> moof, uint64_t moofOffset, uint64_t fileLength,
                  std::vector<Track>& tracks);

} // namespace mp4
