// Owns the angle and distance arithmetic the flight, combat and playback
// code share.
#include "game/flight/angles.h"

#include <cmath>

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

float WrapAngle(float angle)
{
    // The quotient is truncated toward zero and rounded up to an even count of pi, so only whole
    // turns come off; for example, 4.0 gives k=1, which becomes 2, and 4.0 - 2pi is about -2.28,
    // while anything in (-pi, pi) gives k=0 and is returned unchanged.
    int k = (int)(angle / kPi);
    if (k == 0) return angle;
    int turns = k < 0 ? -k : k;
    turns += turns & 1;  // up to even: whole turns
    return angle - (float)(k < 0 ? -turns : turns) * kPi;
}

float TurnTowards(float current, float wanted, float step)
{
    float d = WrapAngle(wanted - current);
    if (d > step) d = step;
    if (d < -step) d = -step;
    return current + d;
}

namespace {
float combine(float a, float b)
{
    a = std::fabs(a), b = std::fabs(b);
    // For (3, 4) this gives 4 + 1 = 5, which is exact; for (1, 1) it gives about 1.33, against a
    // true 1.41.
    return a > b ? a + b * 0.33333334f : b + a * 0.33333334f;
}
} // namespace

float ApproxDistance2D(float dx, float dz) { return combine(dx, dz); }

float ApproxDistance(float dx, float dy, float dz) { return combine(combine(dx, dz), dy); }
