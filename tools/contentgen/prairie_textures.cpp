// prairie/prairie.t97: the prairie's textures.
#include "tools/contentgen/font.h"
#include "tools/contentgen/noise.h"
#include "tools/contentgen/prairie.h"
#include "tools/contentgen/texlib.h"

#include <cmath>

namespace cg {

namespace {

Canvas grass() {
    Canvas c(256, 256);
    noise_fill(c, col(0.36, 0.5, 0.2), 0.18, 4, seed_of("prgrass"));
    add_noise(c, 0.06, 32, seed_of("prgrass fine"), 2);
    Rng r("prgrass tufts");
    for (int k = 0; k < 900; ++k) {
        double x = r.range(0, 256), y = r.range(0, 256);
        c.line({x, y}, {x + r.range(-2, 2), y - r.range(3, 7)}, 1.0, col(0.3, 0.45, 0.15, 0.6), true);
    }
    return c;
}

// kind picks one of three names, base colours and stripe strengths, so only 0, 1 and 2 are
// meaningful; the name seeds both the base noise and the grain noise, so each field differs but is
// the same on every run.
Canvas field(int kind) {
    Canvas c(256, 256);
    const char *names[3] = {"prfield1", "prfield2", "prfield3"};
    Colour base = kind == 0 ? col(0.78, 0.66, 0.32) : kind == 1 ? col(0.3, 0.5, 0.16) : col(0.42, 0.3, 0.2);
    noise_fill(c, base, 0.12, 4, seed_of(names[kind]));
    // rows across the field (16 per texture so they tile)
    for (int y = 0; y < 256; ++y) {
        // The argument advances 2π every 16 rows, so there are exactly 16 stripes in 256 rows and
        // row 256 would repeat row 0, which keeps the texture seamless vertically.
        double s = std::sin(y * 2 * kPi * 16 / 256);
        // The plough rows are stronger on kind 2: at y = 4 the sine is 1, giving a brightness
        // factor of 1.25 there against 1.14 for the other kinds, and at y = 12 it falls to 0.75
        // against 0.86.
        double k = kind == 2 ? 1 + 0.25 * s : 1 + 0.14 * s;
        for (int x = 0; x < 256; ++x) c.at(x, y) = shade(c.at(x, y), k);
    }
    add_noise(c, 0.05, 64, seed_of(std::string(names[kind]) + " grain"), 2);
    return c;
}

// The same name seeds both the noise and the crack generator, so a given name always yields the
// same rock.
Canvas rock(const char *name, Colour base, int size) {
    Canvas c(size, size);
    noise_fill(c, base, 0.3, 4, seed_of(name), 5);
    // cracks
    Rng r(name);
    // The crack count scales with size: the 256-pixel rock gets 25 cracks, each a straight segment
    // reaching up to size/6 (about 43 pixels) from its start in each axis, drawn at 55% of the
    // base brightness.
    for (int k = 0; k < size / 10; ++k) {
        Vec2 a{r.range(0, size), r.range(0, size)};
        Vec2 b{a.x + r.range(-size / 6.0, size / 6.0), a.y + r.range(-size / 6.0, size / 6.0)};
        c.line(a, b, 1.0, shade(base, 0.55), true);
    }
    return c;
}

Canvas gravel(const char *name, Colour base) {
    Canvas c(128, 128);
    noise_fill(c, base, 0.1, 4, seed_of(name));
    Rng r(name);
    // 700 pebbles with radii 0.8 to 2.2 pixels, each squashed vertically to 60–100% of its width
    // and shaded from 60% to 130% of the base, so some are darker and some lighter than the
    // ground.
    for (int k = 0; k < 700; ++k) {
        double x = r.range(0, 128), y = r.range(0, 128), rr = r.range(0.8, 2.2);
        c.ellipse(x, y, rr, rr * r.range(0.6, 1.0), shade(base, r.range(0.6, 1.3)), true);
    }
    return c;
}

// kind 0 is the asphalt road, 1 the dirt track and any other value the railway; all three are 64
// pixels across and tile along their 128-pixel length.
Canvas ribbon(int kind) {
    // u across the ribbon, v along it
    Canvas c(64, 128);
    if (kind == 0) {          // asphalt with a dashed centre line and edges
        noise_fill(c, col(0.25, 0.25, 0.26), 0.12, 4, seed_of("prroad"));
        c.rect(3, 0, 5, 128, col(0.8, 0.8, 0.75));
        c.rect(59, 0, 61, 128, col(0.8, 0.8, 0.75));
        // The yellow centre line covers only rows 0 to 64, so repeating the texture along the road
        // gives a dash and a gap of equal length.
        c.rect(31, 0, 33, 64, col(0.9, 0.8, 0.2));
    } else if (kind == 1) {   // dirt track with ruts
        noise_fill(c, col(0.5, 0.4, 0.28), 0.15, 4, seed_of("prdirt"));
        // Two darker 8-pixel ruts centred at u = 16 and 48, with a half-transparent grassy strip
        // between them at 28 to 36.
        for (int x : {16, 48}) c.rect(x - 4, 0, x + 4, 128, col(0.4, 0.32, 0.22, 0.7));
        c.rect(28, 0, 36, 128, col(0.38, 0.48, 0.2, 0.5));
    } else {                  // ballast, sleepers, rails
        noise_fill(c, col(0.45, 0.42, 0.38), 0.2, 8, seed_of("prrail"));
        // Eight sleepers, each 8 rows deep, one every 16 rows, so 128 is a whole number of
        // sleepers and the track tiles.
        for (int y = 0; y < 128; y += 16) c.rect(8, y + 2, 56, y + 10, col(0.35, 0.25, 0.16));
        for (int x : {20, 44}) {
            c.rect(x - 2, 0, x + 2, 128, col(0.55, 0.55, 0.58));
            // A one-pixel lighter line on each 4-pixel rail gives it a polished top.
            c.rect(x - 1, 0, x, 128, col(0.8, 0.8, 0.82));
        }
    }
    return c;
}

// Tree billboards, lit from the left (the sun is at -x).
Canvas tree(int kind) {
    // The background is fully transparent but keeps a dark green colour, so texels blended at the
    // canopy edge tend toward green rather than black; kind also selects the seed name, so only 0
    // to 2 are meaningful.
    Canvas c(128, 256, col(0.2, 0.35, 0.12, 0));
    const char *names[3] = {"prtree", "prtr015a", "prtr009b"};
    Rng r(names[kind]);
    // trunk
    Colour bark = col(0.32, 0.24, 0.16);
    // The trunk tapers from 12 pixels wide at the bottom row to 6 at its top; kind 1 has a taller
    // visible trunk, up to row 60, to fit its narrow, tall canopy.
    double trunk_top = kind == 1 ? 60 : 120;
    c.polygon({{58, 256}, {70, 256}, {67, trunk_top}, {61, trunk_top}}, bark);
    // canopy: many shaded blobs inside an envelope
    double cx = 64, cy = kind == 1 ? 110 : kind == 2 ? 150 : 100;
    // Canopy ellipse radii per kind: kind 1 is narrow (26 by 100), kind 2 broad and lower (58 by
    // 80, centred at row 150), kind 0 between.
    double rx = kind == 1 ? 26 : kind == 2 ? 58 : 52, ry = kind == 1 ? 100 : kind == 2 ? 80 : 85;
    Colour leaf = kind == 1 ? col(0.25, 0.42, 0.15) : kind == 2 ? col(0.2, 0.36, 0.12) : col(0.24, 0.4, 0.13);
    for (int k = 0; k < 260; ++k) {
        // Taking the square root of the uniform draw spreads the blobs evenly over the ellipse's
        // area instead of crowding them at the centre.
        double a = r.range(0, 2 * kPi), d = std::sqrt(r.uniform());
        double x = cx + std::cos(a) * rx * d, y = cy + std::sin(a) * ry * d;
        double br = r.range(5, kind == 1 ? 9 : 14);
        // At the left edge on the centre line light is 0.75 + 0.5 = 1.25, at the right edge 0.25;
        // blobs above the centre gain up to 0.25 more; after a ±15% jitter the factor is held to
        // 0.45–1.5.
        double light = 0.75 + 0.5 * (cx - x) / rx - 0.25 * (y - cy) / ry;   // bright toward the sun
        c.ellipse(x, y, br, br * 0.85, shade(leaf, std::clamp(light * r.range(0.85, 1.15), 0.45, 1.5)));
    }
    // branch hints
    for (int k = 0; k < 4; ++k) {
        double y = cy + r.range(-ry * 0.3, ry * 0.5);
        // Four short branches, each rising from the trunk line at x = 64 to a point 20 rows higher
        // and up to 60% of the canopy half-width to either side.
        c.line({64, y + 20}, {64 + r.range(-rx * 0.6, rx * 0.6), y}, 2.0, shade(bark, 0.9));
    }
    return c;
}

Canvas tree_shadow() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Distances are normalised to an ellipse 30 pixels wide by 24 high around the centre,
            // so d = 1 is the shadow's rim.
            double dx = (x + 0.5 - 32) / 30, dy = (y + 0.5 - 32) / 24;
            double d = std::hypot(dx, dy);
            // Alpha is a flat 0.75 out to d = 0.65 and then falls linearly to 0 at the rim; at d =
            // 0.825, for example, it is 0.375.
            c.at(x, y) = col(0, 0, 0, 0.75 * clamp01((1 - d) / 0.35));
        }
    return c;
}

Canvas clapboard() {
    Canvas c(128, 128, col(0.9, 0.9, 0.86));
    for (int y = 0; y < 128; y += 8) {
        // Each board is 8 rows tall, with a 2-row darker line along its lower edge.
        c.rect(0, y + 6, 128, y + 8, col(0.72, 0.72, 0.7));
    }
    add_noise(c, 0.04, 8, seed_of("prwall1"));
    windows(c, 16, 36, 28, 40, 68, 0, 2, 1, col(0.25, 0.35, 0.45), col(0.3, 0.45, 0.3));
    // Four 4-pixel vertical strips from row 34 to 78, in the same green passed to windows as its
    // second colour.
    for (double x : {12.0, 48.0, 80.0, 116.0}) c.rect(x, 34, x + 4, 78, col(0.3, 0.45, 0.3));
    return c;
}

Canvas brick() {
    Canvas c(128, 128);
    blocks(c, 16, 8, col(0.6, 0.28, 0.2), col(0.75, 0.72, 0.66), 1.2, 0.1, seed_of("prwall2"));
    windows(c, 18, 34, 26, 44, 66, 0, 2, 1, col(0.2, 0.25, 0.3), col(0.85, 0.85, 0.8));
    return c;
}

Canvas shingles() {
    Canvas c(128, 128);
    blocks(c, 16, 10, col(0.6, 0.18, 0.12), col(0.3, 0.1, 0.08), 1.0, 0.15, seed_of("prroof1"));
    vshade(c, 1.05, 0.9);
    return c;
}

Canvas corrugated(const char *name, Colour base, int w, int h, int period) {
    Canvas c(w, h);
    noise_fill(c, base, 0.08, 4, seed_of(name));
    // The sine has one period every period pixels across x, giving ±18% brightness ridges: 16
    // ridges on the 128-pixel roof.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) c.at(x, y) = shade(c.at(x, y), 1 + 0.18 * std::sin(x * 2 * kPi / period));
    // rust streaks
    Rng r(name);
    // Six faint vertical streaks, each starting in the top third and ending in the lower half,
    // drawn at 30% alpha.
    for (int k = 0; k < 6; ++k) {
        double x = r.range(0, w);
        c.line({x, r.range(0, h / 3.0)}, {x, r.range(h / 2.0, h)}, 2, col(0.45, 0.28, 0.15, 0.3));
    }
    return c;
}

Canvas barn() {
    Canvas c(128, 128);
    planks(c, 16, col(0.62, 0.14, 0.1), 0.08, seed_of("prbarn"));
    // white-trimmed door with an X brace at the bottom middle
    c.rect(36, 50, 92, 128, col(0.95, 0.95, 0.92));
    c.rect(41, 55, 87, 128, col(0.55, 0.12, 0.09));
    c.line({41, 55}, {87, 128}, 5, col(0.95, 0.95, 0.92));
    c.line({87, 55}, {41, 128}, 5, col(0.95, 0.95, 0.92));
    // A white-framed dark loft opening near the top centre.
    c.rect(52, 12, 76, 34, col(0.95, 0.95, 0.92));
    c.rect(55, 15, 73, 31, col(0.15, 0.1, 0.08));
    return c;
}

Canvas church() {
    Canvas c(128, 128, col(0.94, 0.94, 0.92));
    // Thin vertical seams every 6 pixels suggest wooden siding.
    for (int x = 0; x < 128; x += 6) c.rect(x, 0, x + 1, 128, col(0.8, 0.8, 0.78));
    // Two windows 20 pixels wide, each with a round head (a circle of radius 10 on its top edge)
    // and a gold cross: one vertical bar through the middle and one horizontal bar at row 62.
    for (double x : {24.0, 84.0}) {
        c.rect(x, 40, x + 20, 96, col(0.3, 0.35, 0.6));
        c.ellipse(x + 10, 40, 10, 10, col(0.3, 0.35, 0.6));
        c.rect(x + 9, 30, x + 11, 96, col(0.85, 0.75, 0.3));
        c.rect(x, 62, x + 20, 64, col(0.85, 0.75, 0.3));
    }
    return c;
}

Canvas water_tank() {
    Canvas c(128, 64);
    noise_fill(c, col(0.66, 0.7, 0.74), 0.06, 4, seed_of("prwtank"));
    for (int x = 0; x < 128; x += 16) c.rect(x, 0, x + 1, 64, col(0.5, 0.52, 0.55));
    c.text_centred(default_font(), 64, 42, 20, "MAPLEFORD", col(0.15, 0.2, 0.45));
    return c;
}

Canvas signs() {
    Canvas c(128, 64, col(0.95, 0.95, 0.9));
    // The dark band at rows 31 to 33 splits the canvas into two signs, STATION above and FARM
    // below.
    c.rect(0, 31, 128, 33, col(0.2, 0.2, 0.2));
    c.rect(2, 2, 126, 30, col(0.1, 0.3, 0.6));
    c.text_centred(default_font(), 64, 24, 18, "STATION", col(1, 1, 1));
    c.rect(2, 34, 126, 62, col(0.15, 0.45, 0.15));
    c.text_centred(default_font(), 64, 56, 18, "FARM", col(1, 1, 1));
    return c;
}

Canvas station_wall() {
    Canvas c(128, 128);
    blocks(c, 24, 6, col(0.78, 0.68, 0.5), col(0.6, 0.55, 0.45), 1.0, 0.06, seed_of("prstat"));
    windows(c, 10, 30, 22, 50, 40, 0, 3, 1, col(0.25, 0.3, 0.35), col(0.45, 0.25, 0.15));
    c.rect(0, 0, 128, 10, col(0.45, 0.25, 0.15));
    return c;
}

Canvas concrete(const char *name, Colour base) {
    Canvas c(128, 128);
    noise_fill(c, base, 0.12, 4, seed_of(name));
    // Joints every 32 pixels on both axes, at 0, 32, 64 and 96, give a 4 by 4 slab grid that still
    // repeats when the texture tiles.
    for (int k = 0; k < 128; k += 32) {
        c.rect(k, 0, k + 1, 128, shade(base, 0.75));
        c.rect(0, k, 128, k + 1, shade(base, 0.75));
    }
    return c;
}

Canvas train_side() {
    Canvas c(256, 64);
    noise_fill(c, col(0.15, 0.35, 0.22), 0.05, 8, seed_of("prtrain"));
    c.rect(0, 40, 256, 48, col(0.85, 0.7, 0.2));
    windows(c, 12, 12, 24, 18, 40, 0, 6, 1, col(0.2, 0.22, 0.25), col(0.7, 0.7, 0.7));
    c.rect(0, 58, 256, 64, col(0.1, 0.1, 0.1));
    return c;
}

Canvas train_lit() {
    Canvas c(128, 32, col(1, 0.85, 0.5, 0));
    // Six lit windows, 12 pixels wide, at x = 6, 26, …, 106, on a warm background whose alpha is
    // 0.
    for (int k = 0; k < 6; ++k) {
        double x = 6 + k * 20;
        c.rect(x, 8, x + 12, 22, col(1, 0.85, 0.45, 0.95));
    }
    // The copy is blurred to make a halo, and the sharp original is then drawn over it, so the
    // windows stay crisp inside their glow.
    Canvas glow = c;
    glow.blur(2);
    glow.draw(c, 0, 0);
    return glow;
}

Canvas truss() {
    Canvas c(128, 128, col(0.3, 0.32, 0.36, 0));
    Colour steel = col(0.35, 0.38, 0.42, 1);
    c.rect(0, 0, 128, 10, steel);
    c.rect(0, 118, 128, 128, steel);
    // Posts every 32 pixels; the ones at k = 0 and 4 are centred on the canvas edges, so
    // neighbouring tiles join them into full posts.
    for (int k = 0; k <= 4; ++k) c.rect(k * 32 - 3, 0, k * 32 + 3, 128, steel);
    for (int k = 0; k < 4; ++k) {
        c.line({k * 32.0, 10}, {k * 32.0 + 32, 118}, 5, steel);
        c.line({k * 32.0 + 32, 10}, {k * 32.0, 118}, 5, steel);
    }
    return c;
}

Canvas masonry() {
    Canvas c(128, 128);
    blocks(c, 8, 4, col(0.55, 0.52, 0.47), col(0.3, 0.29, 0.27), 2.5, 0.15, seed_of("prportal"));
    add_noise(c, 0.1, 8, seed_of("prportal grain"));
    return c;
}

Canvas sky() {
    Canvas c(256, 128);
    // v 0 (bottom row) at the dome's rim, 1 at the zenith
    for (int y = 0; y < 128; ++y) {
        // Row 0 is at the top of the canvas, so v runs from about 1 there down to about 0 at the
        // bottom row.
        double v = 1 - (y + 0.5) / 128;
        // Raising v to 0.7 pushes the colour toward the deep blue faster than a linear blend
        // would, leaving only the lowest rows pale.
        Colour s = mix(col(0.82, 0.86, 0.9), col(0.3, 0.5, 0.85), std::pow(v, 0.7));
        for (int x = 0; x < 256; ++x) c.at(x, y) = s;
    }
    // cumulus: tileable noise thresholded, brighter tops
    uint32_t sd = seed_of("prsky clouds");
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            double v = 1 - (y + 0.5) / 128;
            // Noise coordinates advance 1 per 32 pixels with periods 8 and 4, matching the 256 by
            // 128 canvas, so the clouds wrap seamlessly.
            double n = tile_fbm2(x / 32.0, y / 32.0, 8, 4, sd, 4);
            double band = bump(std::fabs(v - 0.35), 0.05, 0.3);
            // Coverage starts where the noise exceeds 0.05 and is full from about 0.38 upward,
            // scaled by a band around v = 0.35 so the clouds sit partway up the dome.
            double cov = clamp01((n - 0.05) * 3) * band;
            // Pixels with no cloud keep the sky gradient unchanged.
            if (cov <= 0) continue;
            Colour cloud = mix(col(0.75, 0.76, 0.8), col(1, 1, 1), clamp01(0.5 + n));
            c.at(x, y) = mix(c.at(x, y), cloud, cov);
        }
    return c;
}

Canvas lattice(const char *name) {
    Canvas c(64, 256, col(0.4, 0.4, 0.42, 0));
    Colour steel = col(0.45, 0.46, 0.5, 1);
    c.rect(0, 0, 4, 256, steel);
    c.rect(60, 0, 64, 256, steel);
    // A horizontal bar every 32 rows, with an X brace between each pair of bars.
    for (int y = 0; y < 256; y += 32) {
        c.rect(0, y, 64, y + 3, steel);
        c.line({2, double(y)}, {62, double(y + 32)}, 2.5, steel);
        c.line({62, double(y)}, {2, double(y + 32)}, 2.5, steel);
    }
    // Only the mast gets red bands: four of them, 8 rows deep, one every 64 rows.
    if (std::string(name) == "prmast")
        for (int y = 0; y < 256; y += 64) c.rect(0, y, 64, y + 8, col(0.85, 0.2, 0.15, 1));
    return c;
}

Canvas lamp_glow() {
    Canvas c(32, 32);
    radial_glow(c, 0.1, 1.0, 2.0);
    // Every pixel is set to the same red, so only the alpha produced by radial_glow carries the
    // glow's shape.
    for (Colour &p : c.px) p = col(1, 0.25, 0.2, p.a);
    return c;
}

Canvas blimp() {
    // x along the envelope (tail at the left, nose at the right), rows
    // around it: row 0 the top, 32 the left flank, 64 the keel, 96 the right
    Canvas c(256, 128);
    noise_fill(c, col(0.78, 0.8, 0.83), 0.05, 4, seed_of("prblimp"));
    for (int x = 0; x < 256; x += 32) c.rect(x, 0, x + 1, 128, col(0.65, 0.66, 0.7));
    for (double y : {50.0, 110.0}) c.rect(0, y, 256, y + 6, col(0.8, 0.15, 0.12));
    // The lettering is drawn once on a transparent strip and then copied onto both flanks.
    Canvas txt(256, 32, col(0, 0, 0, 0));
    txt.text_centred(default_font(), 132, 24, 22, "PRAIRIE AIR", col(0.1, 0.2, 0.5));
    // the left flank is seen from -x: the lettering mirrored; the right
    // flank runs downward on the hull: the lettering upside down
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 256; ++x) {
            // Left flank band, rows 16 to 47: x is reversed, so the text reads correctly when that
            // side is viewed from -x.
            c.blend(255 - x, 16 + y, txt.at(x, y), 1.0);
            // Right flank band, rows 80 to 111: rows are reversed, flipping the lettering upside
            // down because that flank's rows run downward on the hull.
            c.blend(x, 80 + (31 - y), txt.at(x, y), 1.0);
        }
    return c;
}

Canvas wood() {
    Canvas c(64, 64);
    planks(c, 4, col(0.5, 0.42, 0.32), 0.1, seed_of("prwood"));
    add_noise(c, 0.08, 8, seed_of("prwood grain"));
    return c;
}

Canvas tunnel_lining() {
    Canvas c(128, 128);
    blocks(c, 8, 4, col(0.42, 0.4, 0.38), col(0.25, 0.24, 0.23), 2, 0.1, seed_of("prtunnel"));
    add_noise(c, 0.1, 8, seed_of("prtunnel grain"));
    return c;
}

} // namespace

// Records are returned in a fixed order, each name being the file name the image is stored under;
// components is 4 for each canvas drawn on a transparent background, 2 for tree_shadow and
// lamp_glow, whose pixels vary only in alpha, and 3 for the rest.
std::vector<TextureRecord> prairie_textures() {
    std::vector<TextureRecord> t;
    t.push_back({"prgrass.rgb", grass(), 3});
    t.push_back({"prfield1.rgb", field(0), 3});
    t.push_back({"prfield2.rgb", field(1), 3});
    t.push_back({"prfield3.rgb", field(2), 3});
    t.push_back({"prrock.rgb", rock("prrock", col(0.5, 0.44, 0.38), 256), 3});
    t.push_back({"prscree.rgb", gravel("prscree", col(0.55, 0.5, 0.44)), 3});
    t.push_back({"prshore.rgb", gravel("prshore", col(0.6, 0.52, 0.38)), 3});
    t.push_back({"prroad.rgb", ribbon(0), 3});
    t.push_back({"prdirt.rgb", ribbon(1), 3});
    t.push_back({"prrail.rgb", ribbon(2), 3});
    t.push_back({"prtree.rgb", tree(0), 4});
    t.push_back({"prtr015a.rgb", tree(1), 4});
    t.push_back({"prtr009b.rgb", tree(2), 4});
    t.push_back({"prtshad.rgb", tree_shadow(), 2});
    t.push_back({"prwall1.rgb", clapboard(), 3});
    t.push_back({"prwall2.rgb", brick(), 3});
    t.push_back({"prroof1.rgb", shingles(), 3});
    t.push_back({"prroof2.rgb", corrugated("prroof2", col(0.55, 0.57, 0.6), 128, 128, 8), 3});
    t.push_back({"prbarn.rgb", barn(), 3});
    t.push_back({"prchurch.rgb", church(), 3});
    t.push_back({"prsilo.rgb", corrugated("prsilo", col(0.7, 0.72, 0.74), 64, 128, 6), 3});
    t.push_back({"prwtank.rgb", water_tank(), 3});
    t.push_back({"prsign.rgb", signs(), 3});
    t.push_back({"prstat.rgb", station_wall(), 3});
    t.push_back({"prplat.rgb", concrete("prplat", col(0.62, 0.6, 0.56)), 3});
    t.push_back({"prtrain.rgb", train_side(), 3});
    t.push_back({"prtrlit.rgb", train_lit(), 4});
    t.push_back({"prbridge.rgb", truss(), 4});
    t.push_back({"prportal.rgb", masonry(), 3});
    t.push_back({"prsky.rgb", sky(), 3});
    t.push_back({"prmast.rgb", lattice("prmast"), 4});
    t.push_back({"prtower.rgb", lattice("prtower"), 4});
    t.push_back({"prlamp.rgb", lamp_glow(), 2});
    t.push_back({"prblimp.rgb", blimp(), 3});
    t.push_back({"prwood.rgb", wood(), 3});
    t.push_back({"prtunnel.rgb", tunnel_lining(), 3});
    return t;
}

} // namespace cg
