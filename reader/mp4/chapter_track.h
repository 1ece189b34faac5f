#pragma once
// The QuickTime chapter track: a text track the audio track names through tref/chap,
// one sample per chapter, timed by that track's own time scale and stts.
#include "reader/mp4/callback_stream.h"
#include "reader/mp4/chapter_list.h"
#include "reader/mp4/movie.h"

#include <vector>

namespace mp4 {

// The chapters of `audio`'s first named chapter track that has a readable sample table.
// Each sample holds a 16-bit length and that many bytes of title (UTF-8, or UTF-16 with a
// byte-order mark). A sample or title that claims more than there is ends the list or
// shortens the title, and marks the list damaged; so does a named track that is missing
// or unreadable, or a table that claimed more samples than it has.
ChapterList ReadChapterTrack(const std::vector<Track>& tracks, const Track& audio, CallbackStream& stream,
                             const ChapterLimits& limits);

} // namespace mp4
