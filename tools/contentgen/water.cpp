// water/: the sea floor, the layers of the sea surface, reefs, kelp, a
// wreck, light shafts, the islands above water, corals and the shark poses.
#include "tools/contentgen/fields.h"
#include "tools/contentgen/gen.h"
#include "tools/contentgen/modelutil.h"
#include "tools/contentgen/noise.h"
#include "tools/contentgen/terrain.h"
#include "tools/contentgen/texlib.h"
#include "tools/contentgen/worlds.h"
#include "game/worlds/world_positions.h"

#include <cmath>
#include <cstdio>

namespace cg {

// Generates the underwater world: procedural textures, the models placed in it, and the obstacle
// list that goes with them. Most placement reads the sea floor height through water_grid, a
// sampling of water_height that is built once and then cached, and through floor_at. water_rocks
// is also cached, so build_water2 draws the same spires and boulders that water_obstacles reports.
// Each texture function paints a Canvas, and each build_* function fills a Model through a
// Builder. Materials refer to textures by the file names that gen_water writes, so a texture name
// and its put_sgi path must stay in step.
const HeightGrid &water_grid() {
    static const HeightGrid g = sample_grid(-198400, -89600, 1600, 101, 101, water_height);
    return g;
}

namespace {

constexpr double kSurface = kWaterSurface;
constexpr double kArchX = -101800, kArchZ = -6300;
constexpr double kStartX = positions::kWaterStart.position.x, kStartZ = positions::kWaterStart.position.z;

// Reads the floor height from the cached grid, and evaluates water_height directly whenever the
// grid lookup returns false.
double floor_at(double x, double z) {
    double y;
    if (water_grid().height(x, z, &y)) return y;
    return water_height(x, z);
}

// Distance from (x, z) to the attract flight's control polygon.
double to_flight(double x, double z) {
    static const double path[][2] = {{kStartX, kStartZ}, {-99700, -4300}, {-102000, -6500}, {-103000, -8000}, {-103000, -15000},
                                     {-107000, -18000}, {-110000, -20000}, {-108000, -24000}, {-101000, -19000},
                                     {-96000, -13000}, {-96000, -9000}, {-95000, -4500}, {kStartX, kStartZ}};
    // Returns the smallest distance to any segment of the closed path. For each segment, t is the
    // projection of (x, z) onto it, clamped to [0, 1], so points beyond either end measure to that
    // endpoint.
    double best = 1e30;
    for (size_t i = 0; i + 1 < sizeof path / sizeof path[0]; ++i) {
        double ax = path[i][0], az = path[i][1], bx = path[i + 1][0], bz = path[i + 1][1];
        double ex = bx - ax, ez = bz - az, t = clamp01(((x - ax) * ex + (z - az) * ez) / (ex * ex + ez * ez));
        best = std::min(best, dist2d(x, z, ax + ex * t, az + ez * t));
    }
    return best;
}

// Spires near the start and boulders around the reef, clear of the flight.
const std::vector<Rock> &water_rocks() {
    // Built once on first use. Kind 0 is a spire and kind 1 is a boulder. The fields are x, z,
    // base, radius, height, kind and phase, as read back in build_water2 and water_obstacles.
    static const std::vector<Rock> rocks = [] {
        std::vector<Rock> out;
        Rng r("water2 spires");
        // At most 12 candidates, keeping up to 8. A candidate is rejected if it lies near the
        // shark point, near the flight path or near the arch, so fewer than 8 spires can result.
        for (int k = 0; k < 12 && out.size() < 8; ++k) {
            double a = r.range(0, 2 * kPi), d = r.range(2500, 7000);
            double x = kStartX + d * std::cos(a), z = kStartZ + d * std::sin(a);
            double h = r.range(900, 1900), rad = r.range(160, 300), ph = r.range(0, 1);
            if (dist2d(x, z, -99700, -4300) < 1200 || to_flight(x, z) < 1200 || dist2d(x, z, kArchX, kArchZ) < 2600) continue;
            // The spire base is sunk 60 below the floor so that its foot does not float on slopes.
            out.push_back({x, z, floor_at(x, z) - 60, rad, h, 0, ph});
        }
        Rng rb("water2 boulders");
        // Boulders are kept only when they clear the flight by their own radius plus 500. The loop
        // index k is stored in the phase field and later seeds each boulder's shape, so a boulder
        // keeps its form while the list is rebuilt the same way.
        for (int k = 0; k < 60 && out.size() < 48; ++k) {
            double a = rb.range(0, 2 * kPi), d = rb.range(1500, 11000);
            double x = -100000 + d * std::cos(a), z = -6000 + d * std::sin(a);
            double rad = rb.range(150, 500);
            if (to_flight(x, z) < rad + 500) continue;
            // A boulder's height is 0.9 times its radius. For example, rad = 300 gives h = 270.
            out.push_back({x, z, floor_at(x, z), rad, rad * 0.9, 1, double(k)});
        }
        return out;
    }();
    return rocks;
}

// ---------------------------------------------------------------- textures

Canvas rippled_sand() {
    Canvas c(256, 256);
    noise_fill(c, col(0.85, 0.78, 0.6), 0.1, 8, seed_of("wtsand"));
    uint32_t s = seed_of("wtsand ripples");
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // The noise warps the ripple rows. At x/64 the 256-pixel canvas spans four noise
            // units.
            double w = tile_fbm2(x / 64.0, y / 64.0, 4, 4, s, 2);
            // There are 12 whole sine periods over the 256 rows, so the ripples meet at the top
            // and bottom edges. The 10*w term bends each stripe by up to about 10 rows for each
            // unit of noise.
            double r = 0.5 + 0.5 * std::sin((y + 10 * w) * 2 * kPi * 12 / 256);
            // Shading runs from 0.9 at the ripple troughs to 1.1 at the crests.
            c.at(x, y) = shade(c.at(x, y), 0.9 + 0.2 * r);
        }
    return c;
}

Canvas reef_rock() {
    Canvas c(256, 256);
    noise_fill(c, col(0.45, 0.42, 0.38), 0.35, 8, seed_of("wtrock"), 5);
    Rng r("wtrock spots");
    // 150 small spots, each randomly either purple or green. The spots are drawn with alpha 0.6,
    // so the noisy rock shows through.
    for (int k = 0; k < 150; ++k)
        c.ellipse(r.range(0, 256), r.range(0, 256), r.range(2, 6), r.range(2, 6),
                  r.uniform() < 0.5 ? col(0.55, 0.3, 0.45, 0.6) : col(0.3, 0.5, 0.35, 0.6), true);
    return c;
}

Canvas under_surface() {
    Canvas c(256, 256);
    uint32_t s = seed_of("wtunder");
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            double n = tile_fbm2(x / 32.0, y / 32.0, 8, 8, s, 4);
            // Cubing keeps most of the surface blue and pushes only high noise toward white. For
            // example, n = 0 gives 0.125 and n = 0.5 gives 1.
            double bright = std::pow(clamp01(0.5 + n), 3);
            Colour k = mix(col(0.25, 0.55, 0.75), col(0.9, 0.97, 1.0), bright);
            // A fixed alpha of 0.6 lets the sky side show through when the surface is seen from
            // below.
            c.at(x, y) = col(k.r, k.g, k.b, 0.6);
        }
    return c;
}

Canvas caustics() {
    Canvas c(256, 256);
    uint32_t s = seed_of("wtcaust");
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // The web is brightest where tile_cell_gap is near 0 and fades exponentially. A gap of
            // 0 gives alpha 0.55, and a gap of 2.5 gives about 0.2.
            double web = std::exp(-tile_cell_gap(x, y, 8, 32, 0.4, s) / 2.5);
            c.at(x, y) = col(1, 1, 1, 0.55 * web);
        }
    return c;
}

Canvas sea_above(bool overlay) {
    Canvas c(256, 256);
    // The base layer and the foam overlay use different seeds, so the foam does not line up with
    // the base pattern.
    uint32_t s = seed_of(overlay ? "wtwave2" : "wtwave");
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            double n = tile_fbm2(x / 32.0, y / 32.0, 8, 8, s, 4);
            if (overlay) {
                // Foam starts at n = 0.25 and reaches full strength at n = 0.5, where its alpha is
                // 0.7. Below that the overlay is fully transparent.
                double foam = clamp01((n - 0.25) * 4);
                c.at(x, y) = col(0.95, 0.97, 1.0, foam * 0.7);
            } else {
                c.at(x, y) = mix(col(0.05, 0.2, 0.42), col(0.2, 0.45, 0.65), 0.5 + 0.5 * n);
            }
        }
    return c;
}

Canvas kelp() {
    // The background alpha is 0, so only the stem and the leaves are opaque.
    Canvas c(64, 256, col(0.2, 0.4, 0.1, 0));
    Rng r("wtkelp");
    c.line({32, 256}, {30, 0}, 3, col(0.3, 0.35, 0.1));
    for (int k = 0; k < 22; ++k) {
        // Leaves start 6 rows above the bottom, step 11.5 rows upward, and alternate sides. Odd k
        // goes to the right.
        double y = 250 - k * 11.5, side = k % 2 ? 1 : -1;
        double len = r.range(14, 26);
        // Each leaf is a four-point blade rooted on the stem at x = 32, with its random length
        // setting how far it reaches.
        c.polygon({{32, y}, {32 + side * len, y - 10}, {32 + side * len * 0.8, y - 16}, {32, y - 6}}, col(0.32, 0.5 + r.range(-0.08, 0.08), 0.12));
    }
    return c;
}

Canvas wreck_planks() {
    Canvas c(128, 128);
    planks(c, 8, col(0.35, 0.25, 0.16), 0.15, seed_of("wtwreck"));
    uint32_t s = seed_of("wtwreck rust");
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            double n = tile_fbm2(x / 32.0, y / 32.0, 4, 4, s, 4);
            // Rust blends in from n = 0.15 and covers fully by about n = 0.48.
            if (n > 0.15) c.at(x, y) = mix(c.at(x, y), col(0.45, 0.25, 0.12), clamp01((n - 0.15) * 3));
        }
    return c;
}

// Eight coral shapes on a transparent ground: fan, brain, staghorn, tube,
// table, pillar, sponge, sea whip.
Canvas coral(int kind) {
    Canvas c(64, 128, col(0.8, 0.4, 0.4, 0));
    // Each kind seeds its own generator from its texture name, so a coral's random shape does not
    // depend on the other kinds.
    Rng r("wtcor" + std::to_string(kind + 1));
    const Colour palette[8] = {col(0.9, 0.35, 0.45), col(0.75, 0.7, 0.35), col(0.95, 0.6, 0.3), col(0.55, 0.35, 0.75),
                               col(0.4, 0.7, 0.6), col(0.85, 0.5, 0.6), col(0.95, 0.75, 0.3), col(0.8, 0.2, 0.25)};
    // kind indexes the eight-entry palette directly, and the default branch draws the sea whip.
    Colour k = palette[kind];
    switch (kind) {
    case 0:   // fan
        // Nine fan ribs from a common base, splayed by 7 pixels per step. The outer ribs (i = 0 or
        // 8) stop lower, at y = 52, while the centre rib reaches y = 20.
        for (int i = 0; i < 9; ++i) c.line({32, 126}, {32 + (i - 4) * 7.0, 20.0 + std::abs(i - 4) * 8}, 2, k);
        // Cross-ribs narrow toward the base, with a half-width of 0.3 times the distance above y =
        // 126.
        for (int y = 30; y < 120; y += 9) c.line({32 - (126 - y) * 0.3, double(y)}, {32 + (126 - y) * 0.3, double(y)}, 1, shade(k, 0.8));
        break;
    case 1:   // brain
        c.ellipse(32, 100, 28, 26, k);
        for (int i = 0; i < 6; ++i) c.line({10, 84.0 + i * 6}, {54, 86.0 + i * 6}, 1.2, shade(k, 0.7));
        break;
    case 2:   // staghorn
        for (int i = 0; i < 7; ++i) {
            // Shapes stand on y = 126 so that every coral shares the same footing line in its
            // 64x128 canvas.
            Vec2 base{32 + r.range(-6, 6), 126};
            Vec2 tip{32 + r.range(-28, 28), r.range(20, 70)};
            c.line(base, tip, 4, k);
            c.line(tip, {tip.x + r.range(-10, 10), tip.y - r.range(8, 16)}, 3, k);
        }
        break;
    case 3:   // tubes
        for (int i = 0; i < 5; ++i) {
            double x = 12 + i * 10, top = r.range(20, 70);
            c.rect(x - 4, top, x + 4, 126, k);
            c.ellipse(x, top, 4, 2, shade(k, 0.5));
        }
        break;
    case 4:   // table
        c.rect(29, 70, 35, 126, shade(k, 0.8));
        c.ellipse(32, 70, 30, 8, k);
        break;
    case 5:   // pillar
        for (int i = 0; i < 3; ++i) c.rect(18 + i * 10, r.range(10, 40), 26 + i * 10, 126, shade(k, 0.9 + 0.1 * i));
        break;
    case 6:   // sponge
        c.ellipse(32, 96, 22, 30, k);
        for (int i = 0; i < 12; ++i) c.ellipse(r.range(14, 50), r.range(70, 120), 2, 2, shade(k, 0.6));
        break;
    default:   // whips
        for (int i = 0; i < 6; ++i) {
            double x0 = 32 + r.range(-8, 8), x1 = 32 + r.range(-30, 30);
            c.line({x0, 126}, {x1, r.range(4, 30)}, 1.8, k);
        }
        break;
    }
    return c;
}

Canvas shark_skin() {
    Canvas c(128, 64);
    // u around the body (0.5 = belly), v along it
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            // u is taken at pixel centres, so the 128 columns cover (0, 1) evenly around the body.
            double u = (x + 0.5) / 128;
            // The belly mask comes from bump on the distance to u = 0.5. It matches build_shark,
            // where u = 0.5 falls on the ring's lowest point.
            double belly = bump(std::fabs(u - 0.5), 0.12, 0.22);
            c.at(x, y) = mix(col(0.42, 0.47, 0.52), col(0.92, 0.92, 0.9), belly);
        }
    add_noise(c, 0.04, 8, seed_of("wtshark"));
    return c;
}

Canvas sea_sky() {
    Canvas c(256, 128);
    for (int y = 0; y < 128; ++y) {
        // v is 1 at the top row and 0 at the bottom row.
        double v = 1 - (y + 0.5) / 128;
        // The pow with exponent 0.8 shifts the blend toward the darker upper blue.
        Colour s = mix(col(0.4, 0.48, 0.82), col(0.15, 0.35, 0.8), std::pow(v, 0.8));
        for (int x = 0; x < 256; ++x) c.at(x, y) = s;
    }
    uint32_t sd = seed_of("wtsky");
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            double v = 1 - (y + 0.5) / 128;
            double n = tile_fbm2(x / 32.0, y / 32.0, 8, 4, sd, 4);
            // Cloud cover is the noise above 0.1, ramped by a factor of 3 and limited to a band
            // centred on v = 0.3.
            double cov = clamp01((n - 0.1) * 3) * bump(std::fabs(v - 0.3), 0.05, 0.25);
            c.at(x, y) = mix(c.at(x, y), col(1, 1, 1), cov);
        }
    return c;
}

Canvas sun_disc() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            double d = std::hypot(x + 0.5 - 32, y + 0.5 - 32) / 32;
            // Solid core out to 35% of the radius, then alpha falls quadratically from 0.7 to 0 at
            // the edge. For example, d = 0.675 gives 0.25 × 0.7 = 0.175.
            double a = d < 0.35 ? 1 : std::pow(clamp01(1 - (d - 0.35) / 0.65), 2) * 0.7;
            c.at(x, y) = col(1, 1, 1, a);
        }
    return c;
}

Canvas glint() {
    Canvas c(128, 32);
    Rng r("wtglint");
    for (int k = 0; k < 120; ++k) {
        // The vertical spread narrows along x, from ±12 rows at x = 0 to ±2.4 rows at x = 128.
        double x = r.range(0, 128), y = 16 + r.range(-12, 12) * (1 - x / 160);
        c.ellipse(x, y, r.range(1, 3), 0.8, col(1, 1, 1, r.range(0.4, 1.0)));
    }
    return c;
}

Canvas island() {
    Canvas c(256, 256);
    uint32_t s = seed_of("wtisle");
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            double n = tile_fbm2(x / 32.0, y / 32.0, 8, 8, s, 4);
            // Noise above 0.1 paints grey rock, and anything lower paints green. Both are
            // brightened or darkened by the noise value.
            c.at(x, y) = n > 0.1 ? shade(col(0.5, 0.48, 0.44), 1 + 0.3 * n) : shade(col(0.3, 0.5, 0.2), 1 + 0.4 * n);
        }
    return c;
}

Canvas beam() {
    Canvas c(32, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 32; ++x) {
            double v = 1 - (y + 0.5) / 128;   // 1 at the top (surface)
            // The shaft is opaque across its centre and fades toward both side edges.
            double across = bump(std::fabs(x + 0.5 - 16) / 16, 0.2, 1.0);
            // v squared makes the shaft fade quickly with depth. At half height the alpha is 0.25
            // × 0.6 = 0.15.
            c.at(x, y) = col(1, 1, 1, across * v * v * 0.6);
        }
    return c;
}

Canvas lighthouse() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) c.at(x, y) = (y / 16) % 2 ? col(0.95, 0.95, 0.92) : col(0.8, 0.15, 0.12);
    add_noise(c, 0.04, 8, seed_of("wtlight"));
    return c;
}

// ---------------------------------------------------------------- models

RGBA sea_floor_colour(const Vec3 &p, const Vec3 &n) {
    // Depth runs from 0 at the surface to 1 at 5000 below it, shifting the tint from warm white to
    // blue-green.
    double depth = clamp01((kSurface - p.y) / 5000);
    // Down-facing normals are clamped, so they keep the 0.55 base light.
    double light = 0.55 + 0.45 * std::max(0.0, n.y);
    Colour tint = mix(col(1.0, 1.0, 0.95), col(0.45, 0.75, 0.85), depth);
    double k = light * (1 + 0.05 * fbm(p.x / 4000, p.z / 4000, 151));
    return rgb(tint.r * k, tint.g * k, tint.b * k);
}

Model build_watflr() {
    Model m;
    m.name = "watflr";
    TerrainStyle st;
    st.texture = [](const Vec3 &c, const Vec3 &n) -> std::string {
        // slope is the tangent of the angle from vertical, sin/cos. For example, n.y = 0.9 gives
        // about 0.48, which still counts as gentle.
        double slope = std::sqrt(std::max(0.0, 1 - n.y * n.y)) / std::max(n.y, 1e-3);
        // Steep faces get rock. Gentle ground within 300 of the surface gets the island texture,
        // and everything else gets sand.
        if (slope > 0.5 || c.y > kSurface - 300) return c.y > kSurface - 300 && slope <= 0.5 ? "wtisle.rgb" : "wtrock.rgb";
        return "wtsand.rgb";
    };
    st.colour = sea_floor_colour;
    // UVs repeat every 2400 world units.
    st.uv_tile = 2400;
    st.light = kVertexUnlit;
    st.tiles_x = 16;
    st.tiles_z = 16;
    // The floor is split into 16 × 16 tiles named __tXXZZ. Two digits each keep the name within
    // the 16-byte buffer.
    st.tile_name = [](int tx, int tz) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "__t%02d%02d", tx, tz);
        return std::string(buf);
    };
    add_terrain(m, water_grid(), st);
    return m;
}

// A grid of facets over a rectangle at height y facing up or down.
void sheet(Builder &b, double x0, double x1, double z0, double z1, double y, int n, bool up, double tile) {
    // One row of vertex indices per grid row, (n+1) × (n+1) in all, shared between neighbouring
    // facets.
    std::vector<std::vector<uint32_t>> v(size_t(n + 1));
    Vec3 nrm{0, up ? 1.0 : -1.0, 0};
    for (int r = 0; r <= n; ++r)
        for (int k = 0; k <= n; ++k) {
            Vec3 p{lerp(x0, x1, double(k) / n), y, lerp(z0, z1, double(r) / n)};
            // UVs come from the world position, so sheets with the same tile size line up in
            // texture, and their texture repeats every tile units.
            v[size_t(r)].push_back(b.vertex(p, nrm, p.x / tile, -p.z / tile));
        }
    for (int r = 0; r < n; ++r)
        for (int k = 0; k < n; ++k) {
            uint32_t a = v[size_t(r)][size_t(k)], bb = v[size_t(r)][size_t(k + 1)], c = v[size_t(r + 1)][size_t(k + 1)], d = v[size_t(r + 1)][size_t(k)];
            // The winding is reversed between up and down so that the face points along nrm.
            if (up) b.face({a, d, c, bb});
            else b.face({a, bb, c, d});
        }
}

Model build_water() {
    Model m;
    m.name = "water";
    Node &top = add_node(m.root, Node::Group, "watertop");
    Builder b(m, top);
    b.mat = unlit_tex(b, "wtunder.rgb", true);
    b.mat.opacity = 0.6;
    // The underside of the surface faces down, at 60% opacity, so it is seen from the sea floor.
    sheet(b, -202462, -32000, -88000, 71000, kSurface, 10, false, 6000);
    Node &caust = add_node(m.root, Node::Group, "water01");
    b.into(caust);
    b.mat = unlit_tex(b, "wtcaust.rgb", true);
    // The caustic layer is a second down-facing sheet at a fixed height of 5850, with a finer
    // 4000-unit repeat.
    sheet(b, -202462, -32000, -88000, 71000, 5850, 10, false, 4000);
    return m;
}

void boulder(Builder &b, const Vec3 &c, double r, const char *seed) {
    // t is the golden ratio. The 12 points below are the vertices of a regular icosahedron, and f
    // lists its 20 faces.
    const double t = (1 + std::sqrt(5.0)) / 2;
    std::vector<Vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                           {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    Rng rng(seed);
    for (Vec3 &p : v) {
        // Each vertex is pushed to between 0.75 and 1.15 times r, then flattened to 70% height.
        // The seed fixes the shape.
        p = normalize(p) * (r * rng.range(0.75, 1.15));
        p.y *= 0.7;
        p += c;
    }
    const int f[20][3] = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                          {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                          {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    for (auto &tr : f) {
        const Vec3 &a = v[size_t(tr[0])], &bb = v[size_t(tr[1])], &cc = v[size_t(tr[2])];
        // The UVs are a top-down projection that repeats every 800 units.
        b.tri(a, bb, cc, {a.x / 800, a.z / 800}, {bb.x / 800, bb.z / 800}, {cc.x / 800, cc.z / 800});
    }
}

Model build_water2() {
    Model m;
    m.name = "water2";
    Node &n = add_node(m.root, Node::Group, "__reef");
    Builder b(m, n);
    b.mat = lit_tex(b, "wtrock.rgb");
    // rock arch past the shark, spanning across the way the attract flight
    // takes (it flies under it)
    {
        std::vector<Frame> frames;
        const double cx = kArchX, cz = kArchZ;
        const Vec3 span = normalize(Vec3{0.707, 0, -0.707});
        double g = floor_at(cx, cz);
        // The arch follows a half-ellipse along s in [-1, 1]. The ends sit 200 below the floor,
        // and the crown (s = 0) is at g + 1700.
        auto yy = [&](double q) { return g - 200 + 1900 * std::sqrt(std::max(0.0, 1 - q * q)); };
        for (int k = 0; k <= 12; ++k) {
            // 13 frames, with s stepping by 1/6 from -1 to 1. The horizontal offset along span is
            // s × 2200, so the arch spans 4400.
            double s = -1 + k / 6.0;
            Vec3 o = Vec3{cx, yy(s), cz} + span * (s * 2200);
            // The tangent comes from a central difference of ±0.02 in s, clamped at the ends so
            // that no sample leaves [-1, 1].
            double ds = 0.02, s1 = std::max(-1.0, s - ds), s2 = std::min(1.0, s + ds);
            Vec3 d = span * ((s2 - s1) * 2200) + Vec3{0, yy(s2) - yy(s1), 0};
            // The third argument is the horizontal direction across the span, perpendicular to it.
            frames.push_back(Frame::look(o, normalize(d), {span.z, 0, -span.x}));
        }
        b.loft(frames, {{0, 240}, {-220, 220}, {-340, 40}, {-220, -220}, {120, -260}, {330, -120}, {300, 140}}, true, true, 1200);
    }
    for (const Rock &k : water_rocks()) {
        if (k.kind == 0) {
            b.frame = Frame::at({k.x, k.base, k.z});
            // A five-point profile narrowing from the base radius to a point at height h, with 7
            // sides and a rotation set by the rock's phase.
            b.lathe({{k.r, 0}, {k.r * 0.8, k.h * 0.4}, {k.r * 0.6, k.h * 0.7}, {k.r * 0.3, k.h * 0.95}, {0, k.h}}, 7, k.phase);
            // The frame is reset so that the next rock or boulder is not placed relative to this
            // spire.
            b.frame = Frame{};
        } else {
            // The centre is raised by 0.3 r above the base. Along with the 0.7 vertical squash,
            // this leaves the boulder's bottom roughly at floor level.
            boulder(b, {k.x, k.base + k.r * 0.3, k.z}, k.r, ("boulder" + std::to_string(int(k.phase))).c_str());
        }
    }
    return m;
}

Model build_water3() {
    Model m;
    m.name = "water3";
    Node &n = add_node(m.root, Node::Group, "__kelp");
    Builder b(m, n);
    b.mat = lit_tex(b, "wtkelp.rgb");
    b.mat.blend = true;
    Rng r("water3 kelp");
    for (int k = 0; k < 200; ++k) {
        // Taking the square root of a uniform value spreads the positions evenly over the area of
        // the 8000-radius disc, not crowded at its centre.
        double a = r.range(0, 2 * kPi), d = 8000 * std::sqrt(r.uniform());
        double x = -96000 + d * std::cos(a), z = -9000 + d * std::sin(a);
        double g = floor_at(x, z);
        // The height is capped so that each plant's top stays at least 150 below the surface.
        double h = std::min(r.range(1500, 3000), kSurface - 150 - g);
        // keep the view from the start to the shark open
        if (dist2d(x, z, kStartX, kStartZ) < 3000 || dist2d(x, z, -99700, -4300) < 2500) continue;
        // Plants the cap has cut below 600 are dropped.
        if (h < 600) continue;
        // Each plant is two crossed cards, one along ax and one along az, a quarter as wide as
        // they are tall. Both share the same random lean at the top.
        double w = h / 4, rot = r.range(0, kPi);
        Vec3 ax{std::cos(rot) * w / 2, 0, std::sin(rot) * w / 2}, az{-std::sin(rot) * w / 2, 0, std::cos(rot) * w / 2};
        Vec3 base{x, g - 20, z}, lean{r.range(-150, 150), h, r.range(-150, 150)};
        card(b, base - ax, base + ax, base + ax + lean, base - ax + lean);
        card(b, base - az, base + az, base + az + lean, base - az + lean);
    }
    return m;
}

Model build_water4() {
    Model m;
    m.name = "water4";
    Node &n = add_node(m.root, Node::Group, "__wreck");
    Builder b(m, n);
    b.mat = lit_tex(b, "wtwreck.rgb");
    const double cx = -110000, cz = -20000;
    double g = floor_at(cx, cz);
    // hull section (half-width, keel depth) around a deck line; two pieces
    // of 2900 each with a gap, listing 20 degrees, the bow piece turned
    std::vector<Vec2> sec = {{420, 350}, {450, 0}, {380, -250}, {200, -420}, {0, -480}, {-200, -420}, {-380, -250}, {-450, 0}, {-420, 350}};
    for (int piece = 0; piece < 2; ++piece) {
        // Piece 0 is placed at (-1400, +700) from the centre and piece 1 at (+1600, -900), with
        // different yaws. A roll of 0.35 rad gives the list of about 20 degrees.
        Frame base = Frame::at({cx + (piece ? 1600 : -1400), g + 300, cz + (piece ? -900 : 700)}).yawed(piece ? 0.5 : 0.2).rolled(0.35);
        std::vector<Frame> frames;
        for (int k = 0; k <= 6; ++k) {
            // Seven frames spaced 2900/6 apart, from z = -1450 to +1450.
            double z = -1450 + k * 2900.0 / 6;
            // On piece 1 the first two sections shrink to 0.25 and 0.6 width, which narrows that
            // end. On piece 0 only the last section is narrowed, to 0.7.
            double taper = piece ? (k == 0 ? 0.25 : k == 1 ? 0.6 : 1.0) : (k == 6 ? 0.7 : 1.0);
            Frame f = base.moved({0, 0, z});
            f = f.scaled(taper, 1, 1);
            frames.push_back(f);
        }
        // the broken hull is open at its ends: seen from inside too
        b.mat.two_sided = true;
        b.loft(frames, sec, false, false, 800);
        // Two-sidedness is switched off again so that the deck, mast and deckhouse stay one-sided.
        b.mat.two_sided = false;
        // deck planks (seen from above)
        b.frame = base;
        // The deck lies at y = 330, slightly below the hull's top profile points at 350. Its v
        // coordinate runs to 3.5 so that the planks repeat along the piece.
        b.quad({-400, 330, 1400}, {400, 330, 1400}, {400, 330, -1400}, {-400, 330, -1400}, {0, 0}, {1, 0}, {1, 3.5}, {0, 3.5});
        // a broken mast and the deckhouse
        b.mat = lit_tex(b, "wtwreck.rgb");
        b.frame = base.moved({0, 330, piece ? -300.0 : 400.0});
        // The broken mast is 800 tall on piece 0 and 1500 tall on piece 1.
        b.cylinder(45, 35, 0, piece ? 1500 : 800, 6, false, true, 600);
        b.frame = base;
        // Only piece 0 carries the deckhouse, a box on the deck from y = 330 to 680.
        if (!piece) b.box({-250, 330, -700}, {250, 680, -100}, 400, 1u << 2);
        b.frame = Frame{};
    }
    return m;
}

Model build_water5() {
    Model m;
    m.name = "water5";
    Node &n = add_node(m.root, Node::Group, "__shafts");
    Builder b(m, n);
    b.mat = unlit_tex(b, "wtbeam.rgb", true);
    b.mat.two_sided = true;
    Rng r("water5 shafts");
    for (int k = 0; k < 40; ++k) {
        // Shafts fall in a ring 500 to 9000 from the start point.
        double a = r.range(0, 2 * kPi), d = r.range(500, 9000);
        double x = kStartX + d * std::cos(a), z = kStartZ + d * std::sin(a);
        double w = r.range(250, 700), rot = r.range(0, kPi);
        Vec3 side{std::cos(rot) * w / 2, 0, std::sin(rot) * w / 2};
        // Each shaft runs from just under the surface to 3000 below it. The bottom is shifted by
        // (-600, +400) so that every shaft slants the same way.
        Vec3 top{x, kSurface - 20, z}, bottom{x - 600, kSurface - 3000, z + 400};   // slanted away from the sun
        b.quad(bottom - side, bottom + side, top + side, top - side);
    }
    Node &bub = add_node(m.root, Node::Group, "__bubbles");
    b.into(bub);
    b.mat = unlit_colour({220, 240, 255, 255});
    b.mat.blend = true;
    b.mat.opacity = 0.5;
    for (int k = 0; k < 20; ++k) {
        // Bubbles reuse the same generator after the shafts, so any change to the shaft loop moves
        // the bubbles too.
        double x = kStartX + r.range(-7000, 7000), z = kStartZ + r.range(-7000, 7000);
        double g = floor_at(x, z);
        // a column of two crossed thin cards
        card(b, {x - 20, g, z}, {x + 20, g, z}, {x + 20, kSurface - 30, z}, {x - 20, kSurface - 30, z});
        card(b, {x, g, z - 20}, {x, g, z + 20}, {x, kSurface - 30, z + 20}, {x, kSurface - 30, z - 20});
    }
    return m;
}

Model build_wattop() {
    Model m;
    m.name = "wattop";
    const double cx = -117231, cz = -8505, R = 285000;
    Node &up = add_node(m.root, Node::Group, "seaup02");
    Builder b(m, up);
    b.mat = lit_tex(b, "wtwave.rgb");
    // The lit wave sheet is 570000 units square, centred on the same point as the sky dome in
    // water8.
    sheet(b, cx - R, cx + R, cz - R, cz + R, kSurface, 8, true, 8000);
    Node &over = add_node(m.root, Node::Group, "sea02");
    b.into(over);
    b.mat = unlit_tex(b, "wtwave2.rgb", true);
    // The foam overlay sits 2 units above the base sheet, so the two layers never share a plane.
    sheet(b, cx - R, cx + R, cz - R, cz + R, kSurface + 2, 8, true, 5000);
    // sun glitter on the water, from the local origin toward the observer
    Node &hl = add_node(m.root, Node::Group, "uhilite0");
    b.into(hl);
    b.mat = unlit_tex(b, "wtglint.rgb", true);
    {
        Vec3 dir{-0.986, 0, 0.167}, side{0.167, 0, 0.986};
        // The glint strip is 5000 wide and runs 20000 along dir from the local origin.
        Vec3 a = side * -2500, c = side * 2500, far = dir * 20000;
        Vec3 y{0, 5918, 0};
        // The UVs put u = 0 at the far end and u = 1 at the near end.
        b.quad(y + a + far, y + c + far, y + c, y + a, {0, 0}, {0, 1}, {1, 1}, {1, 0});
    }
    Node &sun = add_node(m.root, Node::Group, "usun");
    b.into(sun);
    b.mat = unlit_tex(b, "wtsun.rgb", true);
    b.mat.colour = {255, 245, 210, 255};
    {
        // facing the observer (about 118000 away along (-0.986, 0, 0.167), below)
        Vec3 c{0, 49500, 0};
        // The direction from the sun's centre down to the observer's point. The quad's frame looks
        // along its negation.
        Vec3 to_obs = normalize(Vec3{-118000, 5000 - 49500, 20000});
        Frame f = Frame::look(c, -to_obs, {0, 1, 0});
        b.frame = f;
        // A 9000-unit square in the frame's local plane, so it faces along the look axis.
        b.quad({-4500, -4500, 0}, {4500, -4500, 0}, {4500, 4500, 0}, {-4500, 4500, 0});
        b.frame = Frame{};
    }
    return m;
}

Model build_water8() {
    Model m;
    m.name = "water8";
    Node &n = add_node(m.root, Node::Group, "__sky");
    Builder b(m, n);
    b.mat = unlit_tex(b, "wtsky.rgb", false);
    // Centred at the surface height under the same point as the wattop sheets.
    b.frame = Frame::at({-117231, kSurface, -8505});
    b.dome_inside(290000, 90000, 24, 6);
    return m;
}

Model build_water9() {
    Model m;
    m.name = "water9";
    Node &n = add_node(m.root, Node::Group, "__isles");
    Builder b(m, n);
    b.mat = lit_tex(b, "wtisle.rgb");
    // island tops: the same height function on a finer grid, cells above the water
    auto isle = [&](double cx, double cz, double r) {
        const double step = 700;
        // Cells to cover the island's diameter, plus one. For example, r = 7000 with step 700
        // gives 21 cells across a 14700 span, centred on (cx, cz).
        int cells = int(2 * r / step) + 1;
        HeightGrid g = sample_grid(cx - cells * step / 2, cz - cells * step / 2, step, cells, cells, water_height);
        for (int k = 0; k < cells; ++k)
            for (int i = 0; i < cells; ++i) {
                double mx = std::max({g.at(i, k), g.at(i + 1, k), g.at(i, k + 1), g.at(i + 1, k + 1)});
                // A cell is kept if any one of its four corners rises above the water. Cells fully
                // underwater are left to the floor model.
                if (mx <= kSurface) continue;
                auto P = [&](int a, int c) { return Vec3{g.x0 + a * step, g.at(a, c), g.z0 + c * step}; };
                Vec3 a = P(i, k), bb = P(i + 1, k), c = P(i + 1, k + 1), d = P(i, k + 1);
                auto uv = [](const Vec3 &p) { return Vec2{p.x / 2000, -p.z / 2000}; };
                // The triangles are split along the diagonal that main_diagonal reports for this
                // cell.
                if (g.main_diagonal(i, k)) {
                    b.tri(a, d, c, uv(a), uv(d), uv(c));
                    b.tri(a, c, bb, uv(a), uv(c), uv(bb));
                } else {
                    b.tri(a, d, bb, uv(a), uv(d), uv(bb));
                    b.tri(bb, d, c, uv(bb), uv(d), uv(c));
                }
            }
    };
    isle(-70000, 30000, 7000);
    isle(-150000, -45000, 5000);
    // lighthouse on island A
    double peak = water_height(-70000, 30000);
    b.mat = lit_tex(b, "wtlight.rgb");
    b.frame = Frame::at({-70000, peak - 50, 30000});
    // Three stacked cylinders: the striped tower from 0 to 1600, a lamp band from 1600 to 1800,
    // and a dark cone from 1800 to 2050 that narrows to a point.
    b.cylinder(260, 190, 0, 1600, 8, false, false);
    b.mat = unlit_colour({255, 240, 170, 255});
    b.cylinder(170, 170, 1600, 1800, 8, false, false);
    b.mat = lit_colour({60, 60, 60, 255});
    b.cylinder(220, 0, 1800, 2050, 8, false, false);
    b.frame = Frame{};
    // rocks in the shallows
    b.mat = lit_tex(b, "wtrock.rgb");
    Rng r("water9 rocks");
    for (int k = 0; k < 10; ++k) {
        // The first 6 rocks ring island A at 5200 to 7500 from its centre. The remaining 4 ring
        // island B at 3800 to 5600.
        bool a = k < 6;
        double ang = r.range(0, 2 * kPi), d = a ? r.range(5200, 7500) : r.range(3800, 5600);
        double x = (a ? -70000 : -150000) + d * std::cos(ang), z = (a ? 30000 : -45000) + d * std::sin(ang);
        // Each rock has its own seed, so its shape stays the same when the others change.
        boulder(b, {x, kSurface + 40, z}, r.range(200, 450), ("isle rock" + std::to_string(k)).c_str());
    }
    return m;
}

Model build_coral(int k) {
    Model m;
    // The model name uses one digit plus the prefix "coral0", while gen_water writes
    // coral%02d.flt. For k = 0 to 7 both give coral01 through coral08.
    m.name = "coral0" + std::to_string(k + 1);
    Builder b(m, m.root);
    b.mat = lit_tex(b, "wtcor" + std::to_string(k + 1) + ".rgb");
    b.mat.blend = true;
    // A single upright 1200-wide card in the xy plane, with its base 30 below the origin. Blending
    // lets the transparent canvas ground show through.
    b.quad({-600, -30, 0}, {600, -30, 0}, {600, 1570, 0}, {-600, 1570, 0});
    return m;
}

// Shark pose i (1..15), offset so that the import position puts it at
// world (-99700, 4600, -4300), nose toward heading -0.90.
Model build_shark(int pose) {
    Model m;
    char name[16];
    std::snprintf(name, sizeof name, "shark%03d", pose);
    m.name = name;
    Builder b(m, m.root);
    const positions::Point3 at = positions::kSharkImport;
    // The import adds kSharkImport, so geometry is built at the target position minus that offset.
    const Vec3 centre = Vec3{-99700, 4600, -4300} - Vec3{at.x, at.y, at.z};   // in the model, placed by the import
    const double heading = -0.90, L = 1500;
    // body rings along s (0 nose .. 1 tail) with the bend of the pose
    const int rings = 7;
    std::vector<Frame> frames;
    double ang = 0;
    Vec3 p{0, 0, -L / 2};   // local: nose at -z
    std::vector<Vec3> pts;
    std::vector<double> angs;
    for (int k = 0; k < rings; ++k) {
        double s = double(k) / (rings - 1);
        // The bend is 0 at the nose (s = 0) and grows as s². Its phase steps through one full sine
        // cycle over poses 1 to 15. For example, pose 1 at the tail (s = 1) gives 0.35 × sin(-3) ≈
        // -0.049 rad.
        double bend = 0.35 * std::sin(2 * kPi * (pose - 1) / 15.0 - 3 * s) * s * s;
        if (k > 0) {
            ang = bend;
            // Each ring is placed L/6 = 250 beyond the previous one, along its heading, so the
            // spine's total length stays 1500 in every pose.
            p += Vec3{std::sin(ang), 0, std::cos(ang)} * (L / (rings - 1));
        }
        pts.push_back(p);
        angs.push_back(ang);
    }
    // The cross-section of each of the 7 rings is an ellipse with these half-widths and
    // half-heights, thickest at ring 2.
    const double radius[7] = {40, 150, 190, 170, 120, 70, 30};
    const double height[7] = {35, 130, 170, 150, 100, 55, 35};
    Frame world = Frame::at(centre).yawed(heading);
    std::vector<uint32_t> prev;
    b.mat = lit_tex(b, "wtshark.rgb");
    std::vector<std::vector<uint32_t>> ring_ids;
    for (int k = 0; k < rings; ++k) {
        Frame f = world.moved(pts[size_t(k)]).yawed(-angs[size_t(k)]);
        std::vector<uint32_t> ids;
        // Nine vertices per ring. The ninth repeats the first position but with u = 1, so the
        // texture wraps without a seam.
        for (int i = 0; i <= 8; ++i) {
            double a = 2 * kPi * i / 8;
            Vec3 local{std::sin(a) * radius[k], std::cos(a) * height[k], 0};
            // The normal is the ellipse's gradient direction, so it stays perpendicular on the
            // flattened rings.
            Vec3 n = normalize(Vec3{std::sin(a) / radius[k], std::cos(a) / height[k], 0});
            ids.push_back(b.vertex(f.point(local), f.dir(n), i / 8.0, double(k) / (rings - 1)));
        }
        ring_ids.push_back(ids);
    }
    // the nose is at the first ring (local -z end): sides wound outward
    for (int k = 0; k + 1 < rings; ++k)
        for (int i = 0; i < 8; ++i) b.face({ring_ids[size_t(k)][size_t(i)], ring_ids[size_t(k + 1)][size_t(i)], ring_ids[size_t(k + 1)][size_t(i + 1)], ring_ids[size_t(k)][size_t(i + 1)]});
    // nose cap and fins
    {
        // The nose tip sits 90 ahead of ring 0 and 10 below it.
        Frame f = world.moved(pts[0] + Vec3{0, -10, -90});
        Vec3 tip = f.o;
        for (int i = 0; i < 8; ++i) {
            const Vertex a = m.verts[ring_ids[0][size_t(i)]], c = m.verts[ring_ids[0][size_t(i + 1)]];
            // Winding (tip, c, a) points the cap outward from the body.
            b.tri(tip, c.p, a.p);
        }
    }
    b.mat = lit_colour({100, 110, 120, 255});
    auto fin = [&](int k, Vec3 a, Vec3 c, Vec3 d) {
        Frame f = world.moved(pts[size_t(k)]).yawed(-angs[size_t(k)]);
        // The fourth corner repeats the first, so each fin is a triangle in the frame of ring k,
        // bending with the body.
        card(b, f.point(a), f.point(c), f.point(d), f.point(a));
    };
    fin(2, {0, 160, -120}, {0, 160, 200}, {0, 420, 180});          // dorsal
    fin(2, {150, -60, -60}, {150, -60, 120}, {420, -180, 200});     // pectorals
    fin(2, {-150, -60, 120}, {-150, -60, -60}, {-420, -180, 200});
    fin(6, {0, 20, -30}, {0, 20, 60}, {0, 380, 200});              // tail lobes
    fin(6, {0, -20, 60}, {0, -20, -30}, {0, -260, 170});
    return m;
}

} // namespace

std::vector<Obstacle> water_obstacles() {
    std::vector<Obstacle> o;
    // Each rock gives its x and z, 1.15 times its radius (the largest scale boulder applies to a
    // vertex), and its base plus height.
    for (const Rock &k : water_rocks()) o.push_back({k.x, k.z, k.r * 1.15, k.base + k.h});
    // the wreck's two pieces
    o.push_back({-111400, -19300, 1800, floor_at(-110000, -20000) + 1300});
    o.push_back({-108400, -20900, 1800, floor_at(-110000, -20000) + 1900});
    return o;
}

void gen_water(Tree &t) {
    // Textures are written under water/ with the same file names that the model materials refer
    // to.
    put_sgi(t, "water/wtsand.rgb", rippled_sand(), 3);
    put_sgi(t, "water/wtrock.rgb", reef_rock(), 3);
    put_sgi(t, "water/wtunder.rgb", under_surface(), 4);
    put_sgi(t, "water/wtcaust.rgb", caustics(), 2);
    put_sgi(t, "water/wtwave.rgb", sea_above(false), 3);
    put_sgi(t, "water/wtwave2.rgb", sea_above(true), 4);
    put_sgi(t, "water/wtkelp.rgb", kelp(), 4);
    put_sgi(t, "water/wtwreck.rgb", wreck_planks(), 3);
    // One texture per coral kind, from wtcor1 to wtcor8, matching the names build_coral(k) asks
    // for.
    for (int k = 0; k < 8; ++k) put_sgi(t, "water/wtcor" + std::to_string(k + 1) + ".rgb", coral(k), 4);
    put_sgi(t, "water/wtshark.rgb", shark_skin(), 3);
    put_sgi(t, "water/wtsky.rgb", sea_sky(), 3);
    put_sgi(t, "water/wtsun.rgb", sun_disc(), 2);
    put_sgi(t, "water/wtglint.rgb", glint(), 2);
    put_sgi(t, "water/wtisle.rgb", island(), 3);
    put_sgi(t, "water/wtbeam.rgb", beam(), 2);
    put_sgi(t, "water/wtlight.rgb", lighthouse(), 3);
    put_flt(t, "water/watflr.flt", build_watflr());
    put_flt(t, "water/water.flt", build_water());
    put_flt(t, "water/water2.flt", build_water2());
    put_flt(t, "water/water3.flt", build_water3());
    put_flt(t, "water/water4.flt", build_water4());
    put_flt(t, "water/water5.flt", build_water5());
    put_flt(t, "water/wattop.flt", build_wattop());
    put_flt(t, "water/water8.flt", build_water8());
    put_flt(t, "water/water9.flt", build_water9());
    char name[64];
    for (int k = 0; k < 8; ++k) {
        std::snprintf(name, sizeof name, "water/coral%02d.flt", k + 1);
        put_flt(t, name, build_coral(k));
    }
    // Poses 1 to 15 each become a separate model, shark001 to shark015.
    for (int i = 1; i <= 15; ++i) {
        std::snprintf(name, sizeof name, "water/shark%03d.flt", i);
        put_flt(t, name, build_shark(i));
    }
}

} // namespace cg
