// The game started off-screen for the benchmarks that measure its parts:
// initialised on a generated data tree (VOLO_DATA, default build/data) from
// its bin/ directory as the game is, with its first frame run (the sounds
// and the prairie loaded), its output silenced.
#pragma once

// Returns false, after saying why, when there is no data tree.
bool bench_start_game();
