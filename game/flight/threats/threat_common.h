// What the threats' routines share: the frame time, where the craft is from
// them, making a threat's instance, its parts, the ground under it.
#pragma once

#include "engine/core/obd.h"
#include "game/flight/object_state.h"

// Seconds since the last frame (0: the routines do nothing).
float StepTime();
// The craft's distance on x and z, and in space (the quick distance).
float CraftDistance2D(const float p[3]);
float CraftDistance(const float p[3]);
// Unit vector from `p` to the craft.
void DirectionToCraft(const float p[3], float dir[3]);
// An instance of `definition` with `state` as its sim data and the routines
// given (either may be null), added to the scene; on failure the state is
// freed and null returned.
GV_Obi *PlaceThreat(const char *definition, ObjectState *state, GV_ObiRoutine sim, GV_ObiRoutine predraw);
// A named part inside `obi` (".../name"), or null.
GV_Obi *PartOf(GV_Obi *obi, const char *path);
// The ground height of the current world at (x, z).
float GroundAt(float x, float z);
// A random value of lo..hi from a 15-bit random number, as the area
// placements draw them.
float RandomIn(float lo, float hi);
// Size of the instance's own box (x, y, z).
void BoxSize(GV_Obi *obi, float size[3]);
