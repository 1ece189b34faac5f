#include "engine/conversion_task.h"

std::shared_ptr<RunState> g_convProg;
std::shared_ptr<CConversionTask> g_currentTask;
std::shared_ptr<SampleRing> g_decodeRing;
std::shared_ptr<SampleRing> g_encodeRing;

// Keeps the 16 most significant bits of every decoded sample.
uint32_t g_sampleMask = 0xFFFF0000u;

const char* const kEncoderLibraryName = "liblame_enc.so";
