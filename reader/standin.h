#pragma once

// In the test build of the reader (TONVERA_READER_STANDIN), a marker near the start of
// the source makes the reader fail the way a hostile file could make it fail:
// "READER-CRASH" a segmentation fault, "READER-HOG" allocation without end,
// "READER-SPIN" a loop that never answers, "READER-MIDWAY" a segmentation fault after
// the second samples record, "READER-LIE" a record of a type that does not exist (written to
// `output`), "READER-WHOLE" the whole source sent when a range of it was asked for,
// "READER-ALIEN" and "READER-BLOAT" a header of an unknown type or of samples over a frame
// and then silence, "READER-TAGCRASH" a segmentation fault while it reads the tags,
// "READER-LINGER" a reader that keeps running after its last record. The real reader
// does nothing here.
void ActAsStandIn(int fd, int output);
// Called after each samples record the reader sent.
void StandInSamplesSent();
bool StandInIgnoresRange();
// Called before the reader reads the tags.
void StandInReadingTags();
// Called when a conversion reader sent its last record.
void StandInFinished();
