#pragma once
#include <cstdint>

// Milliseconds since an arbitrary start; wraps like the 32-bit tick count it stands for,
// so differences must be taken in unsigned 32-bit arithmetic.
uint32_t GetTickCount();

void Sleep(uint32_t ms);
