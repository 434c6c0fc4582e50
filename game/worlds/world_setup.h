// What the worlds' Populate routines share: their instances added to the
// scene, the craft put at the world's start, and the air (haze and sun) the
// world is seen in.
#pragma once

#include "game/worlds/world_positions.h"

struct GV_Obi;

// An instance of `definition` added to the scene; null (and nothing added)
// when there is no such definition.
GV_Obi *AddToScene(const char *definition);

// The craft at `start`, its instance moved with it.
void PlaceCraft(const positions::Pose &start);

struct Sunlight {
    float direction[3];
    float colour[4];
    float ambient[4];
};
// The low, warm afternoon sun of the canyon, the sea and the city.
inline constexpr Sunlight kLowSun = {{-0.3f, 0.43852f, 0.76704f}, {1.0f, 0.9f, 0.58f, 0.0f}, {0.21f, 0.18f, 0.35f, 0.0f}};

void SetSunlight(const Sunlight &sun);
// The haze's colour and its far distance.
void SetHaze(const float colour[4], float far);
// The haze thickening with the square of the distance, and switched on.
void SetHazeSquaredAndOn();
