// Procedural texture building blocks shared by the worlds: tileable noise
// fills, camouflage, bricks, planks, windows, stripes and the like.
#pragma once
#include "tools/contentgen/raster.h"

#include <cstdint>
#include <string>

namespace cg {

// Adds tileable fbm noise of amplitude `amp` (in colour units) to RGB.
// `cells` is the number of noise cells across the canvas width.
void add_noise(Canvas &c, double amp, int cells, uint32_t seed, int octaves = 4);
// Fills with `base` varied by tileable noise (brightness times 1 +- amp).
void noise_fill(Canvas &c, Colour base, double amp, int cells, uint32_t seed, int octaves = 4);
// Tileable camouflage: blotches of the given colours by thresholded noise.
void camo(Canvas &c, const std::vector<Colour> &colours, int cells, uint32_t seed);
// Courses of blocks (bricks, stones): mortar colour between them.
void blocks(Canvas &c, int rows, int cols, Colour face, Colour mortar, double mortar_px, double jitter,
            uint32_t seed, bool offset_rows = true);
// Vertical planks with dark seams and grain.
void planks(Canvas &c, int count, Colour wood, double jitter, uint32_t seed);
// Diagonal hazard stripes of two colours, `period` pixels wide.
void hazard(Canvas &c, Colour a, Colour b, double period);
// A grid of windows (x0, y0 of the first, size, pitch) in a colour.
void windows(Canvas &c, double x0, double y0, double w, double h, double px, double py, int nx, int ny,
             Colour glass, Colour frame);
// Radial soft glow into the alpha channel (white), peak at the centre.
void radial_glow(Canvas &c, double inner, double outer, double power = 1.5);
// Multiplies RGB by a vertical gradient from top factor to bottom factor.
void vshade(Canvas &c, double top, double bottom);
// Seed of a texture from its name.
uint32_t seed_of(const std::string &name);

} // namespace cg
