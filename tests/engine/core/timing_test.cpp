// Frame-time averaging over the sample ring.
#include <gtest/gtest.h>

#include "engine/core/timing.h"

namespace {
void start_ring()
{
    GVI_timing_reset();
    GVI_timing_push_sample(0, 0);
}
} // namespace

TEST(Timing, DefaultUntilEnoughHistory)
{
    GVI_timing_init(0.0);
    // One sample only: the default frame time.
    EXPECT_FLOAT_EQ(GVI_timing_frame_time(1000), 1.0f / 30.0f);
}

TEST(Timing, AverageOfHalfSecondWindow)
{
    start_ring();
    // 100 frames of 10 ms: only the last 0.5 s count.
    for (int f = 1; f <= 100; f++) GVI_timing_push_sample((int64_t)f * 10000, f);
    EXPECT_NEAR(GVI_timing_frame_time(100), 0.010f, 1e-6);
    EXPECT_LE(GVI_timing_sample_count(), 52);
}

TEST(Timing, ShortSpanGivesDefaultAndCacheHoldsWithinFrame)
{
    start_ring();
    GVI_timing_push_sample(1000, 1);  // 1 ms over one frame: below 0.04 s
    GVI_timing_push_sample(2000, 2);
    float before = GVI_timing_frame_time(2);
    EXPECT_FLOAT_EQ(before, 1.0f / 30.0f);
    GVI_timing_push_sample(100000, 3);
    EXPECT_FLOAT_EQ(GVI_timing_frame_time(2), before);  // same frame: cached
    EXPECT_NEAR(GVI_timing_frame_time(3), 0.1f / 3.0f, 1e-6);
}

TEST(Timing, SlowFramesKeepTwoSamples)
{
    start_ring();
    for (int f = 1; f <= 5; f++) GVI_timing_push_sample((int64_t)f * 800000, f);  // 0.8 s frames
    EXPECT_GE(GVI_timing_sample_count(), 2);
    EXPECT_NEAR(GVI_timing_frame_time(5), 0.8f, 1e-5);
}

TEST(Timing, TickCounterAndFixedStep)
{
    GVI_timing_use_tick_counter(true);
    GVI_timing_init(0.0);
    EXPECT_EQ(GVI_timing_sample(1), 0);
    GVI_timing_use_tick_counter(false);

    GVI_timing_init(0.05);
    for (int f = 1; f <= 20; f++) GVI_timing_sample(f);
    EXPECT_DOUBLE_EQ(GVI_timing_clock(), 1.0);
    EXPECT_FLOAT_EQ(GVI_timing_frame_time(20), 0.05f);
}
