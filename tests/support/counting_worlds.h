// A world table whose rows only count the calls of their routines, for
// tests of the frame procedure, the run steps and the arcade cycle.
#pragma once

#include "game/shell/game_state.h"

struct WorldCalls {
    int load[kWorldCount], unload[kWorldCount], populate[kWorldCount];
};
extern WorldCalls g_world_calls;

// Releases the world loaded, fills the table with counting rows (no attract
// tracks) and zeroes the counts.
void install_counting_worlds();
