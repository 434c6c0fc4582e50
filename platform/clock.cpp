/*
 * Both counters read std::chrono::steady_clock from its epoch, so only differences between
 * readings mean anything.
 */
#include "platform/clock.h"

#include <chrono>

int64_t GVP_clock_micros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t GVP_clock_ticks_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
