// A 2-D canvas of floating-point RGBA for procedural textures and pictures:
// anti-aliased shapes, gradients, noise fills, blur and text. Row 0 is the
// top of the picture; images are flipped to bottom-first rows on output.
#pragma once
#include "tools/contentgen/cgmath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cg {

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};
inline Colour col(double r, double g, double b, double a = 1.0) { return {float(r), float(g), float(b), float(a)}; }
Colour mix(const Colour &a, const Colour &b, double t);
Colour shade(const Colour &c, double k);   // brightness, alpha kept

class Font;

class Canvas {
public:
    Canvas() = default;
    Canvas(int w, int h, Colour fill = {0, 0, 0, 0});
    int w = 0, h = 0;
    std::vector<Colour> px;

    Colour &at(int x, int y) { return px[size_t(y) * w + x]; }
    const Colour &at(int x, int y) const { return px[size_t(y) * w + x]; }
    // Wrapped access (tileable textures).
    Colour &wrap(int x, int y) { return at(((x % w) + w) % w, ((y % h) + h) % h); }

    void fill(Colour c);
    // "Over" compositing of `c` with coverage `k` (0..1) at a pixel.
    void blend(int x, int y, Colour c, double k);
    void blend_wrap(int x, int y, Colour c, double k);

    // Shapes in pixel units (x right, y down); coverage by 4 x 4 samples.
    void polygon(const std::vector<Vec2> &pts, Colour c, bool wrap = false);
    void rect(double x0, double y0, double x1, double y1, Colour c);
    void ellipse(double cx, double cy, double rx, double ry, Colour c, bool wrap = false);
    // Round-capped stroke from a to b of the given width.
    void line(Vec2 a, Vec2 b, double width, Colour c, bool wrap = false);
    void ring(double cx, double cy, double r, double width, Colour c);
    // Vertical gradient from top colour to bottom colour.
    void vgradient(Colour top, Colour bottom);
    // Text with its baseline at y; returns the advance width in pixels.
    double text(const Font &font, double x, double y, double size, const std::string &s, Colour c,
                double squeeze = 1.0);
    double text_centred(const Font &font, double cx, double y, double size, const std::string &s, Colour c);

    // Box blur of every channel (repeated three times: close to Gaussian).
    void blur(int radius, bool wrap = false);
    // Copies `src` over this canvas at (x, y) with "over" compositing.
    void draw(const Canvas &src, int x, int y);
    // Scales alpha by a factor.
    void fade(double k);
};

// Bytes of a canvas, rows bottom to top (SGI and texture order):
// 1 grey (average of RGB), 2 grey + alpha, 3 RGB, 4 RGBA.
std::vector<uint8_t> canvas_bytes(const Canvas &c, int components);
// 8-bit RGBA rows bottom to top (input of the 3DF encoder).
std::vector<uint8_t> canvas_rgba_bottom_up(const Canvas &c);

} // namespace cg
