#pragma once
#include <cstdint>

// In the test build of the reader (TONVERA_READER_STANDIN), a marker near the end of
// the source makes the reader fail the way a hostile file could make it fail, or act the
// way a reader taken over by such a file could act. Each acts once the filter is in force.
//   "READER-CRASH" a segmentation fault, "READER-HOG" allocation without end,
//   "READER-SPIN" a loop that never answers, "READER-MIDWAY" a segmentation fault after
//   the second samples record, "READER-LIE" a record of a type that does not exist,
//   "READER-WHOLE" the whole source sent when a range of it was asked for;
//   "READER-FLOOD" samples records without end, "READER-TRICKLE" one samples record a
//   byte at a time, "READER-TWICE" every samples record sent twice, "READER-HALF" every
//   other one left out, "READER-EARLY-END" an end record after the first samples record,
//   "READER-EXTRA" (probe) an extra probe record after the answer,
//   "READER-FORGE" lines on standard error that pose as the program's own,
//   "READER-TGKILL-PARENT" / "READER-KILL-PARENT" SIGTERM to the program, "READER-STOP"
//   SIGSTOP to itself, "READER-ALIEN" and "READER-BLOAT" a header of an unknown type or of
//   samples over a frame and then silence, "READER-TAGCRASH" a segmentation fault while it
//   reads the tags, "READER-LINGER" a reader that keeps running after its last record.
// The real reader does nothing here.
void ActAsStandIn(int fd, int output);
// How many times the next samples record goes to `fd` (it may also send bytes of its own).
uint32_t StandInCopies(int fd);
// Called after each samples record the reader sent to `fd`.
void StandInSamplesSent(int fd);
// Called after a probe reader answered a request on `fd`.
void StandInProbeAnswered(int fd);
bool StandInIgnoresRange();
// Called before the reader reads the tags.
void StandInReadingTags();
// Called when a conversion reader sent its last record.
void StandInFinished();
