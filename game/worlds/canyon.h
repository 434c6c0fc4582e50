// The canyon: rocks, arches, a river with a waterfall, blinking lights and a
// parked helicopter.
#pragma once

// Enters "..\canyon" and loads its models and the waterfall sequence.
void LoadCanyon();
// Frees the canyon's definitions and the waterfall sequence.
void UnloadCanyon();
// Builds the canyon for a run: terrain, rocks, lights and helicopter, the
// craft at its start, haze and sun. Returns 0.
int PopulateCanyon();
// One frame: the waterfall flows (unless the craft is frozen) and the
// lights blink, 8 frames on and 8 off.
void UpdateCanyon();
// Keeps the craft at least 12 above the canyon's terrain "CANTER" (the
// ground counts as height 0 where the terrain has no cell).
void FollowCanyonGround();
