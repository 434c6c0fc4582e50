// Time sources: a high-resolution counter and a millisecond tick counter.
#pragma once
#include <cstdint>

// Microseconds of the high-resolution counter (monotonic).
int64_t GVP_clock_micros();
// Milliseconds of the tick counter (monotonic).
int64_t GVP_clock_ticks_ms();
