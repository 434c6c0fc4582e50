// The ground height query of the current world.
#pragma once

// Height given where the world has no ground under a point.
inline constexpr float kNoGroundHeight = -1528.0f;

// Replaces p[1] by the height of the current world's ground surface under
// (p[0], p[2]): the highest ground at or below y 0, else the lowest above it.
// Without a surface there, or without one at all, p[1] becomes -1528.
void GroundHeight(float p[3]);
