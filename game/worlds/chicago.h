// Chicago: a city at night, streets, a river and towers with lit windows.
// Nothing in it moves: it has no animation and no ground-following (the
// craft's contact step still bounces off its geometry).
#pragma once

// Enters "..\chicago" and loads its ground, buildings and lit windows.
void LoadChicago();
void UnloadChicago();
// Starts a run: the city, the craft above the lakefront, the night fog and
// the sun. Returns 0.
int PopulateChicago();
