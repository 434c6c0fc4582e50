// The prairie: farmland with a town, a lake, masts, threats and the five
// power buoys of the mission (the start world).
#pragma once

// Enters "..\prairie" and loads its bank, models and sequences, the
// billboard the options ask for, then the buoys.
void LoadPrairie();
// Loads the buoy and marker models and the marker sequence from "..\junk",
// then goes back to "..\prairie".
void LoadBuoys();
// Frees the prairie's definitions and sequences.
void UnloadPrairie();
// Builds the prairie for a run: terrain, town, threats, scenery by the
// complexity option, sounds, the craft at its start, fog and sun, the power
// buoys. Returns 0, or -1 when the overlay's fuel icons are missing.
int PopulatePrairie();
// One frame of the prairie's animation: sequences, mast lights, train,
// random planes, sky.
void UpdatePrairie();
