// Owns the angle arithmetic the flight and playback code share.
#include "game/flight/angles.h"

namespace {
constexpr float kPi = 3.141592654f;
}

float AngleDiff(float from, float to)
{
    float d = to - from;
    if (d > kPi) d -= 2.0f * kPi;
    if (d < -kPi) d += 2.0f * kPi;
    return d;
}
