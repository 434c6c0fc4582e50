// Angle helpers of the flight code.
#pragma once

inline constexpr float kPi = 3.141592654f;
inline constexpr float kTwoPi = 6.2831855f;

// The turn from `from` to `to` taken the short way, in -pi..pi for angles
// less than a turn apart.
float AngleDiff(float from, float to);
// An angle beyond a full turn either way brought back by one turn (angles
// that only ever change by small steps stay within two turns of zero).
float UnwindOnce(float angle);
