// A screenshot of the game read back for a test, and the count of its
// pixels that look a certain way inside a rectangle of the overlay's
// coordinates (-1..1 across, -1..1 from bottom to top).
#pragma once

#include <string>
#include <vector>

#include "formats/png.h"

struct Screenshot {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;

    // False when the file cannot be read as a PNG.
    bool load(const std::string &path) { return png_read_rgba(path, &w, &h, &rgba) == 0; }

    // Pixels of the rectangle (x0, y0)-(x1, y1) for which `is` holds.
    int count(float x0, float y0, float x1, float y1, bool (*is)(int, int, int)) const
    {
        int n = 0;
        for (int y = (int)((1 - y1) * h / 2); y < (int)((1 - y0) * h / 2); y++)
            for (int x = (int)((x0 + 1) * w / 2); x < (int)((x1 + 1) * w / 2); x++) {
                const unsigned char *p = &rgba[((size_t)y * w + x) * 4];
                n += is(p[0], p[1], p[2]);
            }
        return n;
    }
};
