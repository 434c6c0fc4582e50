// Angle and distance helpers of the flight code.
#pragma once

inline constexpr float kPi = 3.141592654f;
inline constexpr float kTwoPi = 6.2831855f;

// The turn from `from` to `to` taken the short way, in -pi..pi for angles
// less than a turn apart.
float AngleDiff(float from, float to);
// An angle beyond a full turn either way brought back by one turn (angles
// that only ever change by small steps stay within two turns of zero).
float UnwindOnce(float angle);
// Any angle brought into (-pi, pi) by whole turns.
float WrapAngle(float angle);
// `current` turned towards `wanted` the short way by at most `step`.
float TurnTowards(float current, float wanted, float step);
// A quick distance: the larger of two components plus a third of the
// smaller, over x and z, then over that and y.
float ApproxDistance(float dx, float dy, float dz);
// The same over x and z only.
float ApproxDistance2D(float dx, float dz);
