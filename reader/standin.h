#pragma once

// In the test build of the reader (TONVERA_READER_STANDIN), a marker near the start of
// the source makes the reader fail the way a hostile file could make it fail:
// "READER-CRASH" a segmentation fault, "READER-HOG" allocation without end,
// "READER-SPIN" a loop that never answers, "READER-MIDWAY" a segmentation fault after
// the 20th decoded frame, "READER-LIE" a record of a type that does not exist (written to
// `output`), "READER-WHOLE" the whole source sent when a range of it was asked for. The
// real reader does nothing here.
void ActAsStandIn(int fd, int output);
void StandInFrameSent();
bool StandInIgnoresRange();
