// Reading the game's data files and moving between the data directories.
// Names may use "\" as separator (the data tree's own spelling).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Reads a whole regular file. Returns 0, or -1 with `bytes` empty when it
// cannot be opened or read, or is not a regular file (a directory, a FIFO or
// a device is refused rather than read or waited on).
int ReadDataFile(const char *path, std::vector<uint8_t> *bytes);

// Makes `dir` the working directory. Returns 0 or -1.
int ChangeDataDirectory(const char *dir);

// Saving without ever leaving a half-written file: the bytes go to a new
// file beside `path` ("<path>.tmp"), flushed to the disk, which is then
// renamed over `path`. A crash before the rename leaves the old file as it
// was; after it, the new one. Returns 0, or -1 with `why` saying what failed
// (the temporary file is removed).
int WriteDataFileSafely(const char *path, std::span<const uint8_t> bytes, std::string *why = nullptr);
// The two halves of WriteDataFileSafely: the flushed temporary file, and the
// rename that replaces `path` with it.
int WriteTemporaryBeside(const char *path, std::span<const uint8_t> bytes, std::string *temp, std::string *why);
int ReplaceWithTemporary(const std::string &temp, const char *path, std::string *why);
