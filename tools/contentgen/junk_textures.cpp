// junk/: the common texture bank (overlay glyphs and the common models'
// textures) and the loose effect sprites.
#include "tools/contentgen/font.h"
#include "tools/contentgen/gen.h"
#include "tools/contentgen/junk_textures.h"
#include "tools/contentgen/noise.h"
#include "tools/contentgen/texlib.h"

#include "formats/t97.h"

#include <cmath>

namespace cg {

// Glyph widths of the overlay text in 1/32 of the character width.
int glyph_width32(char ch) {
    // The table is searched linearly, and any character not listed gives width 0.
    static const struct { char c; int w; } table[] = {
        {' ', 18}, {'+', 20}, {'-', 22}, {'0', 23}, {'1', 16}, {'2', 23}, {'3', 21}, {'4', 24}, {'5', 22},
        {'6', 23}, {'7', 23}, {'8', 23}, {'9', 23}, {':', 11}, {'A', 32}, {'B', 28}, {'C', 29}, {'D', 28},
        {'E', 25}, {'F', 23}, {'G', 31}, {'H', 27}, {'I', 10}, {'J', 23}, {'K', 30}, {'L', 24}, {'M', 33},
        {'N', 28}, {'O', 33}, {'P', 26}, {'Q', 33}, {'R', 29}, {'S', 27}, {'T', 27}, {'U', 27}, {'V', 30},
        {'W', 34}, {'X', 30}, {'Y', 30}, {'Z', 27},
    };
    for (auto &e : table)
        if (e.c == ch) return e.w;
    return 0;
}

std::string glyph_record_name(char ch) {
    if (ch == ':') return "COLON.rgb";
    if (ch == '+') return "PLUS.rgb";
    // Every other character names its record after itself.
    return std::string(1, ch) + ".rgb";
}

const std::string &glyph_characters() {
    static const std::string s = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-:+";
    return s;
}

// For example, 'A' (width 32) gives 64 - 4 = 60, and 'I' (width 10) gives int(20) - 4 = 16. Widths
// above 32 are capped at 64 columns, and an unlisted character gives -4, which leaves no ink
// column at all.
int glyph_ink_limit(char ch) {
    double w = std::min(1.0, glyph_width32(ch) / 32.0);
    return int(64 * w) - 4;
}

// White glyph, alpha = ink; baseline at row 7 from the bottom, capitals 50
// rows high, ink inside columns 2 .. limit, centred there.
Canvas make_glyph(char ch) {
    const Font &font = default_font();
    Canvas c(64, 64, col(1, 1, 1, 0));
    int size = 40;
    while (size < 120 && font.cap_height(size) < 50) ++size;
    const GlyphBitmap &g = font.glyph(ch, size);
    int left = 2, right = glyph_ink_limit(ch);
    double avail = right - left + 1;
    // The glyph is squeezed horizontally only when its ink is wider than avail - 1. For example,
    // with limit 16, avail is 15, and a 20-wide glyph gets squeeze 0.7.
    double squeeze = g.width > avail - 1 ? (avail - 1) / g.width : 1.0;
    double inkw = g.width * squeeze;
    // The pen is placed so the squeezed ink is centred in columns left..right, after removing the
    // glyph's left bearing at the same squeeze.
    double pen = left + (avail - inkw) / 2 - g.left * squeeze;
    c.text(font, pen, 57, size, std::string(1, ch), col(1, 1, 1, 1), squeeze);
    // hard guarantee of the limit (resampling may bleed a fraction of a pixel)
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (x < left || x > right) c.at(x, y).a = 0;
    return c;
}

namespace {

Canvas hud_radar() {
    // The result is a transparent square holding a translucent dark-green scope of radius 62,
    // range rings at 20, 40 and 60, crosshairs, and a faint wedge from the centre up to row 6.
    Canvas c(128, 128, col(0, 0, 0, 0));
    c.ellipse(64, 64, 62, 62, col(0.0, 0.12, 0.05, 0.55));
    for (double r : {20.0, 40.0, 60.0}) c.ring(64, 64, r, 1.6, col(0.2, 1.0, 0.3, 0.8));
    c.line({64, 4}, {64, 124}, 1.2, col(0.2, 1.0, 0.3, 0.6));
    c.line({4, 64}, {124, 64}, 1.2, col(0.2, 1.0, 0.3, 0.6));
    // forward wedge
    c.polygon({{64, 64}, {40, 6}, {88, 6}}, col(0.3, 1.0, 0.4, 0.12));
    return c;
}

Canvas hud_icon() {
    // The background has the glow's colour at zero alpha. The glow is blurred on its own canvas
    // before being drawn in.
    Canvas c(64, 64, col(0.6, 1.0, 0.2, 0));
    Canvas glow(64, 64, col(0, 0, 0, 0));
    glow.ellipse(32, 32, 28, 30, col(0.6, 1.0, 0.2, 0.5));
    glow.blur(4);
    c.draw(glow, 0, 0);
    // canister: body, caps, lamp band
    c.rect(20, 14, 44, 52, col(0.15, 0.18, 0.12, 1));
    c.ellipse(32, 14, 12, 4, col(0.3, 0.35, 0.25, 1));
    c.rect(20, 28, 44, 36, col(0.85, 1.0, 0.3, 1));
    c.rect(23, 16, 26, 50, col(1, 1, 1, 0.25));
    return c;
}

Canvas hud_port() {
    Canvas c(64, 64, col(0.4, 0.8, 1.0, 0));
    c.ring(32, 32, 24, 6, col(1.0, 0.85, 0.2, 1));
    // There are three spiral arms 120 degrees apart. Each is 20 dots whose angle advances up to
    // 2.375 rad while the radius grows from 4 to 19.2.
    for (int k = 0; k < 3; ++k) {
        double a0 = k * 2 * kPi / 3;
        for (int s = 0; s < 20; ++s) {
            double t = s / 20.0, a = a0 + t * 2.5, r = 4 + 16 * t;
            c.ellipse(32 + r * std::cos(a), 32 + r * std::sin(a), 2.5, 2.5, col(0.5, 0.85, 1.0, 0.9));
        }
    }
    return c;
}

Canvas hud_frame() {
    Canvas c(128, 16, col(0.45, 0.5, 0.55, 0.85));
    // The two top rows and the left column are light, and the two bottom rows and the right column
    // are dark, giving a bevel. Rivets sit at x 8, 38, 68 and 98.
    for (int x = 0; x < 128; ++x) {
        c.at(x, 0) = col(0.85, 0.9, 0.95, 0.9);
        c.at(x, 1) = col(0.7, 0.75, 0.8, 0.9);
        c.at(x, 14) = col(0.2, 0.22, 0.25, 0.9);
        c.at(x, 15) = col(0.1, 0.1, 0.12, 0.9);
    }
    for (int y = 2; y < 14; ++y) {
        c.at(0, y) = col(0.8, 0.85, 0.9, 0.9);
        c.at(127, y) = col(0.15, 0.15, 0.18, 0.9);
    }
    for (int x = 8; x < 128; x += 30) c.ellipse(x, 8, 1.6, 1.6, col(0.2, 0.2, 0.2, 1));
    return c;
}

Canvas hud_video() {
    Canvas c(128, 64);
    Rng r("jkhudvid");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            double v = r.uniform() * 0.7 + 0.15;
            // Every third row is dimmed to 45 percent, which draws scan lines.
            if (y % 3 == 0) v *= 0.45;
            c.at(x, y) = col(v * 0.8, v, v * 0.85);
        }
    return c;
}

Canvas compass_map() {
    Canvas c(256, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            double v = 1 - (y + 0.5) / 128;   // 0 bottom pole .. 1 top pole
            // Each half mixes with a weight of 0..1: the sky deepens toward the top pole, and the
            // ground lightens toward the horizon.
            Colour sky = mix(col(0.35, 0.6, 0.95), col(0.1, 0.3, 0.75), (v - 0.5) * 2);
            Colour ground = mix(col(0.35, 0.22, 0.1), col(0.55, 0.36, 0.18), v * 2);
            c.at(x, y) = v >= 0.5 ? sky : ground;
        }
    // horizon band, ticks every 30 degrees, pitch lines
    c.rect(0, 61, 256, 67, col(1, 1, 1));
    // Twelve ticks sit 30 degrees apart, at x = k·256/12 (about 21.3 px). Every third tick, at 0,
    // 90, 180 and 270 degrees, is longer: rows 48..80 instead of 54..74.
    for (int k = 0; k < 12; ++k) {
        double x = k * 256.0 / 12;
        c.rect(x - 1, k % 3 == 0 ? 48 : 54, x + 1, k % 3 == 0 ? 80 : 74, col(1, 1, 1));
        // The tick at x 0 is repeated at the right edge, so both sides of the wrap seam show it.
        if (k == 0) c.rect(256 - 1, 48, 256, 80, col(1, 1, 1));
    }
    for (double y : {43.0, 85.0}) c.rect(0, y, 256, y + 1.5, col(1, 1, 1, 0.6));
    const Font &f = default_font();
    const char *letters = "NESW";
    for (int k = 0; k < 4; ++k) {
        // N, E, S and W sit a quarter of the width apart, at x 0, 64, 128 and 192. N is red and is
        // repeated at x 256 for the seam.
        double x = k * 64;
        Colour ink = k == 0 ? col(1, 0.2, 0.1) : col(1, 1, 1);
        c.text_centred(f, x, 40, 26, std::string(1, letters[k]), ink);
        if (k == 0) c.text_centred(f, 256, 40, 26, "N", ink);
    }
    return c;
}

Canvas livery_racer() {
    Canvas c(128, 128);
    noise_fill(c, col(0.92, 0.93, 0.95), 0.04, 4, seed_of("jkracep"));
    // blue band and stripes
    c.rect(0, 50, 128, 78, col(0.1, 0.25, 0.7));
    c.rect(0, 82, 128, 86, col(0.1, 0.25, 0.7));
    c.rect(0, 44, 128, 46, col(0.95, 0.6, 0.1));
    for (int x = 0; x < 128; x += 32) c.rect(x, 0, x + 1, 128, col(0.55, 0.57, 0.6));
    for (int y = 0; y < 128; y += 32) c.rect(0, y, 128, y + 1, col(0.55, 0.57, 0.6));
    const Font &f = default_font();
    // Two "07" roundels sit at (40, 22) and (96, 105), each a white disc with a blue ring.
    c.ellipse(40, 22, 16, 16, col(1, 1, 1));
    c.ring(40, 22, 16, 2.5, col(0.1, 0.25, 0.7));
    c.text_centred(f, 40, 31, 24, "07", col(0.1, 0.1, 0.15));
    c.ellipse(96, 105, 16, 16, col(1, 1, 1));
    c.ring(96, 105, 16, 2.5, col(0.1, 0.25, 0.7));
    c.text_centred(f, 96, 114, 24, "07", col(0.1, 0.1, 0.15));
    return c;
}

// Missile skins: u around the body, v along it (0 tail .. 1 nose; row 0 of
// the canvas is the nose end).
Canvas missile_body(bool red_tip) {
    Canvas c(64, 32);
    noise_fill(c, col(0.93, 0.93, 0.92), 0.03, 4, seed_of(red_tip ? "jkpmisl" : "jkmisl"));
    if (red_tip) {
        // The pmisl skin paints rows 0..7 red at the nose end, and the other skin paints a red
        // band at rows 9..14.
        c.rect(0, 0, 64, 7, col(0.8, 0.1, 0.08));
    } else {
        c.rect(0, 9, 64, 14, col(0.8, 0.1, 0.08));
    }
    // Rows 28..32 at the tail are grey, and columns 31..33 draw a seam line along the body.
    c.rect(0, 28, 64, 32, col(0.3, 0.3, 0.3));
    c.rect(31, 0, 33, 32, col(0.6, 0.6, 0.6));
    return c;
}

Canvas ring_glow() {
    Canvas c(64, 64, col(1, 1, 1, 0));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            double d = std::hypot(x + 0.5 - 32, y + 0.5 - 32) / 32;
            // Alpha forms a Gaussian ring: 1 at d = 0.75 of the half-width (radius 24 px), falling
            // to e⁻¹ ≈ 0.37 at d = 0.63 and 0.87.
            double a = std::exp(-std::pow((d - 0.75) / 0.12, 2));
            c.at(x, y) = col(1, 1, 1, a);
        }
    return c;
}

Canvas tank_camo() {
    Canvas c(128, 128);
    camo(c, {col(0.32, 0.36, 0.2), col(0.45, 0.44, 0.26), col(0.6, 0.55, 0.36), col(0.24, 0.22, 0.14)}, 4,
         seed_of("jktank"));
    add_noise(c, 0.05, 16, seed_of("jktank2"));
    // Panel lines are drawn at x 0, 43 and 86.
    for (int x = 0; x < 128; x += 43) c.rect(x, 0, x + 1, 128, col(0.15, 0.15, 0.1, 0.6));
    return c;
}

Canvas tread() {
    Canvas c(64, 64, col(0.18, 0.18, 0.17));
    // There are eight links of 8 rows each. Plates fill rows y+1..y+5, with a lighter centre bar
    // in columns 28..35.
    for (int y = 0; y < 64; y += 8) {
        c.rect(0, y + 1, 64, y + 6, col(0.34, 0.33, 0.31));
        c.rect(28, y + 2, 36, y + 5, col(0.45, 0.44, 0.42));
    }
    add_noise(c, 0.06, 8, seed_of("jktread"));
    return c;
}

Canvas plane_camo() {
    Canvas c(128, 128);
    camo(c, {col(0.42, 0.45, 0.5), col(0.55, 0.58, 0.62), col(0.48, 0.51, 0.56)}, 3, seed_of("jkplane"));
    for (int x = 0; x < 128; x += 32) c.rect(x, 0, x + 1, 128, col(0.3, 0.32, 0.35, 0.6));
    for (int y = 16; y < 128; y += 40) c.rect(0, y, 128, y + 1, col(0.3, 0.32, 0.35, 0.6));
    // roundel-like marks
    c.ellipse(96, 96, 10, 10, col(0.2, 0.25, 0.45));
    c.ellipse(96, 96, 4, 4, col(0.85, 0.85, 0.9));
    return c;
}

Canvas heli_paint() {
    Canvas c(128, 128);
    noise_fill(c, col(0.33, 0.37, 0.22), 0.08, 4, seed_of("jkheli"));
    // The bottom 48 rows become a grey belly, shaded by ±5 percent with a sine across x.
    for (int y = 80; y < 128; ++y)
        for (int x = 0; x < 128; ++x) c.at(x, y) = shade(col(0.55, 0.57, 0.58), 1 + 0.05 * std::sin(x * 0.3));
    for (int x = 0; x < 128; x += 24) c.rect(x, 0, x + 1, 128, col(0.15, 0.17, 0.1, 0.6));
    c.rect(20, 40, 60, 44, col(0.9, 0.85, 0.2));
    return c;
}

Canvas patriot_paint() {
    Canvas c(128, 64);
    noise_fill(c, col(0.72, 0.64, 0.45), 0.07, 4, seed_of("jkpatr"));
    const Font &f = default_font();
    c.text(f, 8, 24, 12, "PAT 2", col(0.15, 0.12, 0.08));
    c.text(f, 70, 56, 10, "NO STEP", col(0.15, 0.12, 0.08));
    for (int x = 0; x < 128; x += 32) c.rect(x, 0, x + 1, 64, col(0.4, 0.35, 0.25, 0.7));
    return c;
}

Canvas dish_mesh() {
    Canvas c(128, 128, col(0.92, 0.93, 0.94));
    for (int k = 0; k < 128; k += 8) {
        c.rect(k, 0, k + 1, 128, col(0.7, 0.72, 0.75));
        c.rect(0, k, 128, k + 1, col(0.7, 0.72, 0.75));
    }
    for (int k = 0; k < 128; k += 32) {
        c.rect(k, 0, k + 2, 128, col(0.55, 0.57, 0.6));
        c.rect(0, k, 128, k + 2, col(0.55, 0.57, 0.6));
    }
    return c;
}

Canvas grille() {
    Canvas c(64, 64, col(0.3, 0.3, 0.32, 0));
    for (int k = 4; k < 64; k += 10) {
        c.rect(k, 0, k + 3, 64, col(0.35, 0.36, 0.38, 1));
        c.rect(0, k, 64, k + 3, col(0.45, 0.46, 0.48, 1));
    }
    return c;
}

Canvas olive_panels() {
    Canvas c(128, 64);
    noise_fill(c, col(0.3, 0.34, 0.18), 0.08, 4, seed_of("jkstal"));
    for (int x = 0; x < 128; x += 32) c.rect(x, 0, x + 1, 64, col(0.12, 0.14, 0.08));
    c.rect(0, 31, 128, 32, col(0.12, 0.14, 0.08));
    for (int x = 4; x < 128; x += 32)
        for (int y = 4; y < 64; y += 32) c.ellipse(x, y, 1.2, 1.2, col(0.5, 0.52, 0.4));
    const Font &f = default_font();
    c.text(f, 40, 55, 11, "B-6", col(0.85, 0.85, 0.8));
    return c;
}

Canvas buoy_paint() {
    Canvas c(64, 64);
    noise_fill(c, col(0.2, 0.21, 0.23), 0.1, 4, seed_of("jkbuoy"));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (((x + y) / 8) % 2 == 0 && (y < 12 || y > 52)) c.at(x, y) = col(0.95, 0.8, 0.1);
    c.rect(0, 12, 64, 14, col(0.8, 0.8, 0.8));
    c.rect(0, 50, 64, 52, col(0.8, 0.8, 0.8));
    return c;
}

Canvas glow() {
    Canvas c(64, 64);
    radial_glow(c, 0.05, 1.0, 2.0);
    return c;
}

Canvas portal_swirl() {
    Canvas c(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            double dx = (x + 0.5 - 64) / 64, dy = (y + 0.5 - 64) / 64;
            double r = std::hypot(dx, dy), a = std::atan2(dy, dx);
            // s is a four-armed pattern whose arms twist with radius, and core brightens the
            // centre.
            double s = 0.5 + 0.5 * std::sin(4 * a + 9 * r);
            double core = std::exp(-r * r * 6);
            Colour cc = mix(col(0.1, 0.3, 0.9), col(0.9, 0.95, 1.0), std::max(s * 0.7, core));
            // Alpha is 0 outside the unit circle and fades linearly over the last 5 percent of the
            // radius. For example, at r = 0.975 the factor is 0.5.
            double alpha = r > 1 ? 0 : clamp01(0.25 + 0.75 * std::pow(r, 1.5) + 0.3 * s) * (r > 0.95 ? (1 - r) * 20 : 1);
            c.at(x, y) = col(cc.r, cc.g, cc.b, alpha);
        }
    return c;
}

Canvas hazard_chevrons() {
    Canvas c(64, 64);
    hazard(c, col(0.95, 0.78, 0.05), col(0.08, 0.08, 0.08), 16);
    return c;
}

Canvas burnt() {
    Canvas c(64, 64);
    noise_fill(c, col(0.1, 0.09, 0.08), 0.6, 4, seed_of("jkburn"));
    Rng r("jkburn dots");
    for (int k = 0; k < 30; ++k)
        c.ellipse(r.range(0, 64), r.range(0, 64), r.range(0.6, 1.6), r.range(0.6, 1.6), col(1.0, r.range(0.3, 0.6), 0.05), true);
    return c;
}

Canvas checker() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) c.at(x, y) = ((x / 8 + y / 8) % 2) ? col(0.05, 0.05, 0.05) : col(0.95, 0.95, 0.95);
    return c;
}

Canvas stone() {
    Canvas c(64, 64);
    blocks(c, 4, 2, col(0.62, 0.58, 0.52), col(0.35, 0.33, 0.3), 2, 0.12, seed_of("jkstone"));
    add_noise(c, 0.08, 8, seed_of("jkstone2"));
    return c;
}

Canvas trail_band() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y) {
        double v = (y + 0.5) / 64;
        // Alpha is sin²(πv): 0 at the top and bottom edges and 1 across the middle, giving a soft
        // band.
        double a = std::pow(std::sin(kPi * v), 2);
        for (int x = 0; x < 64; ++x) c.at(x, y) = col(1, 1, 1, a);
    }
    return c;
}

Canvas smoke_puff() {
    Canvas c(64, 64);
    uint32_t s = seed_of("gv_smoke");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            double dx = (x + 0.5 - 32) / 32, dy = (y + 0.5 - 32) / 32;
            double r = std::hypot(dx, dy);
            double n = fbm(x / 9.0, y / 9.0, s, 3);
            // Alpha ramps from 0 where r reaches 0.85 + 0.25n up to 1 about 0.35 further in, so
            // the noise makes the puff's edge ragged.
            double a = clamp01((0.85 + 0.25 * n - r) / 0.35);
            c.at(x, y) = col(1, 1, 1, a * (0.7 + 0.3 * (0.5 + 0.5 * n)));
        }
    return c;
}

} // namespace

// Explosion frame k of 18: flash, fireball, smoke ball.
Canvas explosion_frame(int k) {
    Canvas c(128, 128, col(0, 0, 0, 0));
    uint32_t s = seed_of("aex");
    // t runs from 0 to 1 over frames 0..17.
    double t = k / 17.0;
    // The radius is in half-widths. Frames 0, 1 and 2 give 0.25, 0.40 and 0.55, and from frame 3
    // it grows from about 0.62 to 0.95 at frame 17.
    double radius = k <= 2 ? 0.25 + 0.15 * k : 0.55 + 0.4 * t;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            double dx = (x + 0.5 - 64) / 64, dy = (y + 0.5 - 64) / 64;
            double r = std::hypot(dx, dy);
            // The noise offset drifts with k, so the edge and the shading change from frame to
            // frame.
            double turb = fbm(x / 14.0 + k * 0.35, y / 14.0 - k * 0.5, s, 3);
            double edge = radius * (1 + 0.22 * turb);
            if (r > edge) continue;
            double q = r / edge;
            Colour cc;
            double a;
            if (k <= 2) {
                cc = mix(col(1, 1, 0.9), col(1, 0.85, 0.3), q);
                a = clamp01((1 - q) * 3) * (0.8 + 0.1 * k);
            } else if (k <= 10) {
                // dark goes from 0 at frame 3 to 1 at frame 10. It browns the fireball more toward
                // its edge, with weight 0.4 + 0.6q.
                double dark = (k - 3) / 7.0;
                cc = mix(mix(col(1, 0.9, 0.4), col(1, 0.45, 0.05), q), col(0.35, 0.15, 0.05), dark * (0.4 + 0.6 * q));
                cc = shade(cc, 1 + 0.25 * turb);
                a = clamp01((1 - q) * 4);
            } else {
                // In smoke frames 11..17, f goes from 0 to 1, greying the colour and fading alpha
                // to 0 at frame 17.
                double f = (k - 11) / 6.0;
                cc = shade(mix(col(0.35, 0.28, 0.22), col(0.5, 0.47, 0.44), f), 1 + 0.3 * turb);
                a = clamp01((1 - q) * 3) * (1 - f) * 0.9;
            }
            c.at(x, y) = col(cc.r, cc.g, cc.b, a);
        }
    return c;
}

// Fire frame k of 16: flame tongues rising, seamless over the loop.
Canvas fire_frame(int k) {
    Canvas c(64, 64, col(0, 0, 0, 0));
    uint32_t s = seed_of("fire");
    double phase = k / 16.0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            double u = (x + 0.5) / 64, v = 1 - (y + 0.5) / 64;   // v 0 bottom .. 1 top
            // noise scrolled upward by one whole period over the loop
            double n = tile_fbm2(u * 4, (v - phase) * 4, 4, 4, s, 3);
            // The flame's half-width narrows from 0.47 at the bottom to 0.05 at the top.
            double width = 0.42 * (1 - v) + 0.05;
            double d = std::fabs(u - 0.5) / width;
            double heat = (1 - d) * (1.1 - v) + 0.45 * n;
            // Pixels with heat at or below 0.15 stay transparent. h maps heat 0.15..0.85 to 0..1,
            // the colour runs red to yellow up to h 0.7 and then to pale yellow, and alpha reaches
            // 1 at h 0.625.
            if (heat <= 0.15) continue;
            double h = clamp01((heat - 0.15) / 0.7);
            Colour cc = h > 0.7 ? mix(col(1, 0.8, 0.2), col(1, 1, 0.7), (h - 0.7) / 0.3) : mix(col(0.8, 0.1, 0.02), col(1, 0.8, 0.2), h / 0.7);
            c.at(x, y) = col(cc.r, cc.g, cc.b, clamp01(h * 1.6));
        }
    return c;
}

void gen_junk_textures(Tree &t) {
    T97Bank bank;
    // Each record stores comps bytes per pixel. Two components are used for the white images whose
    // content is in alpha, such as the glyphs and ring, 3 for opaque skins, and 4 for coloured
    // images with transparency.
    auto add = [&](const std::string &name, const Canvas &c, int comps) {
        std::vector<uint8_t> px = canvas_bytes(c, comps);
        bank.records.push_back(t97_raw_record(name, c.w, c.h, comps, px));
    };
    // Each glyph character gets one record, named by glyph_record_name.
    for (char ch : glyph_characters()) add(glyph_record_name(ch), make_glyph(ch), 2);
    add("jkhudrad.rgb", hud_radar(), 4);
    add("jkhudic.rgb", hud_icon(), 4);
    add("jkhudprt.rgb", hud_port(), 4);
    add("jkhudfrm.rgb", hud_frame(), 4);
    add("jkhudvid.rgb", hud_video(), 3);
    add("jkcompas.rgb", compass_map(), 3);
    add("jkracep.rgb", livery_racer(), 3);
    add("jkmisl.rgb", missile_body(false), 3);
    add("jkring.rgb", ring_glow(), 2);
    add("jktank.rgb", tank_camo(), 3);
    add("jktread.rgb", tread(), 3);
    add("jkplane.rgb", plane_camo(), 3);
    add("jkheli.rgb", heli_paint(), 3);
    add("jkpatr.rgb", patriot_paint(), 3);
    add("jkpmisl.rgb", missile_body(true), 3);
    add("jkdish.rgb", dish_mesh(), 3);
    add("jkgrill.rgb", grille(), 4);
    add("jkstal.rgb", olive_panels(), 3);
    add("jkbuoy.rgb", buoy_paint(), 3);
    add("jkglow.rgb", glow(), 2);
    add("jkportal.rgb", portal_swirl(), 4);
    add("jkpframe.rgb", hazard_chevrons(), 3);
    add("jkburn.rgb", burnt(), 3);
    add("jkfini.rgb", checker(), 3);
    add("jkstone.rgb", stone(), 3);
    std::vector<uint8_t> out;
    FmtMessages msgs;
    // On a non-zero result, the bank is not stored. Instead, one error line carrying every writer
    // message is added to the tree's errors.
    if (t97_write(bank, &out, &msgs) != 0) {
        std::string s = "junk/junk.t97:";
        for (auto &m : msgs) s += " " + m.text;
        t.errors.push_back(s);
    } else {
        t.put("junk/junk.t97", std::move(out));
    }

    // The effect sprites are written as separate loose files rather than as bank records.
    put_sgi(t, "junk/gv_trail.rgb", trail_band(), 2);
    put_sgi(t, "junk/gv_smoke.rgb", smoke_puff(), 2);
    char name[64];
    for (int k = 0; k < 18; ++k) {
        // Frames are named aex000..aex017 and fire00..fire15, and each name fits easily in the
        // 64-byte buffer.
        std::snprintf(name, sizeof name, "junk/aex%03d.rgb", k);
        put_sgi(t, name, explosion_frame(k), 4);
    }
    for (int k = 0; k < 16; ++k) {
        std::snprintf(name, sizeof name, "junk/fire%02d.rgb", k);
        put_sgi(t, name, fire_frame(k), 4);
    }
}

} // namespace cg
