// The ground height query of the current world, and the height of a named
// surface under a point that the worlds' ground-following uses.
#pragma once

struct GV_Sur;

// Height given where the world has no ground under a point.
inline constexpr float kNoGroundHeight = -1528.0f;

// Replaces p[1] by the height of the current world's ground surface under
// (p[0], p[2]): the highest ground at or below y 0, else the lowest above it.
// Without a surface there, or without one at all, p[1] becomes -1528.
void GroundHeight(float p[3]);

// The height of `sur` under (p[0], p[2]) seen from p: the highest ground at
// or below p[1], else the lowest above it; `none` where the surface has no
// ground there, or when `sur` is null.
float SurfaceHeightUnder(GV_Sur *sur, const float p[3], float none);
