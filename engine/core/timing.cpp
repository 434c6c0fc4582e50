/*
 * Keeps a ring of (time, frame number) samples of the clock and turns it into an averaged frame
 * time and an elapsed clock. GVI_timing_init empties the ring, records the origin and takes frame
 * 0's sample. Each GVI_timing_sample pushes one more sample, and drop_old trims the ring by count
 * and by age after every push. GVI_timing_frame_time divides the span of the samples by the span
 * of their frames and caches the result per frame number. A positive clock_step replaces the real
 * clock with a synthetic one and fixes the frame time to that step.
 */
#include "engine/core/timing.h"

#include "platform/clock.h"

namespace {

constexpr int64_t kMinSpan = 40000;   // microseconds
constexpr int64_t kMaxSpan = 500000;  // microseconds
constexpr int kMaxSamples = 399;
constexpr int kMinFrames = 2;

struct Sample {
    int64_t micros;
    int frame;
};

struct TimingState {
    Sample ring[GV_TIMING_RING];
    int head = 0;    // oldest sample
    int count = 0;
    double clock_step = 0.0;
    int64_t synthetic = 0;  // clock of the next synthetic sample, in microseconds
    int64_t origin = 0;     // the first sample's time
    bool tick_counter = false;
    int cached_frame = -1;
    float cached_time = GV_DEFAULT_FRAME_TIME;
};
TimingState g_timing;

const Sample &oldest() { return g_timing.ring[g_timing.head]; }
const Sample &newest() { return g_timing.ring[(g_timing.head + g_timing.count - 1) % GV_TIMING_RING]; }
const Sample &at(int i) { return g_timing.ring[(g_timing.head + i) % GV_TIMING_RING]; }

int64_t now_micros()
{
    if (g_timing.clock_step > 0.0) {
        int64_t t = g_timing.synthetic;
        // Rounded to whole microseconds: a step of 1/60 s adds 16667.
        g_timing.synthetic += (int64_t)(g_timing.clock_step * 1e6 + 0.5);
        return t;
    }
    return g_timing.tick_counter ? GVP_clock_ticks_ms() * 1000 : GVP_clock_micros();
}

void drop_old()
{
    // Keep at most 399 samples and no more than half a second of history,
    // but never less than the 2 frames and 0.04 s the average needs.
    while (g_timing.count > kMaxSamples) {
        g_timing.head = (g_timing.head + 1) % GV_TIMING_RING;
        g_timing.count--;
    }
    while (g_timing.count > kMinFrames && newest().micros - oldest().micros > kMaxSpan) {
        const Sample &next = at(1);
        // Dropping the oldest would make at(1) the oldest; stop if that would leave less than 0.04
        // s of span, so an average stays possible after a long stall.
        if (newest().micros - next.micros < kMinSpan) break;
        g_timing.head = (g_timing.head + 1) % GV_TIMING_RING;
        g_timing.count--;
    }
}

} // namespace

void GVI_timing_reset()
{
    // The tick counter choice is set apart from init, so a reset keeps it.
    bool tick = g_timing.tick_counter;
    g_timing = TimingState();
    g_timing.tick_counter = tick;
}

void GVI_timing_init(double clock_step)
{
    GVI_timing_reset();
    g_timing.clock_step = clock_step;
    g_timing.origin = now_micros();
    GVI_timing_push_sample(g_timing.origin, 0);
}

void GVI_timing_use_tick_counter(bool use) { g_timing.tick_counter = use; }

void GVI_timing_push_sample(int64_t micros, int frame)
{
    // Taken before head moves: on a full ring it is the oldest slot, which the new sample
    // overwrites.
    int slot = (g_timing.head + g_timing.count) % GV_TIMING_RING;
    if (g_timing.count == GV_TIMING_RING) {
        g_timing.head = (g_timing.head + 1) % GV_TIMING_RING;
        g_timing.count--;
    }
    g_timing.ring[slot] = {micros, frame};
    g_timing.count++;
    drop_old();
}

int GVI_timing_sample(int frame)
{
    int64_t t = now_micros();
    if (t < 0) return -1;
    GVI_timing_push_sample(t, frame);
    return 0;
}

float GVI_timing_frame_time(int frame)
{
    // Samples pushed later in the same frame do not change the answer.
    if (frame == g_timing.cached_frame) return g_timing.cached_time;
    float t = GV_DEFAULT_FRAME_TIME;
    if (g_timing.count >= kMinFrames) {
        int64_t span = newest().micros - oldest().micros;
        int frames = newest().frame - oldest().frame;
        // Example: 100000 µs between oldest and newest over 6 frames gives about 0.0167 s; less
        // than 0.04 s of span, or no frame advance, keeps the 1/30 s default.
        if (frames >= kMinFrames - 1 && span >= kMinSpan && frames > 0)
            t = (float)((double)span / frames / 1e6);
    }
    if (g_timing.clock_step > 0.0) t = (float)g_timing.clock_step;
    g_timing.cached_frame = frame;
    g_timing.cached_time = t;
    return t;
}

double GVI_timing_clock()
{
    if (g_timing.count == 0) return 0.0;
    return (double)(newest().micros - g_timing.origin) / 1e6;
}

int GVI_timing_sample_count() { return g_timing.count; }
