// Fitting an image to what the texture hardware accepts: the size rules of
// texture definition (largest edge, powers of two, squares, aspect ratio at
// most 8) and bilinear rescaling of 8-bit interleaved components.
#pragma once
#include <cstdint>

struct GVI_FitRules {
    int size_max;      // largest edge (0 or less: no limit)
    int power_of_two;  // 1: each edge becomes the largest power of two not above it
    int square;        // 1: both edges become the smaller one
};

// The fitted size of a width x height image (both at least 1).
void GVI_fit_size(int width, int height, const GVI_FitRules &rules, int *fitted_width, int *fitted_height);

// Rescales src (sw x sh, `components` bytes per pixel) into dst (dw x dh)
// with bilinear filtering, texel centres aligned. Returns 0, or -1 for an
// empty size or a component count outside 1..4.
int GVI_rescale_bilinear(const uint8_t *src, int sw, int sh, int components, uint8_t *dst, int dw, int dh);
