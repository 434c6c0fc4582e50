// The moving average of frame durations the spaceball flight model steers by.
#pragma once

inline constexpr int kFrameTimeSlots = 15;

// Fills every slot with 1/30 s and puts the slot index at 9. Returns 0.
int FrameTimeWindowCreate();
// Empties the window (shutdown).
void FrameTimeWindowFree();
// Stores a duration in the next slot (wrapping after the 15th) and returns
// the mean of all slots.
float FrameTimeWindowPush(float seconds);
