/*
 * Procedural painters that draw textures into a Canvas. The noise fill, noise overlay and
 * camouflage sample tile_fbm2 with x spanning 0..cells across the width and y spanning 0..cy down
 * the height. They pass those counts as the repeat, so the result tiles. Blocks, planks, stripes,
 * windows, glow and gradient write colours directly, and blocks and planks take a per-piece
 * brightness jitter from an Rng built from the seed.
 */
#include "tools/contentgen/texlib.h"

#include "tools/contentgen/noise.h"

#include <cmath>

namespace cg {

// Masked to 31 bits, so the seed stays non-negative if it is read as a signed int.
uint32_t seed_of(const std::string &name) { return uint32_t(name_hash(name) & 0x7fffffff); }

void add_noise(Canvas &c, double amp, int cells, uint32_t seed, int octaves) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // The vertical cell count keeps cells square. A 256x128 canvas with cells 8 gets 4
            // rows, and never fewer than 1.
            int cy = std::max(1, cells * c.h / c.w);
            double n = tile_fbm2(double(x) * cells / c.w, double(y) * cy / c.h, cells, cy, seed, octaves);
            Colour &p = c.at(x, y);
            p.r = float(clamp01(p.r + amp * n));
            p.g = float(clamp01(p.g + amp * n));
            p.b = float(clamp01(p.b + amp * n));
        }
}

void noise_fill(Canvas &c, Colour base, double amp, int cells, uint32_t seed, int octaves) {
    int cy = std::max(1, cells * c.h / c.w);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            double n = tile_fbm2(double(x) * cells / c.w, double(y) * cy / c.h, cells, cy, seed, octaves);
            // Brightness factor is 1 + amp * n. For example, amp 0.12 with n 0.5 makes the base 6%
            // brighter.
            c.at(x, y) = shade(base, 1 + amp * n);
        }
}

void camo(Canvas &c, const std::vector<Colour> &colours, int cells, uint32_t seed) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            int cy = std::max(1, cells * c.h / c.w);
            double n = tile_fbm2(double(x) * cells / c.w, double(y) * cy / c.h, cells, cy, seed, 3);
            double m = 0.5 + 0.5 * n;
            // Scaling by 1.2 and shifting by 0.1 of the count lets the outermost colours win
            // before m reaches 0 or 1. With 3 colours, m 0.5 gives 1.5 (index 1), m 0 gives -0.3
            // (clamped to 0), and m 1 gives 3.3 (clamped to 2).
            int k = std::clamp(int(m * colours.size() * 1.2 - 0.1 * colours.size()), 0, int(colours.size()) - 1);
            c.at(x, y) = colours[size_t(k)];
        }
}

void blocks(Canvas &c, int rows, int cols, Colour face, Colour mortar, double mortar_px, double jitter, uint32_t seed,
            bool offset_rows) {
    c.fill(mortar);
    double bh = double(c.h) / rows, bw = double(c.w) / cols;
    Rng rng(seed);
    for (int r = 0; r < rows; ++r) {
        // Odd rows shift by half a block when offset_rows is set.
        double off = offset_rows && (r & 1) ? bw / 2 : 0;
        // k runs one block past each side, so shifted rows still cover both canvas edges.
        for (int k = -1; k <= cols; ++k) {
            // Each block is inset by half the mortar width on every side, leaving a mortar_px gap
            // of the mortar fill between neighbours.
            double x0 = k * bw + off + mortar_px / 2, x1 = (k + 1) * bw + off - mortar_px / 2;
            double y0 = r * bh + mortar_px / 2, y1 = (r + 1) * bh - mortar_px / 2;
            Colour f = shade(face, 1 + jitter * rng.signed_unit());
            c.polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, f, true);
        }
    }
}

void planks(Canvas &c, int count, Colour wood, double jitter, uint32_t seed) {
    Rng rng(seed);
    double pw = double(c.w) / count;
    for (int k = 0; k < count; ++k) {
        Colour f = shade(wood, 1 + jitter * rng.signed_unit());
        // Each plank gets its own grain seed, so neighbouring planks do not share a grain pattern.
        uint32_t s = seed + uint32_t(k) * 31u;
        for (int y = 0; y < c.h; ++y)
            for (int x = int(k * pw); x < int((k + 1) * pw) && x < c.w; ++x) {
                double grain = tile_noise(x * 0.6, y * 8.0 / c.h, 0, s) * 0.12;
                // The first column of each plank is darkened to 55% to draw the seam.
                double edge = (x == int(k * pw)) ? 0.55 : 1.0;
                c.at(x, y) = shade(f, (1 + grain) * edge);
            }
    }
}

void hazard(Canvas &c, Colour a, Colour b, double period) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // Stripes run along lines of constant x + y. With period 16, x + y = 5 gives t 0.31
            // (colour a) and x + y = 10 gives 0.63 (colour b), so each band is half a period wide.
            double t = std::fmod(x + y + period * 8, period) / period;
            c.at(x, y) = t < 0.5 ? a : b;
        }
}

void windows(Canvas &c, double x0, double y0, double w, double h, double px, double py, int nx, int ny, Colour glass,
             Colour frame) {
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            double x = x0 + i * px, y = y0 + j * py;
            // The frame is drawn first, one pixel larger on every side; the glass drawn over it
            // leaves a 1-pixel border.
            c.rect(x - 1, y - 1, x + w + 1, y + h + 1, frame);
            c.rect(x, y, x + w, y + h, glass);
        }
}

void radial_glow(Canvas &c, double inner, double outer, double power) {
    double cx = c.w / 2.0, cy = c.h / 2.0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // Distance is normalised by half-width and half-height, so d is 1 at the middle of
            // each edge and the glow is elliptical on a non-square canvas. With inner 0.25, outer
            // 1 and power 1.5, d 0.625 gives (1 - 0.5)^1.5, about 0.35.
            double d = std::hypot((x + 0.5 - cx) / cx, (y + 0.5 - cy) / cy);
            double a = d <= inner ? 1 : d >= outer ? 0 : std::pow(1 - (d - inner) / (outer - inner), power);
            c.at(x, y) = col(1, 1, 1, a);
        }
}

void vshade(Canvas &c, double top, double bottom) {
    for (int y = 0; y < c.h; ++y) {
        // A single-row canvas uses the top factor.
        double k = lerp(top, bottom, c.h > 1 ? double(y) / (c.h - 1) : 0);
        for (int x = 0; x < c.w; ++x) {
            Colour &p = c.at(x, y);
            p = shade(p, k);
        }
    }
}

} // namespace cg
