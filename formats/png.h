// PNG images through libpng: 8-bit RGBA, rows top to bottom.
#pragma once
#include <string>
#include <vector>

// Writes the image to a temporary file beside `path` and renames it into
// place; only a new or regular file is replaced (a link, FIFO or device of
// that name is left alone). Returns 0, or -1 with a message on the error
// stream.
int png_write_rgba(const std::string &path, int width, int height, const unsigned char *rgba);
// Reads any PNG as 8-bit RGBA. Returns 0, or -1.
int png_read_rgba(const std::string &path, int *width, int *height, std::vector<unsigned char> *rgba);
