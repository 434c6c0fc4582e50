// Owns the angle arithmetic the flight and playback code share.
#include "game/flight/angles.h"

float AngleDiff(float from, float to)
{
    float d = to - from;
    if (d > kPi) d -= 2.0f * kPi;
    if (d < -kPi) d += 2.0f * kPi;
    return d;
}

float UnwindOnce(float angle)
{
    if (angle > kTwoPi) return angle - kTwoPi;
    if (angle < -kTwoPi) return angle + kTwoPi;
    return angle;
}
