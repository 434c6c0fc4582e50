// Owns the window of the last 15 frame durations.
#include "game/shell/frame_time_window.h"

namespace {
struct FrameTimeWindow {
    float slots[kFrameTimeSlots];
    int index;
};
FrameTimeWindow g_window;
} // namespace

int FrameTimeWindowCreate()
{
    // Every slot starts at 1/30 s and the first push writes slot 10, so early means are not
    // dragged towards zero.
    for (float &s : g_window.slots) s = 1.0f / 30.0f;
    g_window.index = 9;
    return 0;
}

// Zeroes slots and index; a push after this averages mostly zeros.
void FrameTimeWindowFree() { g_window = FrameTimeWindow{}; }

float FrameTimeWindowPush(float seconds)
{
    g_window.index = (g_window.index + 1) % kFrameTimeSlots;
    g_window.slots[g_window.index] = seconds;
    float sum = 0.0f;
    for (float s : g_window.slots) sum += s;
    // Always the mean of all 15 slots, e.g. one 0.1 s push into a fresh window gives (14/30 + 0.1)
    // / 15, about 0.0378.
    return sum / kFrameTimeSlots;
}
