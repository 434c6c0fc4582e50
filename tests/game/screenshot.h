// A screenshot of the game read back for a test: its pixels, and which of
// them look a certain way inside a rectangle of the overlay's coordinates
// (-1..1 across, -1..1 from bottom to top).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "formats/png.h"

struct Screenshot {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;

    // False when the file cannot be read as a PNG.
    bool read(const std::string &path) { return png_read_rgba(path, &w, &h, &rgba) == 0; }
    // The pixel at column x, row y (0 at the top).
    const unsigned char *at(int x, int y) const { return &rgba[((size_t)y * w + x) * 4]; }

    // For each pixel of the rectangle (x0, y0)-(x1, y1), whether `is` holds.
    std::vector<bool> mask(float x0, float y0, float x1, float y1, bool (*is)(int, int, int)) const
    {
        std::vector<bool> m;
        for (int y = (int)((1 - y1) * h / 2); y < (int)((1 - y0) * h / 2); y++)
            for (int x = (int)((x0 + 1) * w / 2); x < (int)((x1 + 1) * w / 2); x++) {
                const unsigned char *p = at(x, y);
                m.push_back(is(p[0], p[1], p[2]));
            }
        return m;
    }
    // Pixels of the rectangle (x0, y0)-(x1, y1) for which `is` holds.
    int count(float x0, float y0, float x1, float y1, bool (*is)(int, int, int)) const
    {
        std::vector<bool> m = mask(x0, y0, x1, y1, is);
        return (int)std::count(m.begin(), m.end(), true);
    }
};
