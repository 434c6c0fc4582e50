// Opening and reading the files the readers are given. Only regular files
// are read (terminals too where a caller asks for them): a directory, a FIFO
// or a device named where a file is expected gives a reason instead of an
// exception, a read that waits for ever or one that never ends.
#pragma once
#include <cstdint>
#include <vector>

// Reasons besides errno values.
constexpr int FMT_FILE_NOT_REGULAR = -1;

enum FmtOpenFlags {
    FMT_OPEN_TERMINALS = 1,  // a terminal is accepted too (interactive command input)
};

// Opens a file for reading without becoming its controlling terminal and
// without blocking on a FIFO; the descriptor is returned in blocking mode.
// Returns 0 with *fd set, or the reason (an errno value, EISDIR for a
// directory, FMT_FILE_NOT_REGULAR for anything else that is no regular file).
int fmt_open_file(const char *path, int flags, int *fd);

// Reads a whole regular file. Returns 0, or the reason as above.
int fmt_read_file(const char *path, std::vector<uint8_t> *out);

// The text of a reason: strerror's, or "not a regular file".
const char *fmt_file_error(int reason);
