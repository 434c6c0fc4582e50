// Starting the game inside a benchmark as the program starts it: from the
// generated data tree's bin/ directory (VOLO_DATA, default build/data),
// off-screen, with the game's routines registered with the engine.
#pragma once

// Standard output (the loaders' lines) goes nowhere while one lives.
class QuietStdout {
public:
    QuietStdout();
    ~QuietStdout();

private:
    int saved_;
};

// Enters the tree's bin/ directory and sets the engine up off-screen with
// the game's routines (the frame routine `frame`); the engine is not yet
// initialised. With `clockStep` above 0 the clock advances by it per frame.
// Returns false, having said why, when there is no tree.
bool PrepareGame(void (*frame)(), double clockStep);
