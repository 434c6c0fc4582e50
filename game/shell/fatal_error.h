// Ending the program from inside the game: the fatal error of the loaders
// and the refusal to start.
#pragma once

// Prints "Error in function NAME.", runs the shutdown and ends the program
// with status -1.
[[noreturn]] void FatalError(const char *functionName);

// Runs the game's and the engine's shutdown once, then ends the program with
// `status`.
[[noreturn]] void ExitProgram(int status);
