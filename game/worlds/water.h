// The water world: a sea floor with rocks, kelp, a wreck, sharks and corals
// under a surface layer with islands. Only one layer exists at a time: the
// craft crossing the surface sweeps the scene and builds the other one.
#pragma once

// Enters "..\water" and loads its models (sea floor, layers, corals, sharks).
void LoadWater();
void UnloadWater();
// Starts a run: the craft at its start under water, the sun; the layer the
// craft is in is built by the next UpdateWater.
int PopulateWater();
// One frame: the layer change, the under-water fog by depth, the sliding
// surface textures, the sun's glitter and the sharks' flip-book.
void UpdateWater();
// Keeps the craft above the sea floor and inside the sea's bounds (also the
// water world's contact hook).
void FollowWaterGround();

