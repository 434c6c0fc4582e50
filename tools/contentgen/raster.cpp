/*
 * Draws anti-aliased shapes, text, blurs and gradients into a float RGBA canvas, then packs it
 * into 8-bit bytes. Each shape routine works out a bounding box and an inside-test lambda and
 * passes both to cover. cover takes 4 x 4 samples per pixel and hands the fraction of hits to
 * blend, or to blend_wrap for tileable textures, as coverage. blend composites straight
 * (non-premultiplied) alpha "over" the pixel, and glyphs and draw go through it as well. blur,
 * fade and vgradient rewrite px directly, and canvas_bytes quantises the result.
 */
#include "tools/contentgen/raster.h"

#include "tools/contentgen/font.h"

#include <cmath>

namespace cg {

Colour mix(const Colour &a, const Colour &b, double t) {
    // t is not clamped, so values outside 0..1 extrapolate; t = 0.5 averages every channel, alpha
    // included.
    float k = float(t);
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

// Channels may go above 1 when k > 1; they are only clamped when quantised by q8.
Colour shade(const Colour &c, double k) { return {float(c.r * k), float(c.g * k), float(c.b * k), c.a}; }

// The pixel count is computed in size_t so a large w * h does not overflow int.
Canvas::Canvas(int w_, int h_, Colour fill) : w(w_), h(h_), px(size_t(w_) * h_, fill) {}

void Canvas::fill(Colour c) { std::fill(px.begin(), px.end(), c); }

void Canvas::blend(int x, int y, Colour c, double k) {
    // Coordinates off the canvas and non-positive coverage are ignored, so shapes may overshoot
    // the edges freely.
    if (x < 0 || y < 0 || x >= w || y >= h || k <= 0) return;
    Colour &d = at(x, y);
    // Coverage above 1 is capped, so the effective alpha never exceeds c.a.
    float a = float(c.a * std::min(k, 1.0));
    // Example: c.a = 0.5 and k = 1 over an opaque pixel gives a = 0.5 and outa = 1, so red becomes
    // 0.5 * c.r + 0.5 * d.r.
    float outa = a + d.a * (1 - a);
    // A transparent source over a transparent pixel leaves it untouched and avoids dividing by
    // zero below.
    if (outa <= 0) return;
    // The colour is weighted by each alpha and divided by outa, so the stored colour stays
    // non-premultiplied.
    d.r = (c.r * a + d.r * d.a * (1 - a)) / outa;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / outa;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / outa;
    d.a = outa;
}

// The double modulo folds negative coordinates into range: x = -1 with w = 128 gives 127.
void Canvas::blend_wrap(int x, int y, Colour c, double k) { blend(((x % w) + w) % w, ((y % h) + h) % h, c, k); }

// Coverage of a pixel by an inside-test with 4 x 4 samples.
template <class Inside>
static void cover(Canvas &cv, double x0, double y0, double x1, double y1, Colour c, bool wrap, Inside inside) {
    // floor and ceil widen the box so partly covered edge pixels are sampled. Without wrap the box
    // is clipped to the canvas. With wrap it may extend past the edges, and blend_wrap folds those
    // pixels back.
    int ix0 = int(std::floor(x0)), iy0 = int(std::floor(y0)), ix1 = int(std::ceil(x1)), iy1 = int(std::ceil(y1));
    if (!wrap) {
        ix0 = std::max(ix0, 0);
        iy0 = std::max(iy0, 0);
        ix1 = std::min(ix1, cv.w);
        iy1 = std::min(iy1, cv.h);
    }
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            int n = 0;
            // Samples sit at quarter-pixel centres (0.125, 0.375, ...), so 8 hits out of 16 give
            // coverage 0.5.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)) ++n;
            if (!n) continue;
            if (wrap) cv.blend_wrap(x, y, c, n / 16.0);
            else cv.blend(x, y, c, n / 16.0);
        }
}

void Canvas::polygon(const std::vector<Vec2> &p, Colour c, bool wrap) {
    // Fewer than three points enclose no area.
    if (p.size() < 3) return;
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (const Vec2 &q : p) {
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    cover(*this, x0, y0, x1, y1, c, wrap, [&](double x, double y) {
        bool in = false;
        // Even-odd ray casting toward +x. j trails i, so each edge, including the closing edge
        // from the last point to the first, is tested once. Horizontal edges fail the first test,
        // so their zero-height division is never evaluated.
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
                in = !in;
        }
        return in;
    });
}

void Canvas::rect(double x0, double y0, double x1, double y1, Colour c) {
    // Drawn without wrap. polygon finds its own bounds, so swapped corners still fill the same
    // box.
    polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, c);
}

void Canvas::ellipse(double cx, double cy, double rx, double ry, Colour c, bool wrap) {
    cover(*this, cx - rx, cy - ry, cx + rx, cy + ry, c, wrap, [&](double x, double y) {
        // Dividing by the radii turns the ellipse test into a unit-circle test.
        double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1;
    });
}

void Canvas::line(Vec2 a, Vec2 b, double width, Colour c, bool wrap) {
    double r = width / 2;
    double ex = b.x - a.x, ey = b.y - a.y, l2 = ex * ex + ey * ey;
    cover(*this, std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r, c,
          wrap, [&](double x, double y) {
              // Projects the sample onto the segment and clamps t to 0..1. Past either end the
              // distance is therefore to that endpoint, which gives the round caps. A zero-length
              // segment (l2 = 0) draws a disc.
              double t = l2 > 0 ? clamp01(((x - a.x) * ex + (y - a.y) * ey) / l2) : 0;
              double dx = x - (a.x + ex * t), dy = y - (a.y + ey * t);
              return dx * dx + dy * dy <= r * r;
          });
}

void Canvas::ring(double cx, double cy, double r, double width, Colour c) {
    // Example: r = 10 and width = 4 fill the distances 8 to 12 from the centre. The ring never
    // wraps.
    double ro = r + width / 2, ri = r - width / 2;
    cover(*this, cx - ro, cy - ro, cx + ro, cy + ro, c, false, [&](double x, double y) {
        double d = std::hypot(x - cx, y - cy);
        return d <= ro && d >= ri;
    });
}

void Canvas::vgradient(Colour top, Colour bottom) {
    for (int y = 0; y < h; ++y) {
        // The h > 1 guard keeps a one-row canvas from dividing by zero; that row gets the top
        // colour. The last row gets bottom exactly.
        Colour c = mix(top, bottom, h > 1 ? double(y) / (h - 1) : 0);
        for (int x = 0; x < w; ++x) at(x, y) = c;
    }
}

double Canvas::text(const Font &font, double x, double y, double size, const std::string &s, Colour c, double squeeze) {
    // Glyphs are fetched at the size rounded to whole pixels.
    int isz = int(std::lround(size));
    double pen = x;
    for (char ch : s) {
        const GlyphBitmap &g = font.glyph(ch, isz);
        // The left bearing is scaled by squeeze. g.top lifts the glyph's first row above the
        // baseline, because y points down.
        int ox = int(std::lround(pen)) + int(std::lround(g.left * squeeze)), oy = int(std::lround(y)) - g.top;
        // Only an exact squeeze of 1.0 takes the direct per-pixel copy.
        if (squeeze == 1.0) {
            for (int gy = 0; gy < g.rows; ++gy)
                for (int gx = 0; gx < g.width; ++gx) {
                    uint8_t k = g.coverage[size_t(gy) * g.width + gx];
                    if (k) blend(ox + gx, oy + gy, c, k / 255.0);
                }
        } else {
            // horizontal resampling of the coverage (box filter)
            int nw = int(std::ceil(g.width * squeeze));
            for (int gy = 0; gy < g.rows; ++gy)
                for (int nx = 0; nx < nw; ++nx) {
                    // Output column nx averages the source span [nx / squeeze, (nx + 1) /
                    // squeeze). Example: squeeze 0.5 with nx = 1 reads source columns 2 and 3.
                    double s0 = nx / squeeze, s1 = (nx + 1) / squeeze, acc = 0;
                    for (int sx = int(std::floor(s0)); sx < int(std::ceil(s1)) && sx < g.width; ++sx) {
                        // ov is the overlap of source pixel sx with that span. Dividing acc by the
                        // span length then gives the mean coverage.
                        double ov = std::min(s1, double(sx + 1)) - std::max(s0, double(sx));
                        if (ov > 0) acc += ov * g.coverage[size_t(gy) * g.width + sx];
                    }
                    acc /= (s1 - s0);
                    if (acc > 0) blend(ox + nx, oy + gy, c, acc / 255.0);
                }
        }
        // The advance shrinks with squeeze, so the returned width is the squeezed width.
        pen += g.advance * squeeze;
    }
    return pen - x;
}

double Canvas::text_centred(const Font &font, double cx, double y, double size, const std::string &s, Colour c) {
    // Measures at the same rounded size that text uses. Centred text is never squeezed.
    double w = font.width(s, int(std::lround(size)));
    return text(font, cx - w / 2, y, size, s, c);
}

void Canvas::blur(int radius, bool wrap) {
    // A radius of zero or less leaves the canvas unchanged.
    if (radius <= 0) return;
    std::vector<Colour> tmp(px.size());
    // Each pass reads px, writes every entry of tmp and swaps the two, so the vertical pass sees
    // the horizontal result.
    auto pass = [&](bool horizontal) {
        int n = horizontal ? w : h, lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l)
            for (int i = 0; i < n; ++i) {
                double r = 0, g = 0, b = 0, a = 0;
                int cnt = 0;
                // The window has 2 * radius + 1 taps. Without wrap, taps past the edge are dropped
                // and cnt shrinks, so edge pixels average fewer neighbours.
                for (int k = -radius; k <= radius; ++k) {
                    int j = i + k;
                    if (wrap) j = ((j % n) + n) % n;
                    else if (j < 0 || j >= n) continue;
                    const Colour &c = horizontal ? at(j, l) : at(l, j);
                    // premultiplied, so transparent pixels do not darken edges
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                    ++cnt;
                }
                Colour o;
                // Alpha is the plain mean. Colour is divided by the summed alpha, which undoes the
                // premultiplication; an all-transparent window leaves the colour at zero.
                o.a = float(a / cnt);
                if (a > 0) {
                    o.r = float(r / a);
                    o.g = float(g / a);
                    o.b = float(b / a);
                }
                (horizontal ? tmp[size_t(l) * w + i] : tmp[size_t(i) * w + l]) = o;
            }
        px.swap(tmp);
    };
    for (int it = 0; it < 3; ++it) {
        pass(true);
        pass(false);
    }
}

void Canvas::draw(const Canvas &src, int x, int y) {
    for (int sy = 0; sy < src.h; ++sy)
        for (int sx = 0; sx < src.w; ++sx) blend(x + sx, y + sy, src.at(sx, sy), 1.0);
}

void Canvas::fade(double k) {
    // Only alpha is scaled; colour is untouched and nothing is clamped here.
    for (Colour &c : px) c.a = float(c.a * k);
}

// Clamps to 0..1 before rounding, so 0.5 becomes 128 and out-of-range values saturate.
static uint8_t q8(float v) { return uint8_t(std::lround(clamp01(v) * 255)); }

std::vector<uint8_t> canvas_bytes(const Canvas &c, int components) {
    std::vector<uint8_t> out;
    out.reserve(size_t(c.w) * c.h * components);
    // Rows go from h - 1 down to 0, so the bottom row comes first.
    for (int y = c.h - 1; y >= 0; --y)
        for (int x = 0; x < c.w; ++x) {
            const Colour &p = c.at(x, y);
            switch (components) {
            // Grey is the unweighted mean of the three channels.
            case 1: out.push_back(q8((p.r + p.g + p.b) / 3)); break;
            case 2: out.push_back(q8((p.r + p.g + p.b) / 3)); out.push_back(q8(p.a)); break;
            case 3: out.push_back(q8(p.r)); out.push_back(q8(p.g)); out.push_back(q8(p.b)); break;
            // Any components value other than 1, 2 or 3 writes four RGBA bytes.
            default: out.push_back(q8(p.r)); out.push_back(q8(p.g)); out.push_back(q8(p.b)); out.push_back(q8(p.a)); break;
            }
        }
    return out;
}

std::vector<uint8_t> canvas_rgba_bottom_up(const Canvas &c) { return canvas_bytes(c, 4); }

} // namespace cg
