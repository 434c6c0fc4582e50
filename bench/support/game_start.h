// The game started off-screen for the benchmarks that measure its parts:
// initialised on a generated data tree (VOLO_DATA, default build/data) from
// its bin/ directory as the game is, with its first frame run (the sounds
// and the start world loaded), its output silenced.
#pragma once

// Returns false, after saying why, when there is no data tree.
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
