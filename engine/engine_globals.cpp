#include "engine/conversion_task.h"

// Keeps the 16 most significant bits of every decoded sample.
uint32_t g_sampleMask = 0xFFFF0000u;

const char* const kEncoderLibraryName = "liblame_enc.so";
