// Reading the game's data files and moving between the data directories.
// Names may use "\" as separator (the data tree's own spelling).
#pragma once
#include <cstdint>
#include <vector>

// Reads a whole regular file. Returns 0, or -1 with `bytes` empty when it
// cannot be opened or read, or is not a regular file (a directory, a FIFO or
// a device is refused rather than read or waited on).
int ReadDataFile(const char *path, std::vector<uint8_t> *bytes);

// Makes `dir` the working directory. Returns 0 or -1.
int ChangeDataDirectory(const char *dir);
