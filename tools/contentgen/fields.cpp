/*
 * Computes the ground heights of four worlds as pure functions of (x, z), with all control data
 * held in constant tables. The prairie layers noise fields that are blended towards regional
 * targets, then applies pads and clamps. The canyon measures the distance to a polyline centreline
 * and raises terraced walls away from it. The sea floor is noise with local plateaus, a trench and
 * two islands, and the tunnel follows a centreline interpolated in z plus three fixed rooms. No
 * call changes shared state, so the functions can be called in any order.
 */
#include "tools/contentgen/fields.h"

#include "tools/contentgen/noise.h"
#include "game/worlds/world_positions.h"

#include <array>
#include <cmath>
#include <vector>

namespace cg {

// ---------------------------------------------------------------- prairie

namespace {

// Control point of a curve in z: v is the value at z. Both interpolators below need the points
// sorted by ascending z.
struct ZX {
    double z, v;
};

// Piecewise Catmull-Rom over points sorted by z (parameter: fraction of z
// within the segment); values are clamped beyond the ends.
template <size_t N>
double spline_in_z(const std::array<ZX, N> &p, double z) {
    // Outside the table the end values hold, so a z before the first point or after the last point
    // returns that point's value.
    if (z <= p[0].z) return p[0].v;
    if (z >= p[N - 1].z) return p[N - 1].v;
    size_t i = 0;
    while (i + 1 < N && z > p[i + 1].z) ++i;
    // The search leaves p[i].z < z <= p[i+1].z, so t lies in (0, 1].
    double t = (z - p[i].z) / (p[i + 1].z - p[i].z);
    // At the first segment there is no earlier point, so one is mirrored across p[i]. For kGorgeX
    // at i = 0, v0 = 25100 - (24900 - 25100) = 25300, which keeps the end slope equal to the
    // segment's slope.
    double v0 = i > 0 ? p[i - 1].v : p[i].v - (p[i + 1].v - p[i].v);
    // The same mirroring past p[i+1] is used on the last segment.
    double v3 = i + 2 < N ? p[i + 2].v : p[i + 1].v + (p[i + 1].v - p[i].v);
    return catmull(v0, p[i].v, p[i + 1].v, v3, t);
}

// Uses the same segment search as spline_in_z but joins neighbours with straight lines, so the
// result never overshoots between points. The gorge floor uses it.
template <size_t N>
double linear_in_z(const std::array<ZX, N> &p, double z) {
    if (z <= p[0].z) return p[0].v;
    if (z >= p[N - 1].z) return p[N - 1].v;
    size_t i = 0;
    while (i + 1 < N && z > p[i + 1].z) ++i;
    double t = (z - p[i].z) / (p[i + 1].z - p[i].z);
    return lerp(p[i].v, p[i + 1].v, t);
}

// Centre x of the gorge at each z, sorted by z as spline_in_z requires. At z = 1179, for example,
// the centre is exactly 24152.
const std::array<ZX, 8> kGorgeX = {{{-9000, 25100}, {-6000, 24900}, {-3000, 24600}, {1179, 24152},
                                    {2600, 23900}, {4500, 23300}, {7520, 22600}, {10500, 22300}}};
// Gorge floor height at each z, interpolated linearly, so the deepest value is -3800 at z = 1179.
const std::array<ZX, 8> kGorgeFloor = {{{-9000, -1600}, {-6000, -2400}, {-2000, -3300}, {1179, -3800},
                                        {2600, -3700}, {4500, -3400}, {7520, -2600}, {10500, -2000}}};

// Seeds of the prairie's noise layers.
enum : uint32_t { kSeedBase = 11, kSeedWest, kSeedBasin, kSeedFarm, kSeedEast, kSeedNorth, kSeedGorge };

double blend(double h, double target, double w) { return h + (target - h) * w; }

// Ground override around (x, z). r0 and r1 are the inner and outer radii handed to bump for the
// blend weight.
struct Pad {
    double x, z;
    // NAN makes prairie_height flatten towards the raw height at the pad's centre.
    double target;   // NAN: flatten to the ground at the centre
    double r0, r1;
};

using namespace positions;

Pad pad(Point2 p, double target, double r0, double r1) { return {p.x, p.z, target, r0, r1}; }
Pad pad(Point3 p, double target, double r0, double r1) { return {p.x, p.z, target, r0, r1}; }
// Takes the point's own y as the target, so the ground meets the object's height.
Pad pad_at_height(Point3 p, double r0, double r1) { return {p.x, p.z, p.y, r0, r1}; }

// prairie_height applies these in order, so where two pads overlap the later one blends over the
// earlier result.
const Pad kPads[] = {
    // exact pads (the grid cell around the point is flat)
    pad_at_height(kRadios[0], 800, 1300),
    pad_at_height(kRadios[1], 800, 1300),
    pad_at_height(kRadios[2], 800, 1300),
    pad_at_height(kFini, 800, 1500),
    {4400, -18000, -1750, 800, 1400},    // mom
    pad(kBarnLauncher.at, -1750, 800, 1400),
    pad(kChurchLauncher.at, -1750, 800, 1400),
    {2550, -19150, -1750, 800, 1400},    // silo 1
    pad(kBarnSound, -1150, 1200, 2000),  // farm 2
    pad(kBillboardSound, -1350, 800, 1500),
    pad(kHeyFigure, -1300, 800, 1100),
    {11500, 3200, -1000, 2200, 3000},    // town
    pad(kPrairieStart.position, -1000, 800, 1500),
    // upper bounds only
    pad(kPatriots[0].at, -1750, 500, 1000),
    pad(kBuoys[0], -1750, 500, 1000),
    pad(kBuoys[3], -1250, 500, 1000),
    pad(kBuoys[4], -2300, 500, 1000),
    pad(kBirdSounds[1], -1300, 250, 400),
    {5400, -17300, -1750, 300, 700},     // farm road sign
    // local flattening
    pad(kPatriots[1].at, NAN, 400, 800),
    pad(kFieldLaunchers[0].at, NAN, 300, 700),
    pad(kFieldLaunchers[1].at, NAN, 300, 700),
    pad(kParabola.at, NAN, 400, 800),
    pad(kTowers[0], NAN, 300, 600),
    pad(kTowers[1], NAN, 300, 600),
    pad(kTowers[2], NAN, 300, 600),
    pad(kTowers[3], NAN, 300, 600),
};

// Lake centre, shared by the bowl in prairie_height_raw and the final cap in prairie_height.
constexpr double kLakeX = 28800, kLakeZ = -23400;

} // namespace

double gorge_centre_x(double z) { return spline_in_z(kGorgeX, z); }
double gorge_floor(double z) { return linear_in_z(kGorgeFloor, z); }

// Each layer blends h towards its own target with a smoothstep or bump weight, in order, so a
// later layer overrides earlier ones where its weight reaches 1. The lake then overwrites h
// outright, and the ridges are added rather than blended.
double prairie_height_raw(double x, double z) {
    double h = -1500 + 250 * fbm(x / 6000, z / 6000, kSeedBase);
    // west lowland
    h = blend(h, -2250 + 35 * fbm(x / 3000, z / 3000, kSeedWest), smoothstep(-3000, -6000, x));
    // central basin (the blimp circles over it)
    h = blend(h, -1550 + 80 * fbm(x / 4000, z / 4000, kSeedBasin), bump(dist2d(x, z, kBlimpCentre.x, kBlimpCentre.z), 9000, 12000));
    // farm 1 plateau (the tanks of route A drive on it)
    h = blend(h, -1735 + 15 * fbm(x / 3000, z / 3000, kSeedFarm),
              bump(dist_rect(x, z, -1400, 9500, -22900, -15900), 0, 1500));
    // east plateau
    h = blend(h, -1000 + 30 * fbm(x / 3000, z / 3000, kSeedEast), bump(dist_rect(x, z, 26000, 33000, -8000, 6000), 0, 1500));
    // north and town
    h = blend(h, -1100 + 40 * fbm(x / 3000, z / 3000, kSeedNorth), bump(dist_rect(x, z, 8000, 22000, 1500, 9000), 0, 2000));
    // farm 2
    h = blend(h, -1150, bump(dist2d(x, z, kBarnSound.x, kBarnSound.z), 1500, 3000));
    // lake: a bowl inside r 2300, a shore rising to the rim beyond
    double rl = dist2d(x, z, kLakeX, kLakeZ);
    // Inside 2400 the bowl replaces every earlier layer. q is clamped to 1, so between 2300 and
    // 2400 the height is flat at -1560. At rl = 1150, q = 0.5 and h = -1560 - 140 * 0.75 = -1665,
    // and at the centre h = -1700.
    if (rl < 2400) {
        double q = std::min(rl / 2300, 1.0);
        h = -1560 - 140 * (1 - q * q);
    } else {
        // The shore target climbs from -1460 at 2300 to -1350 at 3500 and is blended in by
        // bump(rl, 3500, 4300).
        h = blend(h, -1460 + 110 * smoothstep(2300, 3500, rl), bump(rl, 3500, 4300));
    }
    // hills of the radio masts
    const double hill_radius[3] = {4000, 4500, 3150};
    // Each mast hill pulls towards that mast's own y, which matches the pad_at_height entries in
    // kPads.
    for (int k = 0; k < 3; ++k)
        h = blend(h, kRadios[k].y, bump(dist2d(x, z, kRadios[k].x, kRadios[k].z), 800, hill_radius[k]));
    // outer ridges framing the arena; the east one carries the railway tunnel
    h += 900 * smoothstep(-10500, -14500, x);
    h += 900 * smoothstep(10500, 14500, z);
    h += 900 * smoothstep(-29500, -33500, z);
    // s is 1 only for z between -6000 and 12000. There the east ridge is 900 + 1600 = 2500 high
    // instead of 900.
    double s = smoothstep(-10000, -6000, z) * smoothstep(16000, 12000, z);
    h += (900 + 1600 * s) * smoothstep(32500, 36500, x);
    // the gorge
    double xc = gorge_centre_x(z);
    // wz confines the gorge to z between -9000 and 10500, fading in over the outer 3000 in the
    // south and 1000 in the north.
    double wz = smoothstep(-9000, -6000, z) * smoothstep(10500, 9500, z);
    double dx = std::fabs(x - xc);
    // The weight is full within 350 of the centre and falls to zero at 1300, which gives the gorge
    // its sloping sides.
    h = blend(h, gorge_floor(z) + 20 * fbm(x / 1500, z / 1500, kSeedGorge), wz * smoothstep(1300, 350, dx));
    // railway bed at -1000 from the town to the tunnel, open over the gorge
    double wr = smoothstep(950, 600, std::fabs(z - 2900)) * smoothstep(8800, 9000, x) * smoothstep(34200, 34000, x) *
                smoothstep(1100, 1300, std::fabs(x - gorge_centre_x(2900)));
    // The last factor of wr removes the bed within 1100 of the gorge centre at z = 2900, leaving
    // the gorge open under the railway.
    h = blend(h, -1000, wr);
    return h;
}

// Applies the pads, then the clamps in a fixed order: the in-bounds cap, the global floor, and
// finally the lake cap.
double prairie_height(double x, double z) {
    double h = prairie_height_raw(x, z);
    for (const Pad &p : kPads) {
        double w = bump(dist2d(x, z, p.x, p.z), p.r0, p.r1);
        // Pads whose weight is zero at this point are skipped, so a NAN target's extra raw-height
        // lookup is only paid near that pad.
        if (w <= 0) continue;
        // The centre height comes from the raw field, not from the padded one, so flattening pads
        // never depend on the pads listed before them.
        double target = std::isnan(p.target) ? prairie_height_raw(p.x, p.z) : p.target;
        h = blend(h, target, w);
    }
    const Rect &bounds = kPrairieBounds;
    bool in_bounds = x >= bounds.x0 && x <= bounds.x1 && z >= bounds.z0 && z <= bounds.z1;
    if (in_bounds) h = std::min(h, -150.0);
    // This floor applies everywhere, inside or outside the bounds, and comes after the pads, so no
    // pad can dig below -3850.
    h = std::max(h, -3850.0);
    // Applied last, so the lake stays at or below -1560 even where a pad or the floor clamp raised
    // it.
    if (dist2d(x, z, kLakeX, kLakeZ) < 2400) h = std::min(h, -1560.0);
    return h;
}

// ---------------------------------------------------------------- canyon

namespace {

struct CanyonPoint {
    double x, z, floor;
};

const CanyonPoint kCanyonLine[] = {
    {-2000, -1000, 0},  {4000, 1500, 100},   {14000, 6500, 900},  {22000, 10000, 1600},
    {kCanyonStart.position.x, kCanyonStart.position.z, 2000}, {34000, 4500, 2200}, {38000, -500, 2350}, {42000, -5000, 2500},
    {46000, -9800, 2700}, {48000, -12000, 2800}, {52000, -16000, 3000},
};
constexpr int kCanyonN = int(sizeof kCanyonLine / sizeof kCanyonLine[0]);

enum : uint32_t { kSeedCanWidth = 31, kSeedCanRim, kSeedCanPlat };

} // namespace

// Adds the segment lengths in the same way that canyon_probe accumulates arc, so the two agree.
double canyon_centreline_length() {
    double len = 0;
    for (int i = 0; i + 1 < kCanyonN; ++i)
        len += dist2d(kCanyonLine[i].x, kCanyonLine[i].z, kCanyonLine[i + 1].x, kCanyonLine[i + 1].z);
    return len;
}

// Walks the segments, adding up their length until the one holding arc. The first segment is 6500
// long, so arc = 3250 gives t = 0.5 and (1000, 50, 250). The last segment also takes any arc past
// the end, and clamping t then returns the final point. A negative arc returns the first point.
Vec3 canyon_centreline_at(double arc) {
    double acc = 0;
    for (int i = 0; i + 1 < kCanyonN; ++i) {
        const CanyonPoint &a = kCanyonLine[i], &b = kCanyonLine[i + 1];
        double l = dist2d(a.x, a.z, b.x, b.z);
        if (arc <= acc + l || i + 2 == kCanyonN) {
            double t = clamp01((arc - acc) / l);
            return {lerp(a.x, b.x, t), lerp(a.floor, b.floor, t), lerp(a.z, b.z, t)};
        }
        acc += l;
    }
    // Reached only when the table has fewer than two points.
    return {kCanyonLine[0].x, kCanyonLine[0].floor, kCanyonLine[0].z};
}

// Projects (x, z) onto each segment and keeps the nearest one. The strict comparison lets an
// earlier segment win ties, for example at a shared vertex.
CanyonProbe canyon_probe(double x, double z) {
    // The huge starting distance guarantees that the first segment replaces this default.
    CanyonProbe best{0, 1e30, 0, {1, 0, 0}};
    double acc = 0;
    for (int i = 0; i + 1 < kCanyonN; ++i) {
        const CanyonPoint &a = kCanyonLine[i], &b = kCanyonLine[i + 1];
        double ex = b.x - a.x, ez = b.z - a.z;
        double l2 = ex * ex + ez * ez, l = std::sqrt(l2);
        // Clamping t keeps the foot of the projection on the segment, so beyond an end the
        // distance is measured to the endpoint.
        double t = clamp01(((x - a.x) * ex + (z - a.z) * ez) / l2);
        double px = a.x + ex * t, pz = a.z + ez * t;
        double d = dist2d(x, z, px, pz);
        if (d < best.dist) best = {lerp(a.floor, b.floor, t), d, acc + l * t, {ex / l, 0, ez / l}};
        acc += l;
    }
    return best;
}

double canyon_height(double x, double z) {
    CanyonProbe p = canyon_probe(x, z);
    double hw = 1500 + 300 * fbm(x / 5000, z / 5000, kSeedCanWidth);
    double rim = 3200 + 400 * fbm(x / 4000, z / 4000, kSeedCanRim);
    double r0 = dist2d(x, z, 0, 0);
    // the plateau is lowered around the origin and in a corridor to the
    // west edge, so that the canyon opens onto the salt flat
    double r_open = x < 0 ? std::fabs(z) : r0;
    // The plateau is zero within 6000 of the opening and reaches full height beyond 16000.
    double plateau = (5300 + 300 * fbm(x / 7000, z / 7000, kSeedCanPlat)) * smoothstep(6000, 16000, r_open);
    double h;
    if (p.dist <= hw) {
        h = p.floor;
    } else if (p.dist >= rim) {
        h = plateau;
    } else {
        // three soft terraces from the floor up to the plateau
        double u = (p.dist - hw) / (rim - hw) * 3;
        double k = std::floor(u);
        double f = u - k;
        double g = (k + smoothstep(0.2, 0.8, f)) / 3;
        h = lerp(p.floor, plateau, g);
        if (plateau < p.floor) h = std::max(h, plateau);
    }
    // the helipad and the salt flat around the origin
    h = lerp(h, 0.0, bump(r0, 5000, 8000));
    // border ramps to the salt flat level
    double edge = std::min({x + 20000, 80000 - x, z + 40000, 40000 - z});
    h *= smoothstep(0, 4000, edge);
    return h;
}

// ---------------------------------------------------------------- water

namespace {
enum : uint32_t { kSeedSea = 51, kSeedReef, kSeedTrench, kSeedIsle };
}

double water_height(double x, double z) {
    // A broad 30000-scale swell plus 6000-scale detail. Offsetting the seed by 7 gives the second
    // layer its own noise.
    double h = 3300 + 1500 * fbm(x / 30000, z / 30000, kSeedSea) + 250 * fbm(x / 6000, z / 6000, kSeedSea + 7);
    // reef plateau around the start
    h = lerp(h, 3600 + 220 * fbm(x / 3000, z / 3000, kSeedReef), bump(dist2d(x, z, -100000, -6000), 12000, 16000));
    // the coral row's terrace
    h = lerp(h, 3340 + 40 * fbm(x / 2000, z / 2000, kSeedReef + 3), bump(dist_rect(x, z, -103000, -103000, -15000, -8000), 1200, 2500));
    // start pad
    h = lerp(h, 3600, bump(dist2d(x, z, kWaterStart.position.x, kWaterStart.position.z), 1600, 3000));
    // trench
    h = lerp(h, 800 + 150 * fbm(x / 8000, z / 8000, kSeedTrench), bump(dist_rect(x, z, -170000, -80000, 25000, 35000), 0, 5000));
    // islands
    double ra = dist2d(x, z, -70000, 30000);
    // max makes the island only raise the sea floor. Its noise is zero inside 1400 and grows
    // outward, so the summit stays flat near 7400.
    if (ra < 7000) h = std::max(h, lerp(h, 7400.0, smoothstep(7000, 1400, ra)) + 120 * fbm(x / 2000, z / 2000, kSeedIsle) * smoothstep(1400, 4000, ra));
    double rb = dist2d(x, z, -150000, -45000);
    if (rb < 5000) h = std::max(h, lerp(h, 6800.0, smoothstep(5000, 1400, rb)) + 100 * fbm(x / 2000, z / 2000, kSeedIsle + 1) * smoothstep(1400, 3000, rb));
    // elsewhere at least 500 under the surface
    if (ra > 7000 && rb > 5000) h = std::min(h, 5400.0);
    return h;
}

// ---------------------------------------------------------------- tunnel

namespace {

// z comes first because the line is a function of z and is searched in z.
struct TunnelPoint {
    double z, x, floor;
};

// Centreline of the tube sections, north to south (z falling).
const TunnelPoint kTunnelLine[] = {
    {-66800, 41900, 700}, {kTunnelStart.position.z, kTunnelStart.position.x, 700}, {-70000, 43500, 650}, {-70500, 43900, 600},
    {-78000, 45500, 600}, {-80000, 45000, 550}, {-83000, 44000, 400}, {-87000, 44000, 400},
    {-95000, 44500, 500}, {-105000, 47000, 700}, {-115000, 48000, 800}, {-125000, 45500, 700},
    {-135000, 43000, 600}, {-138759, 43000, 600},
};
constexpr int kTunnelN = int(sizeof kTunnelLine / sizeof kTunnelLine[0]);

} // namespace

// Needs the table sorted by falling z. Outside the table the end values hold. Unlike spline_in_z,
// the phantom neighbours at the ends repeat the endpoint through pick instead of being mirrored.
TunnelSection tunnel_centre(double z) {
    if (z >= kTunnelLine[0].z) return {kTunnelLine[0].x, kTunnelLine[0].floor};
    if (z <= kTunnelLine[kTunnelN - 1].z) return {kTunnelLine[kTunnelN - 1].x, kTunnelLine[kTunnelN - 1].floor};
    int i = 0;
    while (i + 1 < kTunnelN && z < kTunnelLine[i + 1].z) ++i;
    const TunnelPoint &a = kTunnelLine[i], &b = kTunnelLine[i + 1];
    double t = (z - a.z) / (b.z - a.z);
    auto pick = [&](int k) -> const TunnelPoint & { return kTunnelLine[std::clamp(k, 0, kTunnelN - 1)]; };
    // Catmull-Rom in x (smooth bends), linear floor (no dips between points).
    const TunnelPoint &p0 = pick(i - 1), &p3 = pick(i + 2);
    double x = catmull(p0.x, a.x, b.x, p3.x, t);
    return {x, lerp(a.floor, b.floor, t)};
}

bool tunnel_floor(double x, double z, double *floor) {
    using R = TunnelRooms;
    // The three rooms are checked before the tube, so within a room's z range that room alone
    // decides. A point outside the room's x span returns false even if the tube centre lies there.
    if (z <= R::kHallZ0 && z >= R::kHallZ1) {
        if (x < R::kHallX0 || x > R::kHallX1) return false;
        *floor = R::kHallFloor;
        // *floor is written only on a true result.
        return true;
    }
    if (z <= R::kExitZ0 && z >= R::kExitZ1) {
        if (x < R::kExitX0 || x > R::kExitX1) return false;
        *floor = R::kExitFloor;
        return true;
    }
    if (z <= R::kEndZ0 && z >= R::kEndZ1) {
        if (x < R::kEndX0 || x > R::kEndX1) return false;
        *floor = R::kEndFloor;
        return true;
    }
    // Beyond the tube's north start or its south end wall there is no floor.
    if (z > R::kStartZ || z < R::kEndWallZ) return false;
    TunnelSection s = tunnel_centre(z);
    if (std::fabs(x - s.x) > R::kTubeHalf) return false;
    *floor = s.floor;
    return true;
}

// Each room returns its fixed height with no x test. The tube is a semicircular arch on walls: at
// the centre it is 1800 + 1200 = 3000, equal to kTubeTop, and at d = 720 it is 1800 + 960 = 2760.
double tunnel_ceiling(double x, double z) {
    using R = TunnelRooms;
    if (z <= R::kHallZ0 && z >= R::kHallZ1) return R::kHallHeight;
    if (z <= R::kExitZ0 && z >= R::kExitZ1) return R::kExitHeight;
    if (z <= R::kEndZ0 && z >= R::kEndZ1) return R::kEndHeight;
    TunnelSection s = tunnel_centre(z);
    double d = std::fabs(x - s.x);
    if (d >= R::kTubeHalf) return R::kTubeWall;
    return R::kTubeWall + std::sqrt(R::kTubeHalf * R::kTubeHalf - d * d);
}

} // namespace cg
