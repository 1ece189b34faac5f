/*
 * Supplies a millisecond counter from the steady clock, which wall-clock changes do not move, and
 * a blocking sleep.
 */
#include "platform/ticks.h"

#include <chrono>
#include <thread>

uint32_t GetTickCount()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Sleep(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
