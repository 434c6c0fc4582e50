// canyon/: the red-rock canyon CANTER, its rocks, arches, river and
// waterfall (CANYON), the blinking river lights and the helipad.
#include "tools/contentgen/fields.h"
#include "tools/contentgen/font.h"
#include "tools/contentgen/gen.h"
#include "tools/contentgen/junk_models.h"
#include "tools/contentgen/modelutil.h"
#include "tools/contentgen/noise.h"
#include "tools/contentgen/terrain.h"
#include "tools/contentgen/texlib.h"
#include "tools/contentgen/worlds.h"

#include <cmath>
#include <cstdio>

namespace cg {

// Built once on first call and shared by later callers through the function-local static.
const HeightGrid &canyon_grid() {
    static const HeightGrid g = sample_grid(-20000, -40000, 800, 125, 100, canyon_height);
    return g;
}

// Reads the sampled grid where it covers (x, z) and falls back to the analytic height outside it.
static double canyon_floor_at(double x, double z) {
    double y;
    if (canyon_grid().height(x, z, &y)) return y;
    return canyon_height(x, z);
}

// Seeded with a fixed string and built once, so the rocks in the model and in canyon_obstacles are
// the same list; kind 0 marks hoodoos and kind 1 buttes and mesas.
const std::vector<Rock> &canyon_rocks() {
    static const std::vector<Rock> rocks = [] {
        std::vector<Rock> out;
        Rng r("canyon rocks");
        // hoodoo spires on the floor edges
        const double hd[6][2] = {{16000, 6000}, {25000, 11500}, {33000, 6500}, {41000, -2200}, {44500, -8000}, {49500, -12500}};
        for (int k = 0; k < 6; ++k) {
            CanyonProbe p = canyon_probe(hd[k][0], hd[k][1]);
            Vec3 across{-p.dir.z, 0, p.dir.x};
            // Even entries are pushed to one side and odd ones to the other, 1250 units across the
            // probed direction.
            double side = k % 2 ? 1 : -1;
            Vec3 at = Vec3{hd[k][0], 0, hd[k][1]} + across * (side * 1250);
            double h = r.range(900, 1500), rad = r.range(180, 260);
            out.push_back({at.x, at.z, canyon_floor_at(at.x, at.z) - 40, rad, h, 0, 0});
        }
        // buttes on the plateau
        int placed = 0;
        // At most 400 candidates are tried, so fewer than 20 buttes may be placed.
        for (int tries = 0; placed < 20 && tries < 400; ++tries) {
            double x = r.range(-8000, 75000), z = r.range(-36000, 36000);
            CanyonProbe p = canyon_probe(x, z);
            // Rejects points whose probe distance is under 5500 or that lie within 18000 of the
            // origin.
            if (p.dist < 5500 || dist2d(x, z, 0, 0) < 18000) continue;
            double g = canyon_floor_at(x, z);
            if (g < 4800) continue;
            double rad = r.range(500, 1100), h = r.range(700, 1600), ph = r.range(0, 1);
            out.push_back({x, z, g - 100, rad, h, 1, ph});
            ++placed;
        }
        // the ring of distant mesas on the salt flat
        for (int k = 0; k < 24; ++k) {
            // A ring centred on (30000, 0) with up to 0.08 rad of angular jitter; the base at -20
            // sits near the salt flat.
            double a = 2 * kPi * k / 24 + r.range(-0.08, 0.08), rad = r.range(70000, 110000);
            double mr = r.range(3000, 7000), h = r.range(3000, 8000), ph = r.range(0, 1);
            out.push_back({30000 + rad * std::cos(a), rad * std::sin(a), -20, mr, h, 1, ph});
        }
        return out;
    }();
    return rocks;
}

std::vector<Obstacle> canyon_obstacles() {
    std::vector<Obstacle> o;
    // The 1.08 factor matches the hoodoo cap, which reaches 1.08 of the height, while mesa tops
    // end at the full height.
    for (const Rock &k : canyon_rocks()) o.push_back({k.x, k.z, k.r * 1.1, k.base + k.h * (k.kind == 0 ? 1.08 : 1.0)});
    return o;
}

namespace {

// ---------------------------------------------------------------- textures

Canvas sandstone(const char *name, Colour a, Colour b, int bands) {
    Canvas c(256, 256);
    uint32_t s = seed_of(name);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // The period arguments 4 and 16 equal 256 divided by the 64 and 16 scales, so each
            // noise field spans whole periods across the canvas.
            double wob = 0.06 * tile_fbm2(x / 64.0, y / 64.0, 4, 4, s, 3);
            // An integer `bands` gives whole sine periods from top to bottom, shifted up to 0.06
            // by the wobble.
            double band = 0.5 + 0.5 * std::sin((y / 256.0 + wob) * 2 * kPi * bands);
            double grain = tile_fbm2(x / 16.0, y / 16.0, 16, 16, s + 5, 3);
            c.at(x, y) = shade(mix(a, b, band), 1 + 0.18 * grain);
        }
    return c;
}

Canvas salt() {
    Canvas c(256, 256);
    noise_fill(c, col(0.88, 0.85, 0.8), 0.06, 8, seed_of("cysalt"));
    // polygonal cracks: edges of a jittered cell pattern (tileable)
    uint32_t s = seed_of("cysalt cells");
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (tile_cell_gap(x, y, 8, 32, 0.35, s) < 1.6) c.at(x, y) = shade(c.at(x, y), 0.75);
    return c;
}

Canvas river() {
    Canvas c(128, 128);
    noise_fill(c, col(0.2, 0.38, 0.45), 0.15, 4, seed_of("cyriver"));
    Rng r("cyriver glints");
    for (int k = 0; k < 50; ++k) {
        // Fifty short strokes, each running 5 to 14 pixels downward from a random start.
        double x = r.range(0, 128), y = r.range(0, 128);
        c.line({x, y}, {x + r.range(-2, 2), y + r.range(5, 14)}, 1.2, col(0.8, 0.9, 0.95, 0.5), true);
    }
    return c;
}

Canvas canyon_sky() {
    Canvas c(256, 128);
    for (int y = 0; y < 128; ++y) {
        // v runs from 1 at the top row to 0 at the bottom, blending toward the bluer colour higher
        // up.
        double v = 1 - (y + 0.5) / 128;
        Colour s = mix(col(0.3, 0.3, 0.4), col(0.28, 0.35, 0.7), std::pow(v, 0.8));
        for (int x = 0; x < 256; ++x) c.at(x, y) = s;
    }
    uint32_t sd = seed_of("cysky");
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            double v = 1 - (y + 0.5) / 128;
            double n = tile_fbm2(x / 32.0, y / 16.0, 8, 8, sd, 4);
            // Coverage starts when the noise passes 0.15 and is full at 0.55, shaped by the row's
            // distance from the middle.
            double cov = clamp01((n - 0.15) * 2.5) * bump(std::fabs(v - 0.5), 0.1, 0.4) * 0.6;
            c.at(x, y) = mix(c.at(x, y), col(0.85, 0.75, 0.8), cov);
        }
    return c;
}

Canvas amber_glow() {
    Canvas c(32, 32);
    radial_glow(c, 0.1, 1.0, 2.0);
    return c;
}

Canvas helipad() {
    Canvas c(128, 128, col(0.35, 0.35, 0.36));
    add_noise(c, 0.06, 8, seed_of("cypad"));
    c.ring(64, 64, 56, 5, col(0.95, 0.95, 0.9));
    c.ring(64, 64, 62, 2, col(0.9, 0.75, 0.1));
    // The two uprights and the crossbar on the next lines draw an H inside the two rings.
    c.rect(42, 34, 52, 94, col(0.95, 0.95, 0.9));
    c.rect(76, 34, 86, 94, col(0.95, 0.95, 0.9));
    c.rect(52, 59, 76, 69, col(0.95, 0.95, 0.9));
    return c;
}

Canvas helo_livery() {
    Canvas c(128, 128);
    noise_fill(c, col(0.85, 0.85, 0.82), 0.05, 4, seed_of("cyhelo"));
    c.rect(0, 40, 128, 58, col(0.8, 0.3, 0.1));
    c.rect(0, 62, 128, 66, col(0.8, 0.3, 0.1));
    c.text(default_font(), 8, 34, 14, "CANYON AIR", col(0.2, 0.2, 0.3));
    c.rect(0, 96, 128, 128, col(0.3, 0.3, 0.32));
    return c;
}

// ---------------------------------------------------------------- CANTER


double slope_of(const Vec3 &n) { return std::sqrt(std::max(0.0, 1 - n.y * n.y)) / std::max(n.y, 1e-3); }

Model build_canter() {
    Model m;
    m.name = "canter";
    TerrainStyle st;
    st.texture = [](const Vec3 &c, const Vec3 &n) -> std::string {
        // For a unit normal this is the tangent of the tilt from vertical; 0.45 is about 24
        // degrees, and the slope test runs before the others so steep faces stay rock at any
        // height.
        double sl = slope_of(n);
        if (sl > 0.45) return "cyrock1.rgb";
        CanyonProbe p = canyon_probe(c.x, c.z);
        // Salt covers low ground below 150 and points far from the canyon within 16000 of the
        // origin.
        if (c.y < 150 || (p.dist > 4500 && dist2d(c.x, c.z, 0, 0) < 16000)) return "cysalt.rgb";
        return "cysand.rgb";
    };
    st.uv = [](const Vec3 &p, const std::string &tex) -> Vec2 {
        // Rock is projected on a vertical plane so cliffs don't stretch; flat ground is projected
        // from above, salt repeating every 2000 units and sand every 1200.
        if (tex == "cyrock1.rgb") return {(p.x + p.z) / 1500, p.y / 1200};
        double tile = tex == "cysalt.rgb" ? 2000 : 1200;
        return {p.x / tile, -p.z / tile};
    };
    st.colour = [](const Vec3 &p, const Vec3 &n) {
        // horizontal strata bands by height, gentle noise
        double band = 0.5 + 0.5 * std::sin(p.y / 380 + 0.6 * std::sin(p.y / 1300));
        double k = 0.88 + 0.12 * band + 0.05 * fbm(p.x / 3000, p.z / 3000, 131);
        // The strata tint fades in with height, reaching full weight at 1500; at y 750 it is half.
        Colour c = mix(col(1.0, 0.86, 0.74), col(0.92, 0.72, 0.6), band * std::min(1.0, p.y / 1500));
        return rgb(c.r * k, c.g * k, c.b * k);
    };
    st.light = kVertexLit;
    st.tiles_x = 8;
    st.tiles_z = 8;
    // With 8 by 8 tiles both indices are single digits, so names run from __t00 to __t77.
    st.tile_name = [](int tx, int tz) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "__t%d%d", tx, tz);
        return std::string(buf);
    };
    add_terrain(m, canyon_grid(), st);
    return m;
}

// ---------------------------------------------------------------- CANYON

double floor_at(double x, double z) { return canyon_floor_at(x, z); }

// A rock arch spanning the canyon at a centreline point.
void arch(Builder &b, double cx, double cz, double apex_above) {
    CanyonProbe p = canyon_probe(cx, cz);
    Vec3 along = p.dir, across{-along.z, 0, along.x};
    double floor = p.floor;
    std::vector<Frame> frames;
    const int n = 12;
    for (int k = 0; k <= n; ++k) {
        // Thirteen frames cross 3000 units each way; the ends sit at the floor and the middle at
        // apex_above minus 300, e.g. 2500 above the floor for 2800.
        double s = -1 + 2.0 * k / n;
        double lateral = s * 3000;
        double y = floor + apex_above * std::sqrt(std::max(0.0, 1 - s * s)) - 300 * (1 - std::fabs(s));
        Vec3 o = Vec3{cx, 0, cz} + across * lateral;
        o.y = y;
        // path direction: derivative across and up
        double ds = 0.01, s2 = std::min(1.0, s + ds), s1 = std::max(-1.0, s - ds);
        auto ypos = [&](double q) { return floor + apex_above * std::sqrt(std::max(0.0, 1 - q * q)) - 300 * (1 - std::fabs(q)); };
        Vec3 d = across * ((s2 - s1) * 3000) + Vec3{0, ypos(s2) - ypos(s1), 0};
        frames.push_back(Frame::look(o, normalize(d), {along.x, 0, along.z}));
    }
    // rough section: 700 along the canyon, 500 thick
    std::vector<Vec2> sec = {{0, 260}, {-300, 200}, {-360, -40}, {-200, -260}, {220, -250}, {380, -60}, {330, 180}};   // counter-clockwise
    b.mat = lit_tex(b, "cyrock2.rgb");
    b.loft(frames, sec, true, true, 1500);
}

void hoodoo(Builder &b, double x, double z, double h, double r) {
    // Sunk 40 below the ground, the same base canyon_rocks records.
    double g = canyon_floor_at(x, z) - 40;
    b.frame = Frame::at({x, g, z});
    b.mat = lit_tex(b, "cyrock1.rgb");
    // A seven-sided shaft that narrows, bulges at 0.7 of the height and narrows again, then a cap
    // that flares to 0.9 of the radius and closes at 1.08 of the height.
    b.lathe({{r, 0}, {r * 0.8, h * 0.3}, {r * 0.55, h * 0.55}, {r * 0.7, h * 0.7}, {r * 0.45, h * 0.85}, {r * 0.35, h * 0.95}}, 7);
    b.mat = lit_tex(b, "cyrock2.rgb");
    b.lathe({{r * 0.35, h * 0.95}, {r * 0.9, h * 0.97}, {r * 0.85, h * 1.05}, {0, h * 1.08}}, 7);
    // Resetting the frame keeps later geometry from being placed relative to this rock.
    b.frame = Frame{};
}

// A flat-topped butte or mesa: tapering prism with a cap step.
void mesa(Builder &b, double x, double z, double base_y, double r, double h, int sides, double phase) {
    b.frame = Frame::at({x, base_y, z});
    b.mat = lit_tex(b, "cyrock1.rgb");
    // A lower part tapering to 0.8 of the radius at three quarters of the height, then a narrower
    // step up to the full height.
    b.cylinder(r, r * 0.8, 0, h * 0.75, sides, false, false, 1200, phase);
    b.cylinder(r * 0.8, r * 0.7, h * 0.75, h, sides, false, true, 1200, phase);
    b.frame = Frame{};
}

void river_ribbon(Builder &b) {
    // from the head pool down the centreline onto the salt flat
    double len = canyon_centreline_length();
    std::vector<std::pair<uint32_t, uint32_t>> rows;
    b.mat = unlit_tex(b, "cyriver.rgb", false);
    b.mat.colour = {170, 200, 255, 255};
    double prev_v = 0;
    // Walks from the centreline end toward its start in 400-unit steps and continues 2000 past it.
    for (double s = len; s >= -2000; s -= 400) {
        Vec3 c = canyon_centreline_at(std::max(s, 0.0));
        // Past the start the ribbon runs straight on along the direction of the first 400 units.
        if (s < 0) {
            Vec3 a = canyon_centreline_at(0), bb = canyon_centreline_at(400);
            Vec3 d = normalize(a - bb);
            c = a + d * (-s);
        }
        // Direction from points 400 ahead and behind, clamped to the centreline's ends.
        Vec3 ahead = canyon_centreline_at(std::max(s - 400, 0.0)), behind = canyon_centreline_at(std::min(s + 400, len));
        Vec3 dir = normalize(Vec3{ahead.x - behind.x, 0, ahead.z - behind.z});
        Vec3 left{dir.z, 0, -dir.x};
        Vec3 l = Vec3{c.x, 0, c.z} + left * 250, r = Vec3{c.x, 0, c.z} - left * 250;
        // Each edge follows the ground 4 units up, 250 either side of the centre.
        l.y = floor_at(l.x, l.z) + 4;
        r.y = floor_at(r.x, r.z) + 4;
        // v grows by 0.4 a row, so the river texture repeats every 1000 units, and the first row
        // already has 0.4.
        prev_v += 400 / 1000.0;
        rows.push_back({b.vertex(l, {0, 1, 0}, 0, prev_v), b.vertex(r, {0, 1, 0}, 1, prev_v)});
    }
    // One quad between each pair of consecutive rows.
    for (size_t i = 0; i + 1 < rows.size(); ++i) b.face({rows[i].first, rows[i].second, rows[i + 1].second, rows[i + 1].first});
}

Model build_canyon() {
    Model m;
    m.name = "canyon";
    Node &sky = add_node(m.root, Node::Group, "__sky");
    // One builder is reused for every group, retargeted with into(), and its frame reset after
    // each placed piece.
    Builder b(m, sky);
    b.mat = unlit_tex(b, "cysky.rgb", false);
    b.frame = Frame::at({30000, -5000, 0});
    b.dome_inside(150000, 60000, 24, 6);
    b.frame = Frame{};
    // salt flat beyond the terrain
    Node &flat = add_node(m.root, Node::Group, "__flat");
    b.into(flat);
    b.mat = lit_tex(b, "cysalt.rgb");
    b.frame = Frame::at({0, -5, 0});
    b.annulus(8000, 150000, 32, 0, 2000);
    b.frame = Frame{};
    // river, pool and waterfall
    Node &water = add_node(m.root, Node::Group, "__water");
    b.into(water);
    river_ribbon(b);
    b.mat = unlit_tex(b, "cyriver.rgb", false);
    // The head pool, a disc of radius 1300 six units above the ground.
    b.frame = Frame::at({52000, floor_at(52000, -16000) + 6, -16000});
    b.annulus(0, 1300, 16, 0, 1000);
    b.frame = Frame{};
    b.mat = unlit_tex(b, "FAL000.3df", false);
    {
        // strip 1200 wide from y 3000 to 5300 at (53200, -17200), facing (-0.707, 0, 0.707)
        Vec3 c{53200, 0, -17200}, right{0.707, 0, 0.707};   // seen from the facing side, +right
        // Corners 600 either side of the centre along `right`, listed bottom then top so the strip
        // faces the stated side.
        Vec3 a = c - right * 600, d = c + right * 600;
        b.quad({a.x, 3000, a.z}, {d.x, 3000, d.z}, {d.x, 5300, d.z}, {a.x, 5300, a.z});
    }
    // arches, hoodoos, buttes, distant mesas
    Node &rocks = add_node(m.root, Node::Group, "__rocks");
    b.into(rocks);
    arch(b, 38000, -500, 2800);
    arch(b, 46000, -9800, 2900);
    for (const Rock &k : canyon_rocks()) {
        if (k.kind == 0) hoodoo(b, k.x, k.z, k.h, k.r);
        else mesa(b, k.x, k.z, k.base, k.r, k.h, k.r > 2500 ? 8 : 6, k.phase);
    }
    return m;
}

Model build_lights() {
    Model m;
    m.name = "lights";
    Builder b(m, m.root);
    double len = canyon_centreline_length();
    for (int k = 0; k < 26; ++k) {
        // Posts are 2500 apart from 1500 short of the centreline end; any position before the
        // start is moved to 200.
        double s = len - 1500 - k * 2500;
        if (s < 0) s = 200;
        Vec3 c = canyon_centreline_at(s);
        Vec3 ahead = canyon_centreline_at(std::max(0.0, s - 50)), behind = canyon_centreline_at(std::min(len, s + 50));
        Vec3 dir = normalize(Vec3{ahead.x - behind.x, 0, ahead.z - behind.z});
        Vec3 across{-dir.z, 0, dir.x};
        // Each post pair stands 900 either side of the centre.
        for (double side : {-1.0, 1.0}) {
            Vec3 p = Vec3{c.x, 0, c.z} + across * (side * 900);
            p.y = floor_at(p.x, p.z);
            b.mat = lit_colour({70, 70, 70, 255});
            // A post 20 wide at the foot, 16 at its 120-unit top.
            card(b, p - dir * 10, p + dir * 10, p + dir * 8 + Vec3{0, 120, 0}, p - dir * 8 + Vec3{0, 120, 0});
            b.mat = unlit_tex(b, "cylamp.rgb", true);
            b.mat.colour = {255, 190, 60, 255};
            double y = p.y + 130;
            // Two crossed 180-unit glow cards centred 130 above the ground, visible from any side.
            card(b, {p.x - 90, y - 90, p.z}, {p.x + 90, y - 90, p.z}, {p.x + 90, y + 90, p.z}, {p.x - 90, y + 90, p.z});
            card(b, {p.x, y - 90, p.z + 90}, {p.x, y - 90, p.z - 90}, {p.x, y + 90, p.z - 90}, {p.x, y + 90, p.z + 90});
        }
    }
    // rim beacons
    for (int k = 0; k < 12; ++k) {
        // Twelve beacons evenly spaced from 4000 to 2000 short of the centreline end.
        double s = 4000 + k * (len - 6000) / 11;
        Vec3 c = canyon_centreline_at(s);
        Vec3 ahead = canyon_centreline_at(std::max(0.0, s - 50)), behind = canyon_centreline_at(std::min(len, s + 50));
        Vec3 dir = normalize(Vec3{ahead.x - behind.x, 0, ahead.z - behind.z});
        Vec3 across{-dir.z, 0, dir.x};
        // Beacons alternate sides, 3700 from the centre, with a 300-unit post and 440-unit red
        // cards.
        Vec3 p = Vec3{c.x, 0, c.z} + across * ((k % 2 ? 1 : -1) * 3700);
        p.y = floor_at(p.x, p.z);
        b.mat = lit_colour({80, 80, 85, 255});
        card(b, p - dir * 25, p + dir * 25, p + dir * 20 + Vec3{0, 300, 0}, p - dir * 20 + Vec3{0, 300, 0});
        b.mat = unlit_tex(b, "cylamp.rgb", true);
        b.mat.colour = {255, 50, 40, 255};
        double y = p.y + 320;
        card(b, {p.x - 220, y - 220, p.z}, {p.x + 220, y - 220, p.z}, {p.x + 220, y + 220, p.z}, {p.x - 220, y + 220, p.z});
        card(b, {p.x, y - 220, p.z + 220}, {p.x, y - 220, p.z - 220}, {p.x, y + 220, p.z - 220}, {p.x, y + 220, p.z + 220});
    }
    return m;
}

Model build_helo() {
    Model m;
    m.name = "helo";
    Builder b(m, m.root);
    // pad and a parked helicopter around the file origin, pad at y 0
    b.mat = lit_tex(b, "cypad.rgb");
    // The pad lies one unit above y 0, the file origin.
    b.frame = Frame::at({0, 1, 0});
    b.annulus(0, 450, 16);
    b.frame = Frame{};
    b.mat = lit_tex(b, "cyhelo.rgb");
    b.frame = Frame::at({0, 75, 20}).yawed(0.4);
    b.ellipsoid(70, 60, 140, 8, 5);
    b.frame = Frame::at({0, 90, 20}).yawed(0.4).moved({0, 0, 100});
    // Re-aims the frame along the body's local +z, so the tail cylinder runs 240 units back from
    // the body.
    b.frame = Frame::along(b.frame.o, b.frame.dir({0, 0, 1}));
    b.cylinder(18, 8, 0, 240, 5, false, true);
    b.frame = Frame{};
    b.mat = lit_colour({40, 40, 45, 255});
    Frame body = Frame::at({0, 0, 20}).yawed(0.4);
    b.frame = body;
    // Two skids at x ±55 in the body's yawed frame.
    for (double side : {-1.0, 1.0}) b.box({side * 55 - 4, 5, -110}, {side * 55 + 4, 12, 100}, 0, 1u << 2);
    for (int k = 0; k < 3; ++k) {
        // Three rotor blades 120 degrees apart, 140 above the body origin.
        b.frame = body.moved({0, 140, 0}).yawed(k * 2 * kPi / 3);
        b.box({-8, 0, -230}, {8, 3, -10}, 0, 1u << 2);
    }
    b.frame = Frame{};
    return m;
}

} // namespace

void gen_canyon(Tree &t) {
    // Textures are written before the models that name them.
    put_sgi(t, "canyon/cyrock1.rgb", sandstone("cyrock1", col(0.72, 0.36, 0.2), col(0.85, 0.55, 0.35), 6), 3);
    put_sgi(t, "canyon/cyrock2.rgb", sandstone("cyrock2", col(0.42, 0.22, 0.15), col(0.55, 0.32, 0.22), 3), 3);
    {
        Canvas sand(256, 256);
        noise_fill(sand, col(0.8, 0.6, 0.42), 0.12, 8, seed_of("cysand"));
        add_noise(sand, 0.05, 64, seed_of("cysand grain"), 2);
        put_sgi(t, "canyon/cysand.rgb", sand, 3);
    }
    put_sgi(t, "canyon/cysalt.rgb", salt(), 3);
    put_sgi(t, "canyon/cyriver.rgb", river(), 3);
    put_sgi(t, "canyon/cysky.rgb", canyon_sky(), 3);
    put_sgi(t, "canyon/cylamp.rgb", amber_glow(), 2);
    put_sgi(t, "canyon/cypad.rgb", helipad(), 3);
    put_sgi(t, "canyon/cyhelo.rgb", helo_livery(), 3);
    put_flt(t, "canyon/canter.flt", build_canter());
    put_flt(t, "canyon/canyon.flt", build_canyon());
    put_flt(t, "canyon/lights.flt", build_lights());
    put_flt(t, "canyon/f22.flt", build_f22());
    put_flt(t, "canyon/helo.gvm", build_helo());
}

} // namespace cg
