// The game started off-screen for the benchmarks that measure its parts:
// initialised on a generated data tree (VOLO_DATA, default build/data) from
// its bin/ directory as the game is, its output silenced.
#pragma once

// Enters the tree's bin/ directory and sets the engine up off-screen with
// the game's routines (the frame routine `frame`); the engine is not yet
// initialised. With `clockStep` above 0 the clock advances by it per frame.
// Returns false, having said why, when there is no tree.
bool PrepareGame(void (*frame)(), double clockStep);

// PrepareGame with the game's own frame procedure at 30 frames per second,
// then the engine initialised and the first frame run (the sounds and the
// start world loaded). Returns false, after saying why, when there is no tree.
bool bench_start_game();

// Standard output goes nowhere while one of these lives (the loaders' lines
// while something is timed).
class BenchQuietStdout {
public:
    BenchQuietStdout();
    ~BenchQuietStdout();
    BenchQuietStdout(const BenchQuietStdout &) = delete;
    BenchQuietStdout &operator=(const BenchQuietStdout &) = delete;

private:
    int saved_;
};
