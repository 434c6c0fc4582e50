// Frame timing: a ring of 400 samples of the wall clock, averaged over the
// last half second into the frame time that the engine and the game read.
#pragma once
#include <cstdint>

inline constexpr int GV_TIMING_RING = 400;
inline constexpr float GV_DEFAULT_FRAME_TIME = 1.0f / 30.0f;

// Clears the ring and takes the first sample. `clock_step` > 0 makes the
// clock advance by exactly that many seconds per sample.
void GVI_timing_init(double clock_step);
// Makes the millisecond tick counter drive the samples (as when the
// high-resolution counter is unusable).
void GVI_timing_use_tick_counter(bool use);
// Takes the sample of `frame` and drops old ones. Returns 0, or -1 when no
// sample could be taken.
int GVI_timing_sample(int frame);
// Averaged frame time for `frame`, computed once per frame number.
float GVI_timing_frame_time(int frame);
// Seconds of the latest sample since the first one.
double GVI_timing_clock();
int GVI_timing_sample_count();

// Empties the ring without taking a sample (tests feed samples by hand).
void GVI_timing_reset();
// A sample made by hand, for tests of the averaging rules.
void GVI_timing_push_sample(int64_t micros, int frame);
