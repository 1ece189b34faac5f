#pragma once
#include "engine/conversion_task.h"
#include "engine/run_state.h"
#include "platform/thread.h"

#include <cstdint>

// Waits for a stage thread to end, at most boundMs of time that counts: time spent
// paused while the batch runs does not count, so a user who pauses near the end of a
// file does not get the encoder abandoned. True when the thread ended (or was none).
bool WaitForStage(const ThreadHandle& thread, const RunState& run, uint32_t boundMs);

// Settles a task's MP3 once its stages were waited for: a task whose encoder has not begun
// to rename its MP3 is abandoned (it never renames it later); one whose encoder is renaming
// it is waited for, at most boundMs. True when the MP3 got its final name.
bool WaitForOutput(CConversionTask& task, uint32_t boundMs);
