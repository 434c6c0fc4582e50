// prairie/: the bank, the terrain PRATER, the town T with its farms, the
// roads TRAILL, the lake, building shadows and the props.
#include "tools/contentgen/prairie.h"

#include "tools/contentgen/fields.h"
#include "tools/contentgen/gen.h"
#include "tools/contentgen/layout.h"
#include "tools/contentgen/modelutil.h"
#include "tools/contentgen/noise.h"
#include "tools/contentgen/terrain.h"
#include "game/worlds/world_positions.h"

#include "formats/t97.h"

#include <cmath>

namespace cg {

const HeightGrid &prairie_grid() {
    // Sampled once on first use and kept for the run, so terrain, buildings, roads and obstacles
    // all read one shared set of heights.
    static const HeightGrid g = sample_grid(-16000, -36000, 500, 108, 104, prairie_height);
    return g;
}

namespace {

double ground(double x, double z) {
    double y;
    // Inside the grid the sampled (interpolated) height wins, so objects sit on the triangulated
    // terrain; outside it the analytic height is used.
    if (prairie_grid().height(x, z, &y)) return y;
    return prairie_height(x, z);
}

// ---------------------------------------------------------------- terrain

RGBA sun_colour(const HeightGrid &g, const Vec3 &p, const Vec3 &n, uint32_t seed) {
    Vec3 L = prairie_sun();
    // Lambert term against the sun direction; a surface facing away gets 0, and the shadow test
    // runs only for lit points.
    double s = std::max(0.0, dot(n, L));
    if (s > 0 && in_shadow(g, p, L, 4000)) s = 0;
    // Low-frequency noise gives a ±6% brightness drift over distances of a few thousand units.
    double tint = 1 + 0.06 * fbm(p.x / 2500, p.z / 2500, seed);
    // Shade starts slightly blue and light adds more red than blue, e.g. s = 0.5 gives (min(1,
    // 1.095), 0.97, 0.86) = (1, 0.97, 0.86) before tint.
    return rgb(std::min(1.0, (0.42 + 1.35 * s) * tint), std::min(1.0, (0.42 + 1.10 * s) * tint),
               std::min(1.0, (0.46 + 0.80 * s) * tint));
}

std::string prairie_ground_texture(const Vec3 &c, const Vec3 &n) {
    // Slope is the tangent of the angle from vertical (horizontal length over n.y); the n.y floor
    // of 1e-3 avoids dividing by zero on vertical faces.
    double slope = std::sqrt(std::max(0.0, 1 - n.y * n.y)) / std::max(n.y, 1e-3);
    // The tests run in priority order: steep rock, gorge scree, lake shore, then fields, with
    // grass as the fallback.
    if (slope > 0.6) return "prrock.rgb";
    double dg = std::fabs(c.x - gorge_centre_x(c.z));
    if (dg < 450 && c.z > -7000 && c.z < 10000 && c.y < -2000) return "prscree.rgb";
    double rl = dist2d(c.x, c.z, 28800, -23400);
    // Together these mean any point within 2600 of the lake centre gets shore.
    if (std::fabs(rl - 2300) < 300 || rl < 2300) return "prshore.rgb";
    const positions::Point3 basin = positions::kBlimpCentre, farm2 = positions::kBarnSound;
    bool farmland = dist_rect(c.x, c.z, -1000, 8500, -22800, -16300) < 200 || dist2d(c.x, c.z, basin.x, basin.z) < 8500 ||
                    dist2d(c.x, c.z, farm2.x, farm2.z) < 2600;
    bool yard = dist2d(c.x, c.z, 3300, -19600) < 1500 || dist2d(c.x, c.z, farm2.x, farm2.z) < 1300;
    if (farmland && !yard) {
        // Fields come in 2000-unit square patches; the hashed value for a patch, mapped to [0, 1],
        // picks field 1, 2 or 3 below 0.25, 0.5 and 0.7, and grass above.
        int px = int(std::floor(c.x / 2000)), pz = int(std::floor(c.z / 2000));
        double h = lattice(px, pz, 777) * 0.5 + 0.5;
        if (h < 0.25) return "prfield1.rgb";
        if (h < 0.5) return "prfield2.rgb";
        if (h < 0.7) return "prfield3.rgb";
    }
    return "prgrass.rgb";
}

Model build_prater() {
    Model m;
    m.name = "prater";
    const HeightGrid &g = prairie_grid();
    TerrainStyle st;
    st.texture = prairie_ground_texture;
    // The lambda captures the grid by reference; g is the static grid, so it outlives the style.
    st.colour = [&](const Vec3 &p, const Vec3 &n) { return sun_colour(g, p, n, 91); };
    st.uv_tile = 1000;
    st.light = kVertexUnlit;
    st.tiles_x = 9;
    st.tiles_z = 8;
    st.tile_name = [](int, int) { return std::string("PRATER"); };
    add_terrain(m, g, st);

    // skirt: from the grid's border out to two rings of hills
    Node &skirt = add_node(m.root, Node::Object, "PRATER");
    Builder b(m, skirt);
    struct P { Vec3 p; double ang; };
    std::vector<P> edge;
    auto push_edge = [&](int i, int k) {
        Vec3 p{g.x0 + i * g.step, g.at(i, k), g.z0 + k * g.step};
        // Each border point carries its angle about the world origin, which the zipper below uses
        // to pair it with ring points.
        edge.push_back({p, std::atan2(p.z, p.x)});
    };
    // The four loops walk the border once around, each leaving out its last point, so every corner
    // appears exactly once and the loop is closed without a duplicate.
    for (int i = 0; i < g.nx; ++i) push_edge(i, 0);
    for (int k = 0; k < g.nz; ++k) push_edge(g.nx, k);
    for (int i = g.nx; i > 0; --i) push_edge(i, g.nz);
    for (int k = g.nz; k > 0; --k) push_edge(0, k);
    // start both sequences at the smallest angle, increasing
    auto rotate_min = [](std::vector<P> &v) {
        size_t best = 0;
        for (size_t i = 1; i < v.size(); ++i)
            if (v[i].ang < v[best].ang) best = i;
        // Rotation keeps the cyclic order and only moves the start.
        std::rotate(v.begin(), v.begin() + long(best), v.end());
    };
    rotate_min(edge);
    // remainder gives the signed angle step folded into (-π, π], so a step across the ±π seam
    // still reads as positive when the walk is increasing.
    bool increasing = edge.size() > 2 && std::remainder(edge[1].ang - edge[0].ang, 2 * kPi) > 0;
    if (!increasing) {
        std::reverse(edge.begin(), edge.end());
        // After reversing, the smallest angle sits at the end, so the rotation is repeated to
        // bring it back to the front.
        rotate_min(edge);
    }
    std::vector<P> ring1, ring2;
    for (int j = 0; j < 64; ++j) {
        // Ring points are evenly spaced from just above -π upward, so both rings already start at
        // their smallest angle and increase.
        double a = -kPi + 2 * kPi * (j + 0.5) / 64;
        // 0.5 + 0.5·fbm lies in [0, 1], so inner hills rise 500 to 2000 and outer ones 2500 to
        // 4000.
        double h1 = 500 + 1500 * (0.5 + 0.5 * fbm(j * 0.35, 1.7, 92));
        double h2 = 2500 + 1500 * (0.5 + 0.5 * fbm(j * 0.35, 5.3, 93));
        ring1.push_back({{70000 * std::cos(a), h1, 70000 * std::sin(a)}, a});
        ring2.push_back({{95000 * std::cos(a), h2, 95000 * std::sin(a)}, a});
    }
    Vec3 L = prairie_sun();
    auto add_tri = [&](Vec3 a, Vec3 c, Vec3 d, const char *tex) {
        Vec3 n = normalize(cross(c - a, d - a));
        // Triangles are flipped to face upward whatever order the zipper passes, and the normal
        // follows the flip.
        if (n.y < 0) {
            std::swap(c, d);
            n = -n;
        }
        double s = std::max(0.0, dot(n, L));
        // The same sun response as sun_colour but without shadow or tint, so the skirt can be
        // slightly brighter than shadowed terrain at the seam.
        RGBA col = rgb(std::min(1.0, 0.42 + 1.35 * s), std::min(1.0, 0.42 + 1.10 * s), std::min(1.0, 0.46 + 0.8 * s));
        b.mat.texture = m.texture(tex);
        b.mat.light = kVertexUnlit;
        b.mat.terrain = true;
        b.mat.colour = {255, 255, 255, 255};
        std::vector<uint32_t> idx;
        // UVs are world x and -z over 1000, which matches the terrain's uv_tile of 1000 set above.
        for (const Vec3 &p : {a, c, d}) idx.push_back(b.vertex(p, n, p.x / 1000, -p.z / 1000, col));
        b.face(idx);
    };
    // zipper between two angle-sorted closed sequences
    auto zip = [&](const std::vector<P> &in, const std::vector<P> &out, const char *tex) {
        size_t i = 0, j = 0, ni = in.size(), no = out.size();
        // Indices past the end wrap and gain 2π per lap, so index size maps back to the first
        // point but one full turn later and the angle stays monotone around the seam.
        auto ang = [](const std::vector<P> &v, size_t k) { return v[k % v.size()].ang + 2 * kPi * double(k / v.size()); };
        while (i < ni || j < no) {
            // Whichever side's next point comes at the smaller angle advances; once a side has
            // used all its steps only the other may move, so ni + no triangles close the band.
            bool adv_in = j >= no || (i < ni && ang(in, i + 1) < ang(out, j + 1));
            if (adv_in) {
                // Advancing the inner side makes a triangle with two inner points and one outer;
                // the else branch makes one with two outer points.
                add_tri(in[i % ni].p, in[(i + 1) % ni].p, out[j % no].p, tex);
                ++i;
            } else {
                add_tri(in[i % ni].p, out[(j + 1) % no].p, out[j % no].p, tex);
                ++j;
            }
        }
    };
    zip(edge, ring1, "prgrass.rgb");
    // The second band uses ring1 as its inner side, so the two bands share ring1's vertices by
    // position.
    zip(ring1, ring2, "prrock.rgb");
    return m;
}

// ---------------------------------------------------------------- buildings

enum class Kind { House, Farmhouse, Barn, Shed, Church, Silo, WaterTower, Station, Sign };

struct Building {
    // Non-null parts get their own group and object, named by the part, in build_town; the null
    // entry goes into the static "T" block.
    const char *part;   // catalogue part, or nullptr for the static town
    Kind kind;
    double x, z;
    // Width w is along local x, the gable and ridge direction of gabled(), and d along local z
    // before yaw.
    double w, d;        // footprint along local x and z
    double wall, ridge; // wall height, roof ridge height (above the ground)
    // Yaw in radians, applied about the footprint centre by build_building and by the shadow and
    // obstacle footprints.
    double yaw;
};

const Building kBuildings[] = {
    {"mom", Kind::Farmhouse, 4400, -18000, 700, 500, 260, 390, 0},
    {"br1", Kind::Barn, positions::kBarnLauncher.at.x, positions::kBarnLauncher.at.z, 600, 900, 420, 680, 0},
    {"chu", Kind::Church, positions::kChurchLauncher.at.x, positions::kChurchLauncher.at.z, 480, 900, 380, 600, 0},
    {"sk1", Kind::Silo, 2550, -19150, 300, 300, 750, 900, 0},
    {"sg2", Kind::Sign, 5400, -17300, 300, 20, 300, 300, 0.6},
    {"br2", Kind::Barn, 16000, -24700, 600, 900, 400, 650, 0.3},
    {"br3", Kind::Shed, 15300, -24000, 500, 400, 260, 330, 0.3},
    {"mo2", Kind::House, 16900, -23900, 700, 450, 250, 380, 0.3},
    {"sk2", Kind::Silo, 16800, -25200, 280, 280, 700, 840, 0},
    {"ho1", Kind::House, 10600, 3900, 700, 450, 250, 400, 0},
    {"ho2", Kind::House, 11500, 4100, 650, 450, 260, 410, 0},
    {"ho3", Kind::House, 12400, 3850, 700, 480, 240, 390, 0},
    {"wat", Kind::WaterTower, 12300, 2200, 300, 300, 650, 950, 0},
    {"sg1", Kind::Sign, 10300, 3250, 300, 20, 300, 300, 0},
    {nullptr, Kind::Station, 11000, 3250, 700, 300, 330, 430, 0},
};

// A gabled house: walls, two roof slopes along x, gables; local origin at
// the centre of the footprint on the ground.
void gabled(Builder &b, double w, double d, double wall, double ridge, const std::string &wall_tex,
            const std::string &roof_tex, double wall_tile) {
    double hw = w / 2, hd = d / 2;
    b.mat = lit_tex(b, wall_tex);
    // The box covers the wall volume up to the eave height; the gables and roof are added as
    // separate faces.
    b.box({-hw, 0, -hd}, {hw, wall, hd}, 0, 1u << 2 | 1u << 3);
    // gables
    b.tri({-hw, wall, -hd}, {-hw, wall, hd}, {-hw, ridge, 0}, {0, 0}, {d / wall_tile, 0}, {d / 2 / wall_tile, (ridge - wall) / wall_tile});
    b.tri({hw, wall, hd}, {hw, wall, -hd}, {hw, ridge, 0}, {0, 0}, {d / wall_tile, 0}, {d / 2 / wall_tile, (ridge - wall) / wall_tile});
    b.mat = lit_tex(b, roof_tex);
    // Eaves overhang 30 and drop along the roof pitch: for a 700 × 450 house with walls 250 and
    // ridge 400, hd = 225, ey = 250 - 30·150/225 = 230, and the slope texture repeat is hypot(255,
    // 170)/300 ≈ 1.02.
    double eave = 30, slope = std::hypot(hd + eave, ridge - wall + eave * (ridge - wall) / hd) / 300;
    double ew = hw + eave, ed = hd + eave, ey = wall - eave * (ridge - wall) / hd;
    // Each roof slope runs from the eave at ±ed up to the ridge line on z = 0, and u repeats every
    // 300 units of width.
    b.quad({-ew, ey, ed}, {ew, ey, ed}, {ew, ridge, 0}, {-ew, ridge, 0}, {0, 0}, {w / 300, 0}, {w / 300, slope}, {0, slope});
    b.quad({ew, ey, -ed}, {-ew, ey, -ed}, {-ew, ridge, 0}, {ew, ridge, 0}, {0, 0}, {w / 300, 0}, {w / 300, slope}, {0, slope});
}

void barn(Builder &b, const Building &bl, bool shed) {
    double hw = bl.w / 2, hd = bl.d / 2;
    b.mat = lit_tex(b, "prbarn.rgb");
    // walls: gambrel profile across x, extruded along z
    std::vector<Vec2> prof;
    // The shed profile is a plain gable; the barn uses a gambrel with knees at 62% of the half
    // width and of the rise, e.g. hw = 300, wall 420, ridge 680 puts a knee at (186, 581.2).
    if (shed) {
        prof = {{-hw, 0}, {hw, 0}, {hw, bl.wall}, {0, bl.ridge}, {-hw, bl.wall}};
    } else {
        double r = bl.ridge - bl.wall;
        prof = {{-hw, 0}, {hw, 0}, {hw, bl.wall}, {hw * 0.62, bl.wall + r * 0.62}, {0, bl.ridge}, {-hw * 0.62, bl.wall + r * 0.62}, {-hw, bl.wall}};
    }
    // end walls (barn texture, door at the bottom middle)
    for (int side : {-1, 1}) {
        std::vector<Vec3> p;
        std::vector<Vec2> uv;
        for (size_t i = 0; i < prof.size(); ++i) {
            // the -z end runs the profile backwards so that it faces outward
            const Vec2 &q = side > 0 ? prof[i] : prof[prof.size() - 1 - i];
            p.push_back({q.x, q.y, side * hd});
            // v is height over the wall height, so it goes above 1 on the gable part of the end
            // wall.
            uv.push_back({(q.x + hw) / bl.w, q.y / bl.wall});
        }
        b.poly(p, uv);
    }
    // side walls
    b.quad({hw, 0, hd}, {hw, 0, -hd}, {hw, bl.wall, -hd}, {hw, bl.wall, hd}, {0, 0}, {bl.d / 400, 0}, {bl.d / 400, 0.4}, {0, 0.4});
    b.quad({-hw, 0, -hd}, {-hw, 0, hd}, {-hw, bl.wall, hd}, {-hw, bl.wall, -hd}, {0, 0}, {bl.d / 400, 0}, {bl.d / 400, 0.4}, {0, 0.4});
    // roof panels over the upper profile edges
    b.mat = lit_tex(b, "prroof2.rgb");
    // Roof panels start at index 2, the first wall-top point, and stop before closing back to it:
    // four panels for the gambrel and two for the shed.
    for (size_t i = 2; i + 1 < prof.size(); ++i) {
        const Vec2 &a = prof[i], &c = prof[i + 1];
        double len = std::hypot(c.x - a.x, c.y - a.y) / 300;
        // Panels reach 20 past both end walls to give a small overhang.
        b.quad({a.x, a.y, hd + 20}, {a.x, a.y, -hd - 20}, {c.x, c.y, -hd - 20}, {c.x, c.y, hd + 20}, {0, 0}, {bl.d / 300, 0}, {bl.d / 300, len}, {0, len});
    }
}

void church(Builder &b, const Building &bl) {
    // nave along z with the tower at its -z end
    double hw = bl.w / 2, hd = bl.d / 2;
    b.mat = lit_tex(b, "prchurch.rgb");
    // The nave's gable triangles sit at both z ends, and the roof slopes overhang by 30 at the
    // sides and 20 at the ends.
    b.box({-hw, 0, -hd}, {hw, bl.wall, hd}, 0, 1u << 2 | 1u << 3);
    b.tri({-hw, bl.wall, hd}, {hw, bl.wall, hd}, {0, bl.ridge, hd}, {0, 0}, {1, 0}, {0.5, 0.5});
    b.tri({hw, bl.wall, -hd}, {-hw, bl.wall, -hd}, {0, bl.ridge, -hd}, {0, 0}, {1, 0}, {0.5, 0.5});
    b.mat = lit_tex(b, "prroof1.rgb");
    b.quad({hw + 30, bl.wall - 20, hd + 20}, {hw + 30, bl.wall - 20, -hd - 20}, {0, bl.ridge, -hd - 20}, {0, bl.ridge, hd + 20}, {0, 0}, {3, 0}, {3, 1}, {0, 1});
    b.quad({-hw - 30, bl.wall - 20, -hd - 20}, {-hw - 30, bl.wall - 20, hd + 20}, {0, bl.ridge, hd + 20}, {0, bl.ridge, -hd - 20}, {0, 0}, {3, 0}, {3, 1}, {0, 1});
    // steeple
    b.mat = lit_tex(b, "prchurch.rgb");
    // The tower is 220 square centred 110 beyond the nave end, so its +z face is flush with the
    // nave's -z wall.
    double tz = -hd - 110;
    b.box({-110, 0, tz - 110}, {110, 900, tz + 110}, 0, 1u << 2 | 1u << 3);
    b.mat = lit_tex(b, "prroof1.rgb");
    Vec3 apex{0, 1350, tz};
    // Four triangles form a pyramid spire from the 240-wide rim at 900 to an apex at 1350.
    b.tri({-120, 900, tz + 120}, {120, 900, tz + 120}, apex, {0, 0}, {1, 0}, {0.5, 2});
    b.tri({120, 900, tz + 120}, {120, 900, tz - 120}, apex, {0, 0}, {1, 0}, {0.5, 2});
    b.tri({120, 900, tz - 120}, {-120, 900, tz - 120}, apex, {0, 0}, {1, 0}, {0.5, 2});
    b.tri({-120, 900, tz - 120}, {-120, 900, tz + 120}, apex, {0, 0}, {1, 0}, {0.5, 2});
    b.mat = lit_colour({220, 190, 80, 255});
    // Cross made of two cards, a post from 1350 to 1500 and a bar at 1440 to 1455.
    card(b, {-6, 1350, tz}, {6, 1350, tz}, {6, 1500, tz}, {-6, 1500, tz});
    card(b, {-40, 1440, tz}, {40, 1440, tz}, {40, 1455, tz}, {-40, 1455, tz});
}

void silo(Builder &b, const Building &bl) {
    double r = bl.w / 2;
    b.mat = lit_tex(b, "prsilo.rgb");
    b.cylinder(r, r, 0, bl.wall, 10, false, false, 0);
    b.mat = lit_colour({170, 172, 176, 255});
    // The cap profile starts 5 outside the wall radius as a lip, bends at 60% of the cap rise and
    // closes on the axis at the ridge height.
    b.lathe({{r + 5, bl.wall}, {r * 0.8, bl.wall + (bl.ridge - bl.wall) * 0.6}, {0, bl.ridge}}, 10);
}

void water_tower(Builder &b, const Building &bl) {
    b.mat = lit_tex(b, "prwood.rgb");
    for (double sx : {-1.0, 1.0})
        for (double sz : {-1.0, 1.0}) {
            Vec3 foot{sx * 170, 0, sz * 170}, top{sx * 110, bl.wall, sz * 110};
            // Each leg is a tapered cylinder in a frame pointing from its foot (±170) to its top
            // (±110), so the four legs lean in toward the tank.
            Frame f = Frame::along(foot, top - foot);
            b.frame = f;
            b.cylinder(14, 12, 0, length(top - foot), 4, false, false);
            // The frame is reset after each leg, so the deck and tank that follow use the
            // building's base frame and not the last leg's.
            b.frame = Frame{};
        }
    b.box({-120, bl.wall - 20, -120}, {120, bl.wall, 120}, 0, 0);
    b.mat = lit_tex(b, "prwtank.rgb");
    b.cylinder(150, 150, bl.wall, bl.wall + 250, 10, true, false);
    b.mat = lit_tex(b, "prroof2.rgb");
    b.cylinder(165, 0, bl.wall + 250, bl.ridge, 10, false, false);
}

void station(Builder &b, const Building &bl) {
    gabled(b, bl.w, bl.d, bl.wall, bl.ridge, "prstat.rgb", "prroof1.rgb", 350);
}

// Sign: two posts and a board; `upper` picks the STATION half of prsign.
void sign(Builder &b, bool upper) {
    b.mat = lit_tex(b, "prwood.rgb");
    for (double x : {-120.0, 120.0}) b.box({x - 8, 0, -8}, {x + 8, 260, 8}, 0, 1u << 2 | 1u << 3);
    b.mat = lit_tex(b, "prsign.rgb");
    // prsign holds two halves stacked in v; the upper one spans v 0.5 to 1.
    double v0 = upper ? 0.5 : 0.0, v1 = upper ? 1.0 : 0.5;
    b.box({-150, 180, -6}, {150, 300, 6}, 0, 1u << 4 | 1u << 5);
    // re-texture the two faces of the board with the chosen half
    b.quad({-150, 180, 7}, {150, 180, 7}, {150, 300, 7}, {-150, 300, 7}, {0, v0}, {1, v0}, {1, v1}, {0, v1});
    b.quad({150, 180, -7}, {-150, 180, -7}, {-150, 300, -7}, {150, 300, -7}, {0, v0}, {1, v0}, {1, v1}, {0, v1});
}

void build_building(Model &m, Node &into, const Building &bl) {
    Builder b(m, into);
    double g = ground(bl.x, bl.z);
    // All building functions work in local coordinates; this frame puts the footprint centre on
    // the ground at its position and applies the yaw.
    b.frame = Frame::at({bl.x, g, bl.z}).yawed(bl.yaw);
    switch (bl.kind) {
    case Kind::House: gabled(b, bl.w, bl.d, bl.wall, bl.ridge, "prwall1.rgb", "prroof1.rgb", 350); break;
    case Kind::Farmhouse: {
        gabled(b, bl.w, bl.d, bl.wall, bl.ridge, "prwall2.rgb", "prroof1.rgb", 350);
        // chimney, top at local (90, 413, 60)
        b.mat = lit_tex(b, "prwall2.rgb");
        b.box({60, 250, 30}, {120, 413, 90}, 0, 1u << 2);
        break;
    }
    case Kind::Barn: barn(b, bl, false); break;
    case Kind::Shed: barn(b, bl, true); break;
    case Kind::Church: church(b, bl); break;
    case Kind::Silo: silo(b, bl); break;
    case Kind::WaterTower: water_tower(b, bl); break;
    case Kind::Station: station(b, bl); break;
    // Only the sign named "sg1" takes the upper half; this case reads bl.part, so a sign entry
    // needs a non-null part.
    case Kind::Sign: sign(b, std::string(bl.part) == "sg1"); break;
    }
}

// ---------------------------------------------------------------- town

void add_cloud(Model &m) {
    Node &cloud = add_node(m.root, Node::Group, "cloud");
    Builder b(m, cloud);
    b.mat = unlit_tex(b, "prsky.rgb", false);
    // The dome is centred 6000 below the origin and built to be seen from inside.
    b.frame = Frame::at({0, -6000, 0});
    b.dome_inside(100000, 36000, 24, 6);
}

void add_hey(Model &m) {
    // cut-out board 1200 (along z) x 2400, front toward -x
    Node &hey = add_node(m.root, Node::Group, "hey");
    Builder b(m, hey);
    double x = positions::kHeyFigure.x, z = positions::kHeyFigure.z, g = ground(x, z);
    b.mat = unlit_tex(b, "FIB000.3df", true);
    // The front quad faces -x; its textured picture uses the full 0..1 range.
    b.quad({x, g, z - 600}, {x, g, z + 600}, {x, g + 2400, z + 600}, {x, g + 2400, z - 600}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    b.mat.colour = {150, 150, 150, 255};
    b.mat.light = kVertexUnlit;
    std::vector<uint32_t> idx;
    RGBA dark{150, 150, 150, 255};
    // the back shows the picture as seen through the board, darkened
    idx.push_back(b.vertex({x + 1, g, z + 600}, {1, 0, 0}, 1, 0, dark));
    idx.push_back(b.vertex({x + 1, g, z - 600}, {1, 0, 0}, 0, 0, dark));
    idx.push_back(b.vertex({x + 1, g + 2400, z - 600}, {1, 0, 0}, 0, 1, dark));
    idx.push_back(b.vertex({x + 1, g + 2400, z + 600}, {1, 0, 0}, 1, 1, dark));
    b.face(idx);
    // prop stakes behind the board (static town part)
}

void add_billboard(Model &m) {
    double x = positions::kBillboardSound.x, z = positions::kBillboardSound.z, g = ground(x, z);
    Node &bil = add_node(m.root, Node::Group, "bil");
    Node &obj = add_node(bil, Node::Object, "bil_g");
    Builder b(m, obj);
    // posts
    b.mat = lit_tex(b, "prwood.rgb");
    // Two posts at z ±800, 60 square, up to 1850 above ground at the billboard position.
    for (double dz : {-800.0, 800.0}) b.box({x - 30, g, z + dz - 30}, {x + 30, g + 1850, z + dz + 30}, 0, 1u << 2 | 1u << 3);
    // frame behind the board
    b.box({x - 25, g + 580, z - 1220}, {x - 15, g + 1820, z + 1220}, 0, 0);
    // front faces +x (INT000), back faces -x (IGNITE), bottom at g + 600
    b.mat = unlit_tex(b, "INT000.3df", false);
    // The front faces +x at x + 2, just outside the post faces at x + 30? no: at x + 2, and both
    // boards span 2400 along z and 600 to 1800 in height.
    b.quad({x + 2, g + 600, z + 1200}, {x + 2, g + 600, z - 1200}, {x + 2, g + 1800, z - 1200}, {x + 2, g + 1800, z + 1200}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    b.mat = unlit_tex(b, "IGNITE.3df", false);
    b.quad({x - 27, g + 600, z - 1200}, {x - 27, g + 600, z + 1200}, {x - 27, g + 1800, z + 1200}, {x - 27, g + 1800, z - 1200}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
}

void add_train(Model &m) {
    // locomotive and three cars, x 19200..21000 (front at 21000), z 2900,
    // width 180, y -990..-720; both parts start at local x 0
    Node &tra = add_node(m.root, Node::Group, "tra");
    Node &lit = add_node(m.root, Node::Group, "tralit");
    Builder b(m, tra);
    // The car body spans z0 to z1, 180 wide about the track centre z 2900.
    const double z0 = 2810, z1 = 2990, y0 = -990, y1 = -720;
    struct Car { double x0, x1; bool loco; };
    const Car cars[] = {{19200, 19620, false}, {19650, 20070, false}, {20100, 20520, false}, {20550, 21000, true}};
    for (const Car &c : cars) {
        // The target node is reset at the top of each car because the window step below switches
        // the builder to the tralit group.
        b.into(tra);
        b.mat = lit_tex(b, "prtrain.rgb");
        if (c.loco) {
            b.box({c.x0, y0 + 40, z0}, {c.x1 - 160, y1, z1}, 0, 1u << 2);
            b.box({c.x1 - 160, y0 + 40, z0 + 20}, {c.x1, y1 - 110, z1 - 20}, 0, 1u << 2);
            b.mat = lit_colour({40, 40, 40, 255});
            // The funnel cylinder points up (+y) from the locomotive's low nose, just before its
            // front end.
            b.frame = Frame::along({c.x1 - 120, y1 - 110, 2900}, {0, 1, 0});
            b.cylinder(22, 26, 0, 90, 6, false, true);
            b.frame = Frame{};
        } else {
            b.box({c.x0, y0 + 40, z0}, {c.x1, y1, z1}, 0, 1u << 2);
            b.mat = lit_tex(b, "prroof2.rgb");
            // A low ridge roof, 25 high, over each passenger car, meeting on the track centre line
            // z 2900.
            b.quad({c.x0, y1, z1}, {c.x1, y1, z1}, {c.x1, y1 + 25, 2900}, {c.x0, y1 + 25, 2900});
            b.quad({c.x1, y1, z0}, {c.x0, y1, z0}, {c.x0, y1 + 25, 2900}, {c.x1, y1 + 25, 2900});
        }
        // bogies
        b.mat = lit_colour({30, 30, 30, 255});
        b.box({c.x0 + 20, y0, z0 + 20}, {c.x1 - 20, y0 + 40, z1 - 20}, 0, 1u << 2 | 1u << 3);
        // lit windows just outside both sides
        if (!c.loco) {
            // Windows go into tralit, so each car's lit panes sit in their own group, 2 outside
            // both long sides.
            b.into(lit);
            b.mat = unlit_tex(b, "prtrlit.rgb", true);
            b.quad({c.x0 + 10, y0 + 110, z1 + 2}, {c.x1 - 10, y0 + 110, z1 + 2}, {c.x1 - 10, y0 + 230, z1 + 2}, {c.x0 + 10, y0 + 230, z1 + 2});
            b.quad({c.x1 - 10, y0 + 110, z0 - 2}, {c.x0 + 10, y0 + 110, z0 - 2}, {c.x0 + 10, y0 + 230, z0 - 2}, {c.x1 - 10, y0 + 230, z0 - 2});
        }
    }
}

void add_bridge(Node &t, Model &m) {
    Builder b(m, t);
    const double x0 = 22300, x1 = 25300, zc = 2900;
    // deck with the track on it
    b.mat = lit_tex(b, "prrail.rgb");
    // The deck is at -995, 5 above the rail ribbon's height, and its v runs along x every 300; the
    // ribbon leaves a gap over x 22300..25300 that this deck fills.
    b.quad({x0, -995, zc + 150}, {x1, -995, zc + 150}, {x1, -995, zc - 150}, {x0, -995, zc - 150}, {0, 0}, {0, (x1 - x0) / 300}, {1, (x1 - x0) / 300}, {1, 0});
    b.mat = lit_tex(b, "prportal.rgb");
    b.box({x0, -1100, zc - 160}, {x1, -996, zc + 160}, 400, 1u << 3);
    // truss sides (alpha lattice, seen from both sides)
    b.mat = lit_tex(b, "prbridge.rgb");
    b.mat.blend = true;
    // Trusses are cards on both sides and across the top, 165 from the centre, textured every 300
    // along x and blended.
    for (double z : {zc - 165, zc + 165}) card(b, {x0, -996, z}, {x1, -996, z}, {x1, -700, z}, {x0, -700, z}, {0, 0}, {(x1 - x0) / 300, 0}, {(x1 - x0) / 300, 1}, {0, 1});
    card(b, {x0, -700, zc - 165}, {x1, -700, zc - 165}, {x1, -700, zc + 165}, {x0, -700, zc + 165}, {0, 0}, {(x1 - x0) / 300, 0}, {(x1 - x0) / 300, 1}, {0, 1});
    // two piers to the gorge floor
    b.mat = lit_tex(b, "prportal.rgb");
    for (double px : {23200.0, 24400.0}) {
        // Each pier runs from 50 below the sampled gorge floor up to the underside of the deck
        // girder at -1100.
        double floor = ground(px, zc) - 50;
        b.box({px - 100, floor, zc - 180}, {px + 100, -1100, zc + 180}, 400, 1u << 2);
    }
}

void add_portal_facade(Node &t, Model &m) {
    Builder b(m, t);
    const double x = 34000, zc = 2900, g = -1000;
    const double hw = 450, top = g + 850, ow = 160, oh = g + 380;
    b.mat = lit_tex(b, "prportal.rgb");
    // facade faces -x: left part, right part, lintel (counter-clockwise from -x)
    auto wall = [&](double za, double zb, double ya, double yb) {
        // UVs are world z and y over 300, so adjacent wall pieces continue one pattern.
        b.quad({x, ya, za}, {x, ya, zb}, {x, yb, zb}, {x, yb, za}, {za / 300, ya / 300}, {zb / 300, ya / 300}, {zb / 300, yb / 300}, {za / 300, yb / 300});
    };
    // seen from -x, +z is to the right
    wall(zc - hw, zc - ow, g, top);
    wall(zc + ow, zc + hw, g, top);
    wall(zc - ow, zc + ow, oh, top);
    // thickness and cap
    b.box({x - 60, top, zc - hw - 40}, {x + 200, top + 60, zc + hw + 40}, 300, 0);
    // dark opening and tunnel mouth
    b.mat = unlit_colour({8, 8, 10, 255});
    // A near-black unlit quad 400 inside the face closes the view into the mouth, with textured
    // side and ceiling quads connecting it to the facade.
    b.quad({x + 400, g, zc - ow}, {x + 400, g, zc + ow}, {x + 400, oh, zc + ow}, {x + 400, oh, zc - ow});
    b.mat = lit_tex(b, "prtunnel.rgb");
    b.quad({x, g, zc - ow}, {x + 400, g, zc - ow}, {x + 400, oh, zc - ow}, {x, oh, zc - ow});
    b.quad({x + 400, g, zc + ow}, {x, g, zc + ow}, {x, oh, zc + ow}, {x + 400, oh, zc + ow});
    b.quad({x, oh, zc - ow}, {x + 400, oh, zc - ow}, {x + 400, oh, zc + ow}, {x, oh, zc + ow});
    // wing walls holding the hillside
    b.mat = lit_tex(b, "prportal.rgb");
    b.box({x - 40, g, zc + hw}, {x + 40, g + 600, zc + hw + 500}, 300, 1u << 2);
    b.box({x - 40, g, zc - hw - 500}, {x + 40, g + 600, zc - hw}, 300, 1u << 2);
}

void add_station_extras(Node &t, Model &m) {
    Builder b(m, t);
    // platform along the rails
    b.mat = lit_tex(b, "prplat.rgb");
    b.box({10400, -1000, 3000}, {11700, -920, 3105}, 300, 1u << 2);
    // platform canopy on posts
    b.mat = lit_tex(b, "prwood.rgb");
    // Posts at x 10600, 11000 and 11400, the step of 400 stopping once x passes 11400.
    for (double x = 10600; x <= 11400; x += 400) b.box({x - 10, -920, 3040}, {x + 10, -700, 3060}, 0, 1u << 2 | 1u << 3);
    b.mat = lit_tex(b, "prroof2.rgb");
    card(b, {10450, -700, 3010}, {11550, -700, 3010}, {11550, -680, 3110}, {10450, -680, 3110});
    // level crossing at x 11500: gate posts and boom bars
    b.mat = lit_colour({230, 230, 230, 255});
    for (double z : {2650.0, 3150.0}) {
        b.box({11300, -1000, z - 10}, {11320, -820, z + 10}, 0, 1u << 2);
        // Each gate switches to red for its boom and back to white, so the second gate post is
        // white too.
        b.mat = lit_colour({220, 40, 30, 255});
        b.box({11303, -820, z - 6}, {11317, -480, z + 6}, 0, 1u << 2);   // raised boom
        b.mat = lit_colour({230, 230, 230, 255});
    }
    // crossing sign
    b.mat = lit_colour({240, 240, 240, 255});
    for (double z : {2650.0, 3150.0}) {
        b.box({11680, -1000, z - 8}, {11696, -780, z + 8}, 0, 1u << 2);
        // Two crossed cards form the X of the crossing sign on each side.
        card(b, {11690, -800, z - 90}, {11690, -800, z - 70}, {11690, -720, z + 70}, {11690, -720, z + 90});
        card(b, {11690, -720, z - 90}, {11690, -720, z - 70}, {11690, -800, z + 70}, {11690, -800, z + 90});
    }
}

void fence(Builder &b, const std::vector<Vec2> &pts) {
    b.mat = lit_tex(b, "prwood.rgb");
    b.mat.two_sided = true;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vec2 a = pts[i], c = pts[i + 1];
        double len = std::hypot(c.x - a.x, c.y - a.y);
        // Sections are about 400 long: n = floor(len/400), at least 1, e.g. a 1900 run gives 4
        // sections of 475.
        int n = std::max(1, int(len / 400));
        for (int k = 0; k < n; ++k) {
            double t0 = double(k) / n, t1 = double(k + 1) / n;
            Vec3 p0{lerp(a.x, c.x, t0), 0, lerp(a.y, c.y, t0)}, p1{lerp(a.x, c.x, t1), 0, lerp(a.y, c.y, t1)};
            // Both ends of each section follow the ground, so rails slope with the terrain.
            p0.y = ground(p0.x, p0.z);
            p1.y = ground(p1.x, p1.z);
            // two rails as one card each
            for (double h : {60.0, 130.0})
                b.quad({p0.x, p0.y + h, p0.z}, {p1.x, p1.y + h, p1.z}, {p1.x, p1.y + h + 20, p1.z}, {p0.x, p0.y + h + 20, p0.z}, {0, 0}, {len / n / 200, 0}, {len / n / 200, 0.1}, {0, 0.1});
            // post
            b.quad({p0.x - 8, p0.y, p0.z}, {p0.x + 8, p0.y, p0.z}, {p0.x + 8, p0.y + 170, p0.z}, {p0.x - 8, p0.y + 170, p0.z}, {0, 0}, {0.1, 0}, {0.1, 1}, {0, 1});
        }
    }
    // Restored so later users of this builder's material start one-sided.
    b.mat.two_sided = false;
}

Model build_town() {
    Model m;
    m.name = "t";
    add_cloud(m);
    for (const Building &bl : kBuildings) {
        // Entries with a part name become a group with an "_g" object child; the null entry is
        // built later into the static block.
        if (!bl.part) continue;
        Node &grp = add_node(m.root, Node::Group, bl.part);
        Node &obj = add_node(grp, Node::Object, std::string(bl.part) + "_g");
        build_building(m, obj, bl);
    }
    add_hey(m);
    add_billboard(m);
    add_train(m);
    // static remainder: object blocks named "T"
    Node &town = add_node(m.root, Node::Object, "T");
    for (const Building &bl : kBuildings)
        if (!bl.part) build_building(m, town, bl);
    add_station_extras(town, m);
    Node &bridge = add_node(m.root, Node::Object, "T");
    add_bridge(bridge, m);
    Node &portal = add_node(m.root, Node::Object, "T");
    add_portal_facade(portal, m);
    Node &fences = add_node(m.root, Node::Object, "T");
    Builder fb(m, fences);
    fence(fb, {{1200, -20600}, {1200, -18700}, {3300, -18700}});
    fence(fb, {{5200, -22300}, {5200, -20400}});
    fence(fb, {{14800, -25400}, {14800, -23400}, {17600, -23300}});
    fence(fb, {{9800, 4500}, {13200, 4600}});
    // stakes behind the hey figure
    Builder hb(m, fences);
    hb.mat = lit_tex(hb, "prwood.rgb");
    const positions::Point2 hey = positions::kHeyFigure;
    double hg = ground(hey.x, hey.z);
    // Two stakes 300 either side of the figure, 60 to 100 behind its board on the +x side.
    for (double dz : {-300.0, 300.0}) hb.box({hey.x + 60, hg, hey.z + dz - 15}, {hey.x + 100, hg + 1800, hey.z + dz + 15}, 0, 1u << 2);
    return m;
}

// ---------------------------------------------------------------- roads

// A ribbon draped 10 above the terrain along a polyline, vertices every
// 250; u across (0..1), v along (every 2 x width).
void ribbon(Builder &b, const std::vector<Vec2> &pts, double width, bool closed, const std::function<bool(double)> &skip_x = nullptr) {
    std::vector<Vec2> path;
    size_t n = pts.size();
    // A closed path includes the segment from the last point back to the first.
    for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
        Vec2 a = pts[i], c = pts[(i + 1) % n];
        double len = std::hypot(c.x - a.x, c.y - a.y);
        // Each segment is cut into ceil(len/250) steps, so samples are at most 250 apart, e.g. a
        // 600 segment gives 3 steps of 200.
        int steps = std::max(1, int(std::ceil(len / 250)));
        for (int k = 0; k < steps; ++k) path.push_back({lerp(a.x, c.x, double(k) / steps), lerp(a.y, c.y, double(k) / steps)});
    }
    // The start point is appended again for a closed path, so the strip ends where it began; an
    // open path adds its last point.
    if (closed) path.push_back(path.front());
    else path.push_back(pts.back());
    double v = 0;
    std::vector<std::pair<uint32_t, uint32_t>> row;
    for (size_t i = 0; i < path.size(); ++i) {
        Vec2 prev = path[i > 0 ? i - 1 : i], next = path[i + 1 < path.size() ? i + 1 : i];
        // For a closed path both ends take their tangent across the seam, skipping the duplicated
        // point, so the two end rows coincide.
        if (closed && i == 0) prev = path[path.size() - 2];
        if (closed && i + 1 == path.size()) next = path[1];
        // The tangent is the central difference of the neighbours, which bisects the turn at a
        // corner; two coinciding neighbours would make tl zero.
        double tx = next.x - prev.x, tz = next.y - prev.y, tl = std::hypot(tx, tz);
        tx /= tl;
        tz /= tl;
        // left of the direction of travel (seen from above): (tz, -tx)
        Vec3 l{path[i].x + tz * width / 2, 0, path[i].y - tx * width / 2};
        Vec3 r{path[i].x - tz * width / 2, 0, path[i].y + tx * width / 2};
        l.y = ground(l.x, l.z) + 10;
        r.y = ground(r.x, r.z) + 10;
        // v advances by distance over twice the width, e.g. width 300 and a 250 step add 0.4167.
        if (i > 0) v += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y) / (2 * width);
        row.push_back({b.vertex(l, {0, 1, 0}, 0, v), b.vertex(r, {0, 1, 0}, 1, v)});
    }
    for (size_t i = 0; i + 1 < row.size(); ++i) {
        double mx = (path[i].x + path[i + 1].x) / 2;
        // The skip test sees the midpoint x of each segment, so a whole quad is dropped when its
        // centre is inside the skipped range.
        if (skip_x && skip_x(mx)) continue;
        // counter-clockwise from above: left, right, right', left' along +travel
        auto [l0, r0] = row[i];
        auto [l1, r1] = row[i + 1];
        b.face({l0, r0, r1, l1});
    }
}

Model build_trail() {
    Model m;
    m.name = "trail";
    Node &rail = add_node(m.root, Node::Group, "__rail");
    Builder b(m, rail);
    b.mat = lit_tex(b, "prrail.rgb");
    // The rail leaves out x 22300..25300, where the bridge deck in the town model carries the
    // track.
    ribbon(b, {{9000, 2900}, {34000, 2900}}, 300, false, [](double x) { return x > 22300 && x < 25300; });
    Node &roads = add_node(m.root, Node::Group, "__roads");
    b.into(roads);
    b.mat = lit_tex(b, "prroad.rgb");
    ribbon(b, {{4400, -17500}, {6000, -12000}, {8000, -5000}, {10500, 1500}, {11500, 2900}}, 250, false);
    ribbon(b, {{12000, 2300}, {14000, -6000}, {16000, -15000}, {16500, -23500}}, 250, false);
    Node &dirt = add_node(m.root, Node::Group, "__dirt");
    b.into(dirt);
    b.mat = lit_tex(b, "prdirt.rgb");
    // The dirt track is a closed loop along the first route rule's points.
    ribbon(b, route_rules()[0].points, 180, true);
    return m;
}

// ---------------------------------------------------------------- small models

Model build_lake() {
    Model m;
    m.name = "lake";
    Builder b(m, m.root);
    b.mat = unlit_tex(b, "LAK000.3df", true);
    b.mat.opacity = 0.85;
    // The annuli are built about the lake centre, with the surface at -1480.
    b.frame = Frame::at({28800, -1480, -23400});
    // 24-gon fan subdivided once: an inner ring at half radius
    b.annulus(0, 1150, 24, 0, 800);
    b.annulus(1150, 2300, 24, 0, 800);
    // the planar mapping must be world / 800: shift by the centre
    for (size_t i = 0; i < m.verts.size(); ++i) {
        m.verts[i].u = m.verts[i].p.x / 800;
        m.verts[i].v = -m.verts[i].p.z / 800;
    }
    return m;
}

// Convex hull of 2-D points (counter-clockwise seen from above: x right, -z up).
std::vector<Vec2> hull(std::vector<Vec2> p) {
    // Points are sorted by x then by y; the first pass builds one chain and the reversed pass the
    // other.
    std::sort(p.begin(), p.end(), [](const Vec2 &a, const Vec2 &b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Vec2> h;
    auto crossz = [](const Vec2 &o, const Vec2 &a, const Vec2 &b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    for (int pass = 0; pass < 2; ++pass) {
        size_t start = h.size();
        for (const Vec2 &q : p) {
            while (h.size() >= start + 2 && crossz(h[h.size() - 2], h.back(), q) <= 0) h.pop_back();
            h.push_back(q);
        }
        // The last point of each chain is the first of the next, so it is dropped to avoid a
        // duplicate.
        h.pop_back();
        std::reverse(p.begin(), p.end());
    }
    return h;
}

Model build_bldshad() {
    Model m;
    m.name = "bldshad";
    Builder b(m, m.root);
    b.mat = unlit_colour({0, 0, 0, 255});
    b.mat.opacity = 0.45;
    b.mat.blend = true;
    for (const Building &bl : kBuildings) {
        if (bl.kind == Kind::Sign) continue;
        double g = ground(bl.x, bl.z);
        // The church shadow takes its height from the 1350 spire apex, not from the nave ridge.
        double h = bl.kind == Kind::Church ? 1350 : bl.ridge;
        double hw = bl.w / 2, hd = bl.d / 2;
        std::vector<Vec2> pts;
        for (double sx : {-1.0, 1.0})
            for (double sz : {-1.0, 1.0}) {
                Vec3 c = rot_y({sx * hw, 0, sz * hd}, bl.yaw);
                pts.push_back({bl.x + c.x, bl.z + c.z});
                // Shadows are cast toward +x: silos and water towers use 2.7 × ridge, other
                // buildings 2.7 × the mean of wall and ridge, e.g. a barn with wall 420 and ridge
                // 680 casts 1485.
                double len = (bl.kind == Kind::Silo || bl.kind == Kind::WaterTower ? bl.ridge : (bl.wall + bl.ridge) / 2) * 2.7;
                // Each corner is paired with a copy moved by the shadow length, and the hull of
                // all eight points is the shadow shape.
                pts.push_back({bl.x + c.x + len, bl.z + c.z});
            }
        if (bl.kind == Kind::Church) {
            // An extra point for the spire's shadow, beyond the steeple centre and out to 2.7 ×
            // 1350 = 3645.
            pts.push_back({bl.x + h * 2.7, bl.z - hd - 110});
        }
        std::vector<Vec2> hp = hull(pts);
        std::vector<Vec3> poly;
        std::vector<Vec2> uv;
        // hull is counter-clockwise in (x, z); seen from above that is clockwise
        for (auto it = hp.rbegin(); it != hp.rend(); ++it) {
            // The polygon lies 6 above the ground at the building centre, so a sloping site can
            // put part of it under the terrain.
            poly.push_back({it->x, g + 6, it->y});
            uv.push_back({0, 0});
        }
        b.poly(poly, uv);
    }
    return m;
}

Model build_blimp() {
    Model m;
    m.name = "blimp";
    Builder b(m, m.root);
    // world length 2400, diameter 600; origin at the centre, nose -z
    b.mat = lit_tex(b, "prblimp.rgb");
    // The frame points the build axis to -z, so the nose faces -z.
    b.frame = Frame::along({0, 0, 0}, {0, 0, -1});
    size_t first = m.verts.size();
    b.ellipsoid(300, 1200, 300, 16, 8);
    // texture u along the envelope (tail 0 .. nose 1), v around it
    // (0 top, 0.25 right flank, 0.5 keel, 0.75 left flank)
    for (size_t i = first; i < m.verts.size(); ++i) std::swap(m.verts[i].u, m.verts[i].v);
    b.frame = Frame{};
    // gondola
    b.mat = lit_colour({200, 200, 205, 255});
    b.box({-60, -360, -260}, {60, -280, 140}, 0, 0);
    b.mat = lit_colour({40, 50, 70, 255});
    b.quad({-61, -345, -240}, {-61, -345, 120}, {-61, -300, 120}, {-61, -300, -240});
    b.quad({61, -345, 120}, {61, -345, -240}, {61, -300, -240}, {61, -300, 120});
    // four tail fins
    b.mat = lit_colour({190, 40, 35, 255});
    for (int k = 0; k < 4; ++k) {
        double a = k * kPi / 2;
        Vec3 r{std::cos(a), std::sin(a), 0};
        // Each fin is a card rotated by k·90° about the z axis, reaching from radius 150 to 430
        // near the tail.
        card(b, r * 150 + Vec3{0, 0, 850}, r * 110 + Vec3{0, 0, 1080}, r * 430 + Vec3{0, 0, 1180}, r * 430 + Vec3{0, 0, 980});
    }
    unscale_model(m, {1.5, 1.5, 1.5});
    return m;
}

Model build_tower() {
    Model m;
    m.name = "tower";
    Builder b(m, m.root);
    // file size: 8000 high, base 1600 (the program places it at 0.25)
    b.mat = lit_tex(b, "prtower.rgb");
    b.mat.blend = true;
    b.mat.two_sided = true;
    const double base = 800, top = 150, h = 8000;
    for (int k = 0; k < 4; ++k) {
        // Each face is one corner pair rotated by a quarter turn, tapering from 800 at the base to
        // 150 at height 8000.
        Vec3 c0 = rot_y({-base, 0, base}, k * kPi / 2), c1 = rot_y({base, 0, base}, k * kPi / 2);
        Vec3 t0 = rot_y({-top, h, top}, k * kPi / 2), t1 = rot_y({top, h, top}, k * kPi / 2);
        // v repeats 8 times over the height, once per 1000 units.
        b.quad(c0, c1, t1, t0, {0, 0}, {1, 0}, {1, 8}, {0, 8});
    }
    // cross arms with the insulator strings
    for (double y : {6000.0, 7200.0}) {
        // The upper arm, at 7200, is 2200 wide and the lower one, at 6000, is 3000 wide.
        double hw = y > 6500 ? 1100 : 1500;
        b.quad({-hw, y, 0}, {hw, y, 0}, {hw, y + 300, 0}, {-hw, y + 300, 0}, {0, 0}, {3, 0}, {3, 0.3}, {0, 0.3});
    }
    b.mat = lit_colour({110, 112, 118, 255});
    b.mat.two_sided = false;
    // A solid pyramid cap on the 300-square top rises 500 above it.
    b.tri({-top, h, top}, {top, h, top}, {0, h + 500, 0});
    b.tri({top, h, top}, {top, h, -top}, {0, h + 500, 0});
    b.tri({top, h, -top}, {-top, h, -top}, {0, h + 500, 0});
    b.tri({-top, h, -top}, {-top, h, top}, {0, h + 500, 0});
    return m;
}

Model build_tree(const char *name, const char *tex) {
    Model m;
    m.name = name;
    Builder b(m, m.root);
    b.mat = lit_tex(b, tex);
    b.mat.blend = true;
    // One blended card 2400 wide standing from -40 to 3160, so its foot sits just below the
    // placement point.
    b.quad({-1200, -40, 0}, {1200, -40, 0}, {1200, 3160, 0}, {-1200, 3160, 0});
    return m;
}

Model build_treeshad() {
    Model m;
    m.name = "treeshad";
    Builder b(m, m.root);
    b.mat = unlit_tex(b, "prtshad.rgb", true);
    // A flat quad on y = 0 reaching from -200 to 3000 along +x, the same +x direction as the
    // building shadows.
    b.quad({-200, 0, 700}, {3000, 0, 700}, {3000, 0, -700}, {-200, 0, -700});
    return m;
}

Model build_radio() {
    Model m;
    m.name = "radio";
    Builder b(m, m.root);
    // world: 3000 high, base 120, guys to radius 1200 (built at world size)
    b.mat = lit_tex(b, "prmast.rgb");
    b.mat.blend = true;
    b.mat.two_sided = true;
    const double h = 3000, rb = 70, rt = 40;
    for (int k = 0; k < 3; ++k) {
        double a0 = k * 2 * kPi / 3, a1 = (k + 1) * 2 * kPi / 3;
        // Three faces at 120° taper from radius 70 to 40 over 3000, with v repeating 12 times.
        Vec3 c0{rb * std::sin(a0), 0, rb * std::cos(a0)}, c1{rb * std::sin(a1), 0, rb * std::cos(a1)};
        Vec3 t0{rt * std::sin(a0), h, rt * std::cos(a0)}, t1{rt * std::sin(a1), h, rt * std::cos(a1)};
        b.quad(c0, c1, t1, t0, {0, 0}, {1, 0}, {1, 12}, {0, 12});
    }
    // guy wires: three levels to three anchors
    b.mat = unlit_colour({60, 60, 60, 255});
    b.mat.two_sided = true;
    for (int k = 0; k < 3; ++k) {
        // Anchors sit between the mast faces, 60° from them, at radius 1200 and 20 below the base.
        double a = k * 2 * kPi / 3 + kPi / 3;
        Vec3 anchor{1200 * std::sin(a), -20, 1200 * std::cos(a)};
        for (double y : {1000.0, 2000.0, 2900.0}) {
            Vec3 top{rt * 1.2 * std::sin(a), y, rt * 1.2 * std::cos(a)};
            // The wire is widened horizontally across its own direction, 8 wide in total, so it
            // shows as a thin quad.
            Vec3 side = normalize(cross(top - anchor, {0, 1, 0})) * 4;
            b.quad(anchor - side, anchor + side, top + side, top - side);
        }
    }
    // top platform
    b.mat = lit_colour({120, 120, 125, 255});
    b.mat.two_sided = false;
    b.box({-90, h, -90}, {90, h + 30, 90}, 0, 0);
    // The beacon and lamp cards are put into group "lit" and the four mid-height lights into
    // "lit4", apart from the mast body.
    Node &lit = add_node(m.root, Node::Group, "lit");
    b.into(lit);
    b.mat = unlit_colour({255, 40, 30, 255});
    octahedron(b, {0, h + 90, 0}, 45);
    b.mat = unlit_tex(b, "prlamp.rgb", true);
    card(b, {-200, h - 110, 0}, {200, h - 110, 0}, {200, h + 290, 0}, {-200, h + 290, 0});
    card(b, {0, h - 110, 200}, {0, h - 110, -200}, {0, h + 290, -200}, {0, h + 290, 200});
    Node &lit4 = add_node(m.root, Node::Group, "lit4");
    b.into(lit4);
    b.mat = unlit_colour({255, 50, 40, 255});
    for (int k = 0; k < 4; ++k) {
        double a = k * kPi / 2;
        octahedron(b, {75 * std::sin(a), 1500, 75 * std::cos(a)}, 22);
    }
    unscale_model(m, {0.5, 0.5, 0.5});
    return m;
}

Model build_pratun() {
    Model m;
    m.name = "pratun";
    Builder b(m, m.root);
    b.mat = lit_tex(b, "prtunnel.rgb");
    // 12-sided tube along +x from 34000, floor at the railway (-1000);
    // seen from inside
    const double r = 420, cy = -1000 + r * std::cos(kPi / 12), cz = 2900;
    std::vector<std::vector<uint32_t>> rings;
    for (int s = 0; s <= 6; ++s) {
        double x = 34000 + s * 1000;
        std::vector<uint32_t> ring;
        // Thirteen vertices per ring: the last repeats the first position with u = 3, so the
        // texture wraps without a jump at the seam.
        for (int k = 0; k <= 12; ++k) {
            double a = 2 * kPi * k / 12 + kPi / 12;
            // Normals point toward the axis, since the tube is seen from inside.
            Vec3 n{0, -std::cos(a), -std::sin(a)};
            ring.push_back(b.vertex({x, cy + r * std::cos(a + kPi), cz + r * std::sin(a + kPi)}, n, k / 12.0 * 3, s * 2.0));
        }
        rings.push_back(ring);
    }
    for (int s = 0; s < 6; ++s)
        for (int k = 0; k < 12; ++k) b.face({rings[s][k], rings[s + 1][k], rings[s + 1][k + 1], rings[s][k + 1]});
    // end wall
    b.mat = unlit_colour({10, 10, 12, 255});
    std::vector<Vec3> end;
    std::vector<Vec2> uv;
    for (int k = 0; k < 12; ++k) {
        double a = 2 * kPi * k / 12 + kPi / 12;
        // The z term is negated relative to the rings, which reverses the winding so the end wall
        // faces back into the tunnel.
        end.push_back({40000, cy + r * std::cos(a + kPi), cz - r * std::sin(a + kPi)});
        uv.push_back({0, 0});
    }
    b.poly(end, uv);
    return m;
}

} // namespace

std::vector<Obstacle> prairie_obstacles() {
    std::vector<Obstacle> o;
    for (const Building &bl : kBuildings) {
        double g = ground(bl.x, bl.z);
        // Each building becomes a circle of half its footprint diagonal plus 40, topped at ground
        // plus ridge height.
        o.push_back({bl.x, bl.z, std::hypot(bl.w, bl.d) / 2 + 40, g + bl.ridge});
        if (bl.kind == Kind::Church) {
            // The steeple gets its own entry, placed 110 beyond the nave end in the building's
            // yawed frame, up to ground + 1500.
            Vec3 t = rot_y({0, 0, -bl.d / 2 - 110}, bl.yaw);
            o.push_back({bl.x + t.x, bl.z + t.z, 180, g + 1500});
        }
    }
    for (const positions::Point3 &radio : positions::kRadios) o.push_back({radio.x, radio.z, 200, radio.y + 3150});
    // Towers take their base from the ground height, while radios use their given y.
    for (const positions::Point2 &tower : positions::kTowers) o.push_back({tower.x, tower.z, 420, ground(tower.x, tower.z) + 2150});
    const positions::Point2 hey = positions::kHeyFigure;
    const positions::Point3 billboard = positions::kBillboardSound, fini = positions::kFini;
    o.push_back({hey.x, hey.z, 650, ground(hey.x, hey.z) + 2400});
    o.push_back({billboard.x, billboard.z, 1250, ground(billboard.x, billboard.z) + 1850});
    o.push_back({fini.x, fini.z, 580, fini.y + 960});
    // The tunnel portal at x 34000 on the track line, with a top 910 above the railway level of
    // -1000.
    o.push_back({34000, 2900, 550, -1000 + 910});
    return o;
}

void gen_prairie(Tree &t) {
    T97Bank bank;
    for (const TextureRecord &r : prairie_textures())
        bank.records.push_back(t97_raw_record(r.name, r.image.w, r.image.h, r.components, canvas_bytes(r.image, r.components)));
    std::vector<uint8_t> out;
    FmtMessages msgs;
    // Only the first writer message is kept, and no bank file is stored when writing fails.
    if (t97_write(bank, &out, &msgs) != 0) t.errors.push_back("prairie/prairie.t97: " + (msgs.empty() ? std::string() : msgs[0].text));
    else t.put("prairie/prairie.t97", std::move(out));

    // Each model is written independently; put_flt records its own errors, so one failure does not
    // stop the rest.
    put_flt(t, "prairie/prater.flt", build_prater());
    put_flt(t, "prairie/t.flt", build_town());
    put_flt(t, "prairie/trail.flt", build_trail());
    put_flt(t, "prairie/lake.flt", build_lake());
    put_flt(t, "prairie/bldshad.flt", build_bldshad());
    put_flt(t, "prairie/blimp.flt", build_blimp());
    put_flt(t, "prairie/tower.flt", build_tower());
    put_flt(t, "prairie/tree.flt", build_tree("tree", "prtree.rgb"));
    put_flt(t, "prairie/treeshad.flt", build_treeshad());
    put_flt(t, "prairie/tree015a.flt", build_tree("tree015a", "prtr015a.rgb"));
    put_flt(t, "prairie/tree009b.flt", build_tree("tree009b", "prtr009b.rgb"));
    put_flt(t, "prairie/radio.flt", build_radio());
    put_flt(t, "prairie/pratun.flt", build_pratun());
}

} // namespace cg
