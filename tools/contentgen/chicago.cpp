// chicago/: a night city on a street grid, its river and lakefront; the
// buildings with dark facades and a layer of lit windows.
#include "tools/contentgen/gen.h"
#include "tools/contentgen/modelutil.h"
#include "tools/contentgen/noise.h"
#include "tools/contentgen/texlib.h"
#include "tools/contentgen/worlds.h"

#include <algorithm>
#include <cmath>

namespace cg {

namespace {

// The city spans 52000 units in x and 64000 in z, cut into 2000-unit blocks. That gives 26 block
// columns (i) by 32 rows (j); the park loop in build_chi repeats these counts as literals.
constexpr double kX0 = -16000, kX1 = 36000, kZ0 = -28000, kZ1 = 36000, kBlock = 2000;
// The river is a band from z 11700 to 12300, and its water sits 60 units below the ground sheet at
// y 0.
constexpr double kRiverZ = 12000, kRiverHalf = 300, kWaterY = -60;
// Building heights and ground brightness both fall off with distance from this downtown point.
constexpr double kDownX = 12000, kDownZ = 4000;
// One facade repeat holds 4 window columns and 8 floors, so each window cell is 250 units wide and
// 350 units tall.
const double kFacadeU = 1000, kFacadeV = 2800;   // world units per facade texture repeat

// Matches block indices exactly against six fixed blocks. Block (13,10), for example, has its
// centre at x 11000, z -7000.
bool is_park(int i, int j) {
    static const int parks[6][2] = {{13, 10}, {14, 10}, {20, 24}, {5, 15}, {23, 4}, {9, 27}};
    for (auto &p : parks)
        if (p[0] == i && p[1] == j) return true;
    return false;
}

} // namespace

// Built on the first call, then kept and returned by reference. chicago_roof, build_chbld and
// build_chbldlit all read this same list, so the roof heights and both models agree building for
// building.
const std::vector<CityBuilding> &city_buildings() {
    static const std::vector<CityBuilding> list = [] {
        struct Cand { int i, j; double d; };
        std::vector<Cand> cands;
        int ni = int((kX1 - kX0) / kBlock), nj = int((kZ1 - kZ0) / kBlock);
        for (int j = 0; j < nj; ++j)
            for (int i = 0; i < ni; ++i) {
                double cx = kX0 + (i + 0.5) * kBlock, cz = kZ0 + (j + 0.5) * kBlock;
                // Column 23 (centre 31000) is kept. Columns 24 and 25 (centres 33000 and 35000)
                // are skipped.
                if (cx > 31000 || is_park(i, j)) continue;   // lakefront promenade and parks stay open
                // Ranking key: distance to downtown plus 900 times a lattice value for the block.
                // This lets the ranking wobble away from a pure distance order.
                cands.push_back({i, j, dist2d(cx, cz, kDownX, kDownZ) + 900 * lattice(i, j, 4242)});
            }
        // Sorts nearest first. Equal keys fall back to the lower column index.
        std::sort(cands.begin(), cands.end(), [](const Cand &a, const Cand &b) { return a.d < b.d || (a.d == b.d && a.i < b.i); });
        // Keeps the 300 best-ranked blocks, or every candidate if there are fewer.
        cands.resize(std::min<size_t>(300, cands.size()));
        std::vector<CityBuilding> out;
        for (const Cand &c : cands) {
            // Each generator is seeded only from its block, so a building's draws don't depend on
            // its place in the sorted list. Block (13,5), for example, mixes 13005 into the hash.
            Rng r(name_hash("chicago block") ^ uint64_t(c.i * 1000 + c.j));
            CityBuilding b;
            // The maximum half-footprint is 675, plus an offset of 80, plus the lit layer's 3
            // units, which is 758. This stays inside the 800-unit half of the 1600-unit block
            // surface left between the streets.
            b.x = kX0 + (c.i + 0.5) * kBlock + r.range(-80, 80);
            b.z = kZ0 + (c.j + 0.5) * kBlock + r.range(-80, 80);
            b.w = r.range(900, 1350);
            b.d = r.range(900, 1350);
            double d = dist2d(b.x, b.z, kDownX, kDownZ);
            // A Gaussian falloff: 1 at downtown and e^-1 (about 0.37) at 9000 units away.
            double fall = std::exp(-std::pow(d / 9000, 2));
            // At downtown the height lands between 9475 and 16000. At 9000 units it is at most
            // about 6830. Far from downtown it approaches the 1500 floor.
            b.h = std::clamp(1500 + 14500 * fall * r.range(0.55, 1.0), 1500.0, 16000.0);
            // Heights above 9000 get three tiers, above 4500 get two, and anything lower gets one.
            b.tiers = b.h > 9000 ? 3 : b.h > 4500 ? 2 : 1;
            // Indexes the four wall textures in build_chbld. The next line indexes the three lit
            // layers in build_chbldlit.
            b.wall = r.below(4);
            b.lit = r.below(3);
            b.spire = false;
            b.beacon = false;
            out.push_back(b);
        }
        // spires on the 10 tallest, beacons on the 30 tallest
        std::vector<size_t> order(out.size());
        for (size_t k = 0; k < order.size(); ++k) order[k] = k;
        // Orders indices tallest first, breaking ties by index so the result is repeatable.
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return out[a].h > out[b].h || (out[a].h == out[b].h && a < b); });
        // The 30 tallest get beacons and the 10 tallest of those also get spires. With fewer
        // buildings, all of them qualify.
        for (size_t k = 0; k < order.size() && k < 30; ++k) {
            out[order[k]].beacon = true;
            if (k < 10) out[order[k]].spire = true;
        }
        return out;
    }();
    return list;
}

// Tier k of a building: footprint shrinks and height splits 55/30/15 %.
static void tier_box(const CityBuilding &b, int k, double *hw, double *hd, double *y0, double *y1) {
    // Row tiers-1 gives each tier's share of the height. Three tiers split 55/30/15, two split
    // 70/30, and one tier takes the whole height.
    static const double split[3][3] = {{1.0, 0, 0}, {0.7, 0.3, 0}, {0.55, 0.3, 0.15}};
    // Each tier's footprint shrinks by 18%: scale 1 for tier 0, 0.82 for tier 1, 0.64 for tier 2.
    double s = 1 - 0.18 * k;
    *hw = b.w / 2 * s;
    *hd = b.d / 2 * s;
    double a = 0;
    // a is the summed share of the tiers below tier k. For h 12000 with three tiers, tier 1 gets a
    // 0.55, y0 6600 and y1 10200.
    for (int q = 0; q < k; ++q) a += split[b.tiers - 1][q];
    *y0 = b.h * a;
    *y1 = b.h * (a + split[b.tiers - 1][k]);
}

// Returns the highest roof over (x, z) among all buildings, or 0 where no building stands.
double chicago_roof(double x, double z) {
    double top = 0;
    for (const CityBuilding &b : city_buildings()) {
        // A quick reject against the base footprint with a one-unit margin. Tiers never exceed the
        // base, so no hit is lost.
        if (std::fabs(x - b.x) > b.w / 2 + 1 || std::fabs(z - b.z) > b.d / 2 + 1) continue;
        for (int k = 0; k < b.tiers; ++k) {
            double hw, hd, y0, y1;
            tier_box(b, k, &hw, &hd, &y0, &y1);
            // The 1500-unit spire is counted over the whole top-tier footprint, not just over the
            // thin cylinder.
            if (std::fabs(x - b.x) <= hw && std::fabs(z - b.z) <= hd) top = std::max(top, y1 + (b.spire && k == b.tiers - 1 ? 1500 : 0));
        }
    }
    return top;
}

namespace {

// ---------------------------------------------------------------- textures

Canvas street() {
    // One 256-pixel tile covers one 2000-unit block, since the ground's uv advances by 1 per
    // kBlock.
    Canvas c(256, 256);
    // block surface in the middle, half a street along every edge (tileable)
    noise_fill(c, col(0.16, 0.16, 0.18), 0.2, 8, seed_of("cgstreet"));
    // 26 pixels is about 203 world units, so each block edge carries half a street and
    // neighbouring tiles form a full street.
    const double half = 26;   // 200 of 2000 world units
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Pixels inside the street border are blended 60% toward a lighter grey to form the
            // block surface.
            bool road = x < half || x >= 256 - half || y < half || y >= 256 - half;
            if (!road) c.at(x, y) = shade(mix(c.at(x, y), col(0.3, 0.3, 0.32), 0.6), 1.0);
        }
    // kerbs and dashed centre lines (at the texture's edges)
    c.rect(half - 2, half - 2, 256 - half + 2, half, col(0.45, 0.45, 0.45));
    // Together with the lines before and after, draws four 2-pixel kerb strips along the inner
    // edge of the street band.
    c.rect(half - 2, 256 - half, 256 - half + 2, 256 - half + 2, col(0.45, 0.45, 0.45));
    c.rect(half - 2, half - 2, half, 256 - half + 2, col(0.45, 0.45, 0.45));
    c.rect(256 - half, half - 2, 256 - half + 2, 256 - half + 2, col(0.45, 0.45, 0.45));
    // Dashes 16 pixels long every 32 pixels. Each is 1.5 pixels thick at both opposite edges, so
    // two adjacent tiles join into one 3-pixel centre line.
    for (int k = 0; k < 256; k += 32) {
        c.rect(k + 4, 0, k + 20, 1.5, col(0.8, 0.7, 0.3));
        c.rect(0, k + 4, 1.5, k + 20, col(0.8, 0.7, 0.3));
        c.rect(k + 4, 254.5, k + 20, 256, col(0.8, 0.7, 0.3));
        c.rect(254.5, k + 4, 256, k + 20, col(0.8, 0.7, 0.3));
    }
    // sodium lamp pools along the kerbs
    Canvas pools(256, 256, col(1, 0.6, 0.2, 0));
    // Four pools per side, at 32, 96, 160 and 224, centred on the kerb lines.
    for (int k = 0; k < 4; ++k) {
        double p = 32 + k * 64;
        for (Vec2 q : {Vec2{p, half}, Vec2{p, 256 - half}, Vec2{half, p}, Vec2{256 - half, p}})
            pools.ellipse(q.x, q.y, 22, 22, col(1, 0.6, 0.2, 0.45), true);
    }
    // The pools layer starts as the same orange at zero alpha, so blurring fades only the alpha,
    // not the hue.
    pools.blur(6, true);
    c.draw(pools, 0, 0);
    return c;
}

Canvas park() {
    // Crossed paths with a central ring, plus 40 dark tree dots from a fixed seed. The pattern is
    // identical on every run.
    Canvas c(128, 128);
    noise_fill(c, col(0.08, 0.16, 0.08), 0.3, 4, seed_of("cgpark"));
    c.line({0, 64}, {128, 64}, 4, col(0.3, 0.28, 0.22), true);
    c.line({64, 0}, {64, 128}, 4, col(0.3, 0.28, 0.22), true);
    c.ellipse(64, 64, 14, 14, col(0.3, 0.28, 0.22));
    Rng r("cgpark trees");
    for (int k = 0; k < 40; ++k) c.ellipse(r.range(0, 128), r.range(0, 128), 5, 5, col(0.04, 0.1, 0.05), true);
    return c;
}

Canvas night_water() {
    Canvas c(128, 128);
    noise_fill(c, col(0.03, 0.05, 0.12), 0.3, 4, seed_of("cgwater"));
    Rng r("cgwater glints");
    // 60 short horizontal streaks of random warm colour and transparency stand in for reflected
    // light.
    for (int k = 0; k < 60; ++k) {
        double x = r.range(0, 128), y = r.range(0, 128);
        c.line({x, y}, {x + r.range(4, 12), y}, 1.2, col(1, 0.75, 0.35, r.range(0.2, 0.6)), true);
    }
    return c;
}

// Facades: 4 window columns by 8 floors per texture (1000 x 2800 world).
Canvas facade(int kind) {
    const char *names[4] = {"cgwall1", "cgwall2", "cgwall3", "cgwall4"};
    Canvas c(128, 256);
    // Kind 0 is a blue-grey curtain wall, kind 1 stone, kind 2 brick-red and kind 3 near-black.
    Colour base = kind == 0 ? col(0.12, 0.15, 0.2) : kind == 1 ? col(0.3, 0.29, 0.27) : kind == 2 ? col(0.3, 0.17, 0.13) : col(0.12, 0.12, 0.13);
    noise_fill(c, base, 0.12, 4, seed_of(names[kind]));
    Colour glass = kind == 0 ? col(0.06, 0.09, 0.14) : col(0.04, 0.05, 0.07);
    for (int fy = 0; fy < 8; ++fy)
        for (int fx = 0; fx < 4; ++fx) {
            // Kind 0 glass nearly fills each 32-pixel cell. Other kinds get a 20 by 18 pixel pane
            // with solid wall around it.
            double x0 = fx * 32 + (kind == 0 ? 1 : 6), x1 = fx * 32 + (kind == 0 ? 31 : 26);
            double y0 = fy * 32 + (kind == 0 ? 1 : 7), y1 = fy * 32 + (kind == 0 ? 29 : 25);
            c.rect(x0, y0, x1, y1, glass);
        }
    if (kind == 3)
        for (int fx = 0; fx <= 4; ++fx) c.rect(fx * 32 - 1, 0, fx * 32 + 1, 256, col(0.2, 0.2, 0.22));
    return c;
}

Canvas lit_windows(int kind) {
    const char *names[3] = {"cglit1", "cglit2", "cglit3"};
    // The canvas starts fully transparent. Only lit panes become visible in the blended layer.
    Canvas c(128, 256, col(1, 0.8, 0.5, 0));
    Rng r(names[kind]);
    // Each pane lights on its own: with probability 0.18 for kind 2 and 0.45 for the others.
    double share = kind == 2 ? 0.18 : 0.45;
    for (int fy = 0; fy < 8; ++fy)
        for (int fx = 0; fx < 4; ++fx) {
            if (r.uniform() > share) continue;
            Colour lc = kind == 1 ? col(0.7, 0.85, 1.0) : col(1.0, r.range(0.7, 0.85), r.range(0.4, 0.55));
            // Uses the same pane rectangle as facade kinds 1 to 3, so lit panes sit over their
            // glass.
            double x0 = fx * 32 + 6, x1 = fx * 32 + 26, y0 = fy * 32 + 7, y1 = fy * 32 + 25;
            c.rect(x0, y0, x1, y1, col(lc.r, lc.g, lc.b, r.range(0.75, 1.0)));
        }
    return c;
}

Canvas roof() {
    Canvas c(128, 128);
    noise_fill(c, col(0.2, 0.2, 0.21), 0.2, 4, seed_of("cgroof"));
    c.rect(2, 2, 126, 6, col(0.3, 0.3, 0.3));
    for (int k = 0; k < 4; ++k) c.rect(16 + k * 26, 90, 36 + k * 26, 104, col(0.1, 0.2, 0.08));
    c.rect(40, 30, 80, 60, col(0.28, 0.28, 0.3));
    return c;
}

Canvas beacon_glow() {
    Canvas c(32, 32);
    radial_glow(c, 0.1, 1.0, 2.0);
    // Keeps the glow's alpha and replaces its colour with red.
    for (Colour &p : c.px) p = col(1, 0.15, 0.1, p.a);
    return c;
}

// ---------------------------------------------------------------- models

RGBA night_ground(const Vec3 &p) {
    double d = dist2d(p.x, p.z, kDownX, kDownZ);
    // Multiplies the colour by 1.0 at downtown, about 0.72 at 16000 units, and toward 0.55 farther
    // out.
    double k = 0.55 + 0.45 * std::exp(-std::pow(d / 16000, 2));
    return rgb(0.75 * k, 0.72 * k, 0.8 * k);
}

Model build_chi() {
    Model m;
    m.name = "chi";
    Builder b(m, m.root);
    Node &ground = add_node(m.root, Node::Object, "__ground");
    b.into(ground);
    // A 16-column grid (3250 units per column) across the full x range, with rows between z0 and
    // z1.
    auto ground_quads = [&](double z0, double z1, int rows) {
        const int cols = 16;
        std::vector<std::vector<uint32_t>> v(size_t(rows + 1));
        for (int r = 0; r <= rows; ++r)
            for (int k = 0; k <= cols; ++k) {
                Vec3 p{lerp(kX0, kX1, double(k) / cols), 0, lerp(z0, z1, double(r) / rows)};
                // u and v count blocks from the grid corner, so the texture's street edges fall on
                // the block boundaries used by city_buildings.
                v[size_t(r)].push_back(b.vertex(p, {0, 1, 0}, (p.x - kX0) / kBlock, -(p.z - kZ0) / kBlock, night_ground(p)));
            }
        b.mat = Material{};
        b.mat.texture = m.texture("cgstreet.rgb");
        b.mat.light = kVertexUnlit;
        b.mat.terrain = true;
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < cols; ++k) b.face({v[size_t(r)][size_t(k)], v[size_t(r + 1)][size_t(k)], v[size_t(r + 1)][size_t(k + 1)], v[size_t(r)][size_t(k + 1)]});
    };
    // Two slabs leave a gap from z 11700 to 12300 where the river lies.
    ground_quads(kZ0, kRiverZ - kRiverHalf, 8);
    ground_quads(kRiverZ + kRiverHalf, kZ1, 8);
    // parks
    Node &parks = add_node(m.root, Node::Object, "__parks");
    b.into(parks);
    b.mat = Material{};
    b.mat.texture = m.texture("cgpark.rgb");
    b.mat.light = kVertexUnlit;
    b.mat.terrain = true;
    // Covers the same 26 by 32 block indices as city_buildings.
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 26; ++i) {
            if (!is_park(i, j)) continue;
            // The quad is inset 200 from each block edge, matching the street texture's 1600-unit
            // surface. It sits 2 units above the ground sheet it overlaps.
            double x0 = kX0 + i * kBlock + 200, x1 = x0 + 1600, z0 = kZ0 + j * kBlock + 200, z1 = z0 + 1600;
            RGBA c = night_ground({x0, 0, z0});
            std::vector<uint32_t> idx = {b.vertex({x0, 2, z0}, {0, 1, 0}, 0, 0, c), b.vertex({x0, 2, z1}, {0, 1, 0}, 0, 1, c),
                                         b.vertex({x1, 2, z1}, {0, 1, 0}, 1, 1, c), b.vertex({x1, 2, z0}, {0, 1, 0}, 1, 0, c)};
            b.face(idx);
        }
    // river, lake and the embankments
    Node &water = add_node(m.root, Node::Object, "__water");
    b.into(water);
    b.mat = Material{};
    b.mat.texture = m.texture("cgwater.rgb");
    b.mat.light = kVertexUnlit;
    RGBA wc{200, 200, 220, 255};
    // A level quad whose uv comes from world position divided by the tile size.
    auto flat = [&](double x0, double x1, double z0, double z1, double y, double tile) {
        std::vector<uint32_t> idx = {b.vertex({x0, y, z0}, {0, 1, 0}, x0 / tile, -z0 / tile, wc), b.vertex({x0, y, z1}, {0, 1, 0}, x0 / tile, -z1 / tile, wc),
                                     b.vertex({x1, y, z1}, {0, 1, 0}, x1 / tile, -z1 / tile, wc), b.vertex({x1, y, z0}, {0, 1, 0}, x1 / tile, -z0 / tile, wc)};
        b.face(idx);
    };
    // Eight strips of 6500 cover the full 52000-unit width.
    for (int k = 0; k < 8; ++k) flat(kX0 + k * 6500, kX0 + (k + 1) * 6500, kRiverZ - kRiverHalf, kRiverZ + kRiverHalf, kWaterY, 1500);
    // The lake lies east of kX1 and is 24000 wide. Six 12000-unit strips cover z from -36000 to
    // kZ1.
    for (int k = 0; k < 6; ++k) flat(kX1, kX1 + 24000, kZ0 - 8000 + k * 12000, kZ0 - 8000 + (k + 1) * 12000, kWaterY, 3000);
    b.mat = lit_colour({70, 68, 72, 255});
    b.mat.light = kVertexUnlit;
    auto wall = [&](Vec3 a, Vec3 c) {
        RGBA k{90, 85, 95, 255};
        std::vector<uint32_t> idx = {b.vertex({a.x, kWaterY, a.z}, {0, 0, 1}, 0, 0, k), b.vertex({c.x, kWaterY, c.z}, {0, 0, 1}, 1, 0, k),
                                     b.vertex({c.x, 0, c.z}, {0, 0, 1}, 1, 1, k), b.vertex({a.x, 0, a.z}, {0, 0, 1}, 0, 1, k)};
        b.face(idx);
    };
    // embankments face the water (the face's normal is (c - a) x up)
    wall({kX0, 0, kRiverZ - kRiverHalf}, {kX1, 0, kRiverZ - kRiverHalf});
    wall({kX1, 0, kRiverZ + kRiverHalf}, {kX0, 0, kRiverZ + kRiverHalf});
    wall({kX1, 0, kRiverZ - kRiverHalf}, {kX1, 0, kZ0});
    wall({kX1, 0, kZ1}, {kX1, 0, kRiverZ + kRiverHalf});
    // bridges over the river at x 8000 and 20000
    Node &bridges = add_node(m.root, Node::Object, "__bridges");
    b.into(bridges);
    b.mat = lit_colour({110, 105, 100, 255});
    b.mat.light = kVertexUnlit;
    for (double x : {8000.0, 20000.0}) {
        // Each deck is 400 units wide and spans the river plus 50 units onto each bank, from y -40
        // to 4.
        b.box({x - 200, -40, kRiverZ - kRiverHalf - 50}, {x + 200, 4, kRiverZ + kRiverHalf + 50}, 0, 1u << 2);
        b.mat = unlit_colour({255, 170, 80, 255});
        // Two orange unlit lamp posts, 12 units square, stand 190 units either side of the deck
        // centre.
        for (double side : {-1.0, 1.0}) b.box({x + side * 190 - 6, 4, kRiverZ - 100}, {x + side * 190 + 6, 200, kRiverZ - 88}, 0, 1u << 2);
        // Restores the deck material, because the next iteration's deck box uses b.mat.
        b.mat = lit_colour({110, 105, 100, 255});
        b.mat.light = kVertexUnlit;
    }
    return m;
}

// Vertex colour of a facade point: darker toward the ground.
RGBA facade_shade(double y, double h) {
    // The factor is 0.45 at the ground and 1 at the top, so y = h/2 gives 0.725. The floor of 1 on
    // h guards the division.
    double k = 0.45 + 0.55 * std::clamp(y / std::max(h, 1.0), 0.0, 1.0);
    return rgb(0.85 * k, 0.85 * k, 0.95 * k);
}

// offset pushes the walls outward, which the lit layer uses to sit 3 units in front of the opaque
// facade.
void building_box(Builder &b, double cx, double cz, double hw, double hd, double y0, double y1, double htot,
                  const std::string &wall_tex, bool lit_layer, double offset) {
    double x0 = cx - hw - offset, x1 = cx + hw + offset, z0 = cz - hd - offset, z1 = cz + hd + offset;
    Model &m = b.model();
    b.mat = Material{};
    b.mat.texture = m.texture(wall_tex);
    // The lit layer is blended and face-unlit. The opaque walls take their colour from vertex
    // shading.
    b.mat.light = lit_layer ? kFaceUnlit : kVertexUnlit;
    b.mat.blend = lit_layer;
    // four walls, counter-clockwise from outside; u runs along the wall
    struct W { Vec3 a, c; Vec3 n; };
    const W walls[4] = {{{x0, 0, z1}, {x1, 0, z1}, {0, 0, 1}}, {{x1, 0, z1}, {x1, 0, z0}, {1, 0, 0}},
                        {{x1, 0, z0}, {x0, 0, z0}, {0, 0, -1}}, {{x0, 0, z0}, {x0, 0, z1}, {-1, 0, 0}}};
    for (const W &w : walls) {
        double len = length(w.c - w.a);
        // u starts from a.x + a.z and v from absolute height. This keeps floor lines level across
        // tiers: a 1200-unit wall spans 1.2 repeats, or 4.8 window columns.
        double u0 = (w.a.x + w.a.z) / kFacadeU, u1 = u0 + len / kFacadeU;
        // Shading uses the building's total height, so all tiers share one gradient. The lit layer
        // stays white so its texture colour is untouched.
        auto col = [&](double y) { return lit_layer ? RGBA{255, 255, 255, 255} : facade_shade(y, htot); };
        std::vector<uint32_t> idx = {b.vertex({w.a.x, y0, w.a.z}, w.n, u0, y0 / kFacadeV, col(y0)),
                                     b.vertex({w.c.x, y0, w.c.z}, w.n, u1, y0 / kFacadeV, col(y0)),
                                     b.vertex({w.c.x, y1, w.c.z}, w.n, u1, y1 / kFacadeV, col(y1)),
                                     b.vertex({w.a.x, y1, w.a.z}, w.n, u0, y1 / kFacadeV, col(y1))};
        b.face(idx);
    }
    // Only the opaque pass gets a roof, shaded with the top tier's brightness.
    if (!lit_layer) {
        b.mat.texture = m.texture("cgroof.rgb");
        RGBA rc = facade_shade(y1, htot);
        std::vector<uint32_t> idx = {b.vertex({x0, y1, z0}, {0, 1, 0}, 0, 0, rc), b.vertex({x0, y1, z1}, {0, 1, 0}, 0, 1, rc),
                                     b.vertex({x1, y1, z1}, {0, 1, 0}, 1, 1, rc), b.vertex({x1, y1, z0}, {0, 1, 0}, 1, 0, rc)};
        b.face(idx);
    }
}

Model build_chbld() {
    Model m;
    m.name = "chbld";
    Node &n = add_node(m.root, Node::Object, "__blocks");
    Builder b(m, n);
    const char *walls[4] = {"cgwall1.rgb", "cgwall2.rgb", "cgwall3.rgb", "cgwall4.rgb"};
    for (const CityBuilding &bl : city_buildings()) {
        for (int k = 0; k < bl.tiers; ++k) {
            double hw, hd, y0, y1;
            tier_box(bl, k, &hw, &hd, &y0, &y1);
            building_box(b, bl.x, bl.z, hw, hd, y0, y1, bl.h, walls[bl.wall], false, 0);
        }
        if (bl.spire) {
            b.mat = Material{};
            b.mat.light = kVertexUnlit;
            b.mat.colour = {150, 150, 160, 255};
            // Places the spire on the building top. The frame is reset afterwards so later boxes
            // use world coordinates.
            b.frame = Frame::at({bl.x, bl.h, bl.z});
            b.cylinder(90, 6, 0, 1500, 4, false, false);
            b.frame = Frame{};
        }
    }
    return m;
}

Model build_chbldlit() {
    Model m;
    m.name = "chbldlit";
    Node &n = add_node(m.root, Node::Object, "__lit");
    Builder b(m, n);
    const char *lits[3] = {"cglit1.rgb", "cglit2.rgb", "cglit3.rgb"};
    for (const CityBuilding &bl : city_buildings()) {
        double hw, hd, y0, y1;
        // Only tier 0 carries a lit layer, so upper setback tiers show only the dark facade.
        tier_box(bl, 0, &hw, &hd, &y0, &y1);
        building_box(b, bl.x, bl.z, hw, hd, y0, y1, bl.h, lits[bl.lit], true, 3);
    }
    Node &beacons = add_node(m.root, Node::Object, "__beacons");
    b.into(beacons);
    for (const CityBuilding &bl : city_buildings()) {
        if (!bl.beacon) continue;
        // The beacon sits on the spire tip when there is one, matching chicago_roof's extra 1500.
        double top = bl.h + (bl.spire ? 1500 : 0);
        b.mat = unlit_tex(b, "cgbeacon.rgb", true);
        // Two crossed 500-by-500 cards centred on the building axis, starting 200 below the top.
        card(b, {bl.x - 250, top - 200, bl.z}, {bl.x + 250, top - 200, bl.z}, {bl.x + 250, top + 300, bl.z}, {bl.x - 250, top + 300, bl.z});
        card(b, {bl.x, top - 200, bl.z + 250}, {bl.x, top - 200, bl.z - 250}, {bl.x, top + 300, bl.z - 250}, {bl.x, top + 300, bl.z + 250});
    }
    return m;
}

} // namespace

void gen_chicago(Tree &t) {
    // Textures are written into chicago/ under the same names the models reference, alongside the
    // three models.
    put_sgi(t, "chicago/cgstreet.rgb", street(), 3);
    put_sgi(t, "chicago/cgpark.rgb", park(), 3);
    put_sgi(t, "chicago/cgwater.rgb", night_water(), 3);
    for (int k = 0; k < 4; ++k) put_sgi(t, "chicago/cgwall" + std::to_string(k + 1) + ".rgb", facade(k), 3);
    for (int k = 0; k < 3; ++k) put_sgi(t, "chicago/cglit" + std::to_string(k + 1) + ".rgb", lit_windows(k), 4);
    put_sgi(t, "chicago/cgroof.rgb", roof(), 3);
    put_sgi(t, "chicago/cgbeacon.rgb", beacon_glow(), 2);
    put_flt(t, "chicago/chi.flt", build_chi());
    put_flt(t, "chicago/chbld.flt", build_chbld());
    put_flt(t, "chicago/chbldlit.flt", build_chbldlit());
}

} // namespace cg
