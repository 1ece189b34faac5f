#pragma once
#include "engine/mp4/mp4ff.h"

#include <cstdio>

// The MP4 reader's callback record over a source file opened for binary reading.
mp4ff_callback_t Mp4FileCallbacks(FILE* file);
