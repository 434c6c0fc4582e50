// The water world: a sea floor with rocks, kelp, a wreck and corals under a
// surface layer with islands.
#pragma once

// Enters "..\water" and loads its models (sea floor, layers, corals, sharks).
void LoadWater();
void UnloadWater();
