#pragma once
#include "engine/run_state.h"
#include "platform/thread.h"

#include <cstdint>

// Waits for a stage thread to end, at most boundMs of time that counts: time spent
// paused while the batch runs does not count, so a user who pauses near the end of a
// file does not get the encoder abandoned. True when the thread ended (or was none).
bool WaitForStage(const ThreadHandle& thread, const RunState& run, uint32_t boundMs);
