// Angle helpers of the flight code.
#pragma once

// The turn from `from` to `to` taken the short way, in -pi..pi for angles
// less than a turn apart.
float AngleDiff(float from, float to);
