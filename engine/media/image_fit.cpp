/*
 * Computes the size an image is fitted to for texture hardware and rescales 8-bit pixels to that
 * size. GVI_fit_size applies the limits in a fixed order: largest edge, power of two, square, then
 * aspect ratio, so a later rule can undo an earlier one. GVI_rescale_bilinear precomputes, for
 * each column and each row, the two source neighbours and a weight. It then blends four texels per
 * output component in fixed point.
 */
#include "engine/media/image_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

int largest_power_of_two_not_above(int edge)
{
    // Edge 300 gives 256; edge 1 gives 1.
    int p = 1;
    while (p <= edge / 2) p *= 2;
    return p;
}

// Source sample positions of each destination column or row: the two
// neighbours and the weight of the second, in 1/256 steps.
struct Tap {
    int a, b, w;
};

void make_taps(int src, int dst, std::vector<Tap> &taps)
{
    taps.resize((size_t)dst);
    double step = (double)src / dst;
    for (int i = 0; i < dst; i++) {
        // Centres are aligned: shrinking 4 to 2 puts column 0 at 0.5 (texels 0 and 1, weight 128)
        // and column 1 at 2.5.
        double pos = (i + 0.5) * step - 0.5;
        pos = std::clamp(pos, 0.0, (double)(src - 1));
        int a = (int)pos;
        int b = std::min(a + 1, src - 1);
        taps[(size_t)i] = {a, b, (int)std::lround((pos - a) * 256.0)};
    }
}

} // namespace

void GVI_fit_size(int width, int height, const GVI_FitRules &rules, int *fitted_width, int *fitted_height)
{
    int w = width, h = height;
    if (rules.size_max > 0) {
        w = std::min(w, rules.size_max);
        h = std::min(h, rules.size_max);
    }
    if (rules.power_of_two) {
        if (w >= 2) w = largest_power_of_two_not_above(w);
        if (h >= 2) h = largest_power_of_two_not_above(h);
    }
    if (rules.square) w = h = std::min(w, h);
    // The hardware takes aspect ratios up to 8:1.
    if (w < h / 8) w = h / 8;
    // Example: in 1024 x 64, h is below 1024 / 8, so h becomes 128.
    if (h < w / 8) h = w / 8;
    *fitted_width = w;
    *fitted_height = h;
}

int GVI_rescale_bilinear(const uint8_t *src, int sw, int sh, int components, uint8_t *dst, int dw, int dh)
{
    if (!src || !dst || sw < 1 || sh < 1 || dw < 1 || dh < 1 || components < 1 || components > 4) return -1;
    std::vector<Tap> xs, ys;
    make_taps(sw, dw, xs);
    make_taps(sh, dh, ys);
    const size_t stride = (size_t)sw * components;
    for (int y = 0; y < dh; y++) {
        const Tap &ty = ys[(size_t)y];
        const uint8_t *r0 = src + (size_t)ty.a * stride, *r1 = src + (size_t)ty.b * stride;
        uint8_t *out = dst + (size_t)y * dw * components;
        for (int x = 0; x < dw; x++) {
            const Tap &tx = xs[(size_t)x];
            const uint8_t *p00 = r0 + (size_t)tx.a * components, *p01 = r0 + (size_t)tx.b * components;
            const uint8_t *p10 = r1 + (size_t)tx.a * components, *p11 = r1 + (size_t)tx.b * components;
            for (int c = 0; c < components; c++) {
                int top = p00[c] * (256 - tx.w) + p01[c] * tx.w;
                int bottom = p10[c] * (256 - tx.w) + p11[c] * tx.w;
                // The weights multiply to a total of 65536, so adding 32768 and shifting by 16
                // rounds to nearest; 255 x 65536 still fits an int.
                int v = top * (256 - ty.w) + bottom * ty.w;
                *out++ = (uint8_t)((v + 32768) >> 16);
            }
        }
    }
    return 0;
}
