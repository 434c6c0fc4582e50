/*
 * Builds, for each world, the list of ground-height rules that terrain must meet, plus the
 * flatness rules, the tank-route rules and the fixed sequence and sound tables. height_rules
 * starts from hand-placed rules made with the at/below/level helpers around the shared positions.
 * For the larger worlds it then appends points sampled on rings and grids (lake, railway, portal
 * box, blimp circle, playing field, reef, sea floor). Each rule is one (x, z) point with an
 * inclusive [lo, hi] range, and kInf marks an open side. Nothing here looks at terrain; the
 * vectors are returned by value for callers to test.
 */
#include "tools/contentgen/layout.h"

namespace cg {

namespace {

// Marks an open side of a HeightRule range, following the header's +-1e9 convention; below() puts
// -kInf as lo so only the ceiling counts.
constexpr double kInf = 1e9;
using namespace positions;

// A rule at a fixed point: the ground within [lo, hi].
HeightRule at(const char *what, Point3 p, double lo, double hi) { return {what, p.x, p.z, lo, hi}; }
// The ground at least `clearance` below a point that hangs in the air.
HeightRule below(const char *what, Point3 p, double clearance) { return {what, p.x, p.z, -kInf, p.y - clearance}; }
// The ground within `tolerance` of a level.
HeightRule level(const char *what, Point2 p, double y, double tolerance) { return {what, p.x, p.z, y - tolerance, y + tolerance}; }

} // namespace

// Each world's case assigns r a braced list, which replaces the vector, and only then appends
// sampled points. Every World enumerator has a case.
std::vector<HeightRule> height_rules(World w) {
    std::vector<HeightRule> r;
    switch (w) {
    case World::Prairie: {
        // level() takes a Point2, so the start's 3D position is reduced to (x, z); with y -1000
        // and tolerance 10 the rule becomes [-1010, -990].
        const Point2 start = {kPrairieStart.position.x, kPrairieStart.position.z};
        r = {
            level("start", start, -1000, 10),
            below("buoy 1", kBuoys[0], 300),
            at("buoy 2 (lake bed)", kBuoys[1], -kInf, -1560),
            below("buoy 3 (gorge floor)", kBuoys[2], 300),
            below("buoy 4", kBuoys[3], 300),
            below("buoy 5", kBuoys[4], 300),
            at("portal", kPortal, -kInf, -750),
            level("radio 1", {kRadios[0].x, kRadios[0].z}, kRadios[0].y, 5),
            level("radio 2", {kRadios[1].x, kRadios[1].z}, kRadios[1].y, 5),
            level("radio 3", {kRadios[2].x, kRadios[2].z}, kRadios[2].y, 5),
            level("FINI", {kFini.x, kFini.z}, kFini.y, 5),
            level("barn br1", kBarnLauncher.at, -1750, 5),
            level("church chu", kChurchLauncher.at, -1750, 5),
            {"mom", 4400, -18000, -1755, -1745},
            {"mom chimney (ground)", kMomChimney.x, kMomChimney.z, -1755, -1745},
            at("ambush column", kFarmAmbush.centre, -1780, -1720),
            {"rooster", kRoosterSound.x, kRoosterSound.z, -1755, -1745},
            {"farm 2", kBarnSound.x, kBarnSound.z, -1155, -1145},
            {"billboard", kBillboardSound.x, kBillboardSound.z, -1355, -1345},
            level("hey figure", kHeyFigure, -1300, 5),
            {"town", 11500, 3200, -1005, -995},
            {"tunnel portal", 34000, 2900, -1010, -990},
            {"hill above the railway tunnel", 34500, 2900, -215, kInf},
            below("helicopter 1 waypoint", kHelicopter1Route[1], 300),
            below("helicopter 1 start", kHelicopter1Route[0], 350),
            at("helicopter 2", kHelicopter2, -kInf, -600),
            at("helicopter 3", kHelicopter3, -kInf, -600),
            below("sound crow", kCrowSound, 0),
            below("sound birds 1", kBirdSounds[0], 0),
            below("sound birds 2", kBirdSounds[1], 0),
            below("sound lake", kLakeSound, 0),
            below("sound barn", kBarnSound, 0),
            below("sound rooster", kRoosterSound, 0),
            below("sound billboard", kBillboardSound, 0),
            below("sound train", kTrainSound, 0),
        };
        // buildings of the town model stand on their pads
        const HeightRule pads[] = {
            {"house ho1", 10600, 3900, -1005, -995},    {"house ho2", 11500, 4100, -1005, -995},
            {"house ho3", 12400, 3850, -1005, -995},    {"station", 11000, 3250, -1005, -995},
            {"water tower", 12300, 2200, -1005, -995},  {"station sign", 10300, 3250, -1005, -995},
            {"silo sk1", 2550, -19150, -1755, -1745},   {"barn br2", 16000, -24700, -1155, -1145},
            {"shed br3", 15300, -24000, -1155, -1145},  {"house mo2", 16900, -23900, -1155, -1145},
            {"silo sk2", 16800, -25200, -1155, -1145},
        };
        // The pads carry explicit ranges 10 units wide around their floor height, e.g. -1005..-995
        // for the town buildings and -1155..-1145 for the second farm.
        r.insert(r.end(), std::begin(pads), std::end(pads));
        // the lake: bed inside, rim outside
        for (int a = 0; a < 12; ++a) {
            // Twelve angles in 30 degree steps around the lake centre (28800, -23400). Bed points
            // at radii 0, 1000 and 2000 must lie in [-1700, -1560], and rim points at 3200 and
            // 3450 must lie higher, in [-1460, -1290], so the lake is a basin.
            double t = a * kPi / 6;
            // HeightRule keeps `what` as a raw pointer, so it must point at text that outlives the
            // rules; string literals do.
            static const char *bed = "lake bed", *rim = "lake rim";
            for (double rr : {0.0, 1000.0, 2000.0})
                r.push_back({bed, 28800 + rr * std::cos(t), -23400 + rr * std::sin(t), -1700, -1560});
            for (double rr : {3200.0, 3450.0})
                r.push_back({rim, 28800 + rr * std::cos(t), -23400 + rr * std::sin(t), -1460, -1290});
        }
        // the railway bed, both sides of the gorge
        for (double x = 9000; x <= 34000; x += 250) {
            // Leaves out 22300 < x < 25300, the gorge span. With 250 steps, x 22250 is kept, 22500
            // through 25250 are skipped, and 25500 is kept again.
            if (x > 22300 && x < 25300) continue;
            // Three parallel lines at z 2700, 2900 and 3100 pin a strip 400 units wide to the rail
            // level.
            for (double z : {2700.0, 2900.0, 3100.0}) r.push_back({"railway", x, z, -1010, -990});
        }
        // the portal's box is clear of the ground
        for (double x = kPortalBox.lo.x; x <= kPortalBox.hi.x; x += 150)
            for (double z = kPortalBox.lo.z; z <= kPortalBox.hi.z; z += 200) r.push_back({"portal box", x, z, -kInf, -680});
        // the hey column is open and flyable
        for (double x = 30200; x <= 33800; x += 600)
            for (double z = -24645; z <= -21045; z += 600) r.push_back({"hey column", x, z, -1720, -1250});
        // the blimp's circle keeps its hull clear
        for (int a = 0; a < 48; ++a) {
            // 48 angles in 7.5 degree steps, each sampled 600 inside, on, and 600 outside
            // kBlimpRadius, with the ground at most -900 on all three rings.
            double t = a * kPi / 24;
            for (double rr : {kBlimpRadius - 600, kBlimpRadius, kBlimpRadius + 600})
                r.push_back({"blimp circle", kBlimpCentre.x + rr * std::cos(t), kBlimpCentre.z + rr * std::sin(t), -kInf, -900});
        }
        // the whole playing field
        for (double x = kPrairieBounds.x0; x <= kPrairieBounds.x1; x += 1000)
            for (double z = kPrairieBounds.z0; z <= kPrairieBounds.z1; z += 1000) r.push_back({"in bounds", x, z, -3850, -150});
        break;
    }
    // Canyon rules are all fixed points: helipads held to +-1 around 0, checkpoints and arches
    // stepping up from 850..950 at C1 to 2950..3050 at the head pool, and plateaus at 4800..5800.
    case World::Canyon:
        r = {
            {"helipad", 0, 0, -1, 1},          {"helipad east", 4000, 0, -1, 1},
            {"helipad north", 0, -4000, -1, 1}, {"helipad west", -4000, 0, -1, 1},
            {"canyon mouth", 4000, 1500, -1, 150},
            {"C1", 14000, 6500, 850, 950},      {"C2", 22000, 10000, 1550, 1650},
            at("start", kCanyonStart.position, 1950, 2050), {"C3", 34000, 4500, 2150, 2250},
            {"arch 1", 38000, -500, 2300, 2400}, {"C4", 42000, -5000, 2450, 2550},
            {"arch 2", 46000, -9800, 2650, 2750}, {"C5", 48000, -12000, 2750, 2850},
            {"head pool", 52000, -16000, 2950, 3050},
            {"plateau", 30000, 20000, 4800, 5800}, {"plateau", 45000, 10000, 4800, 5800},
            {"plateau", 40000, -20000, 4800, 5800}, {"plateau", 20000, -10000, 4800, 5800},
        };
        break;
    case World::Water:
        r = {
            at("start", kWaterStart.position, 3550, 3650), {"shark", -99700, -4300, -kInf, 3800},
            {"trench", -125000, 30000, 600, 1000}, {"trench", -160000, 28000, 600, 1000},
            {"trench", -90000, 32000, 600, 1000},
            {"island A", -70000, 30000, 7250, 7550}, {"island B", -150000, -45000, 6650, 6950},
        };
        // Walks z downward in 1000 steps, so kCoralRow.z0 must not be below z1 or the loop adds no
        // rules.
        for (double z = kCoralRow.z0; z >= kCoralRow.z1; z -= 1000) r.push_back({"coral row", kCoralRow.x, z, 3200, 3400});
        // Sixteen angles in 22.5 degree steps at radii 4000, 8000 and 11500 around (-100000,
        // -6000), each held to [3300, 3900].
        for (int a = 0; a < 16; ++a) {
            double t = a * kPi / 8;
            for (double rr : {4000.0, 8000.0, 11500.0})
                r.push_back({"reef", -100000 + rr * std::cos(t), -6000 + rr * std::sin(t), 3300, 3900});
        }
        // Sea-floor grid every 8000 units across the world bounds. Points near the islands or the
        // trench are skipped because their own ranges (7250..7550, 6650..6950, 600..1000) lie
        // outside the general [1600, 5412].
        for (double x = kWaterBounds.x0; x <= kWaterBounds.x1; x += 8000)
            for (double z = kWaterBounds.z0; z <= kWaterBounds.z1; z += 8000) {
                // Measured against island centres (-70000, 30000) with radius 7500 and (-150000,
                // -45000) with radius 5500, the same centres the island rules use.
                bool island = dist2d(x, z, -70000, 30000) < 7500 || dist2d(x, z, -150000, -45000) < 5500;
                bool trench = dist_rect(x, z, -170000, -80000, 25000, 35000) < 5500;
                if (!island && !trench) r.push_back({"sea floor", x, z, 1600, 5412});
            }
        break;
    // Tunnel floors are held to +-5 at the hall, spotlight posts, chambers and four samples along
    // the tube.
    case World::Tunnel:
        r = {
            at("start", kTunnelStart.position, 695, 705),  {"hall", 45000, -74000, 595, 605},
            at("spotlight 1 post", kSpotlights[0].position, 595, 605), at("spotlight 2 post", kSpotlights[1].position, 595, 605),
            {"exit chamber", 44000, -85000, 395, 405}, {"end chamber", 43000, -137000, 595, 605},
            {"tube", 44500, -95000, 495, 505},   {"tube", 47000, -105000, 695, 705},
            {"tube", 48000, -115000, 795, 805},  {"tube", 45500, -125000, 695, 705},
        };
        break;
    case World::Chicago:
        r = {at("start", kChicagoStart.position, -5, 5), {"downtown", 12000, 4000, -5, 5}};
        break;
    }
    return r;
}

// Each entry asks the ground within radius r (400 or 300) of a launcher site to vary by no more
// than 30 units.
std::vector<FlatRule> flat_rules() {
    return {
        {"patriot 1", kPatriots[0].at.x, kPatriots[0].at.z, 400, 30},
        {"patriot 2", kPatriots[1].at.x, kPatriots[1].at.z, 400, 30},
        {"staline 1", kFieldLaunchers[0].at.x, kFieldLaunchers[0].at.z, 300, 30},
        {"staline 2", kFieldLaunchers[1].at.x, kFieldLaunchers[1].at.z, 300, 30},
        {"parabola", kParabola.at.x, kParabola.at.z, 400, 30},
    };
}

namespace {
// The array size N is deduced, so a fixed route array is passed whole. Each Point2's z goes into
// the Vec2's second component, keeping the header's (x, z) convention.
template <size_t N>
std::vector<Vec2> route_points(const Point2 (&route)[N]) {
    std::vector<Vec2> points;
    for (const Point2 &p : route) points.push_back({p.x, p.z});
    return points;
}
} // namespace

// Both routes are closed loops. Route A holds the ground in [-1763, -1700] with slope at most
// 0.16, and route B in [-2285, -2095] with slope up to 0.64.
std::vector<RouteRule> route_rules() {
    return {
        {"tank route A", route_points(kTankRouteA), true, -1763, -1700, 0.16},
        {"tank route B", route_points(kTankRouteB), true, -2285, -2095, 0.64},
    };
}

// Each entry expands to files stem000 .. stem(n-1). For example, "FIB" with 85 frames means
// FIB000..FIB084 in prairie, at 64 by 128 in argb1555.
const std::vector<SequenceSpec> kSequences = {
    {"prairie", "FIB", 85, 64, 128, "argb1555"},  {"prairie", "LAK", 19, 128, 128, "rgb565"},
    {"prairie", "BIL", 60, 128, 64, "rgb565"},    {"prairie", "INT", 445, 128, 64, "rgb565"},
    {"prairie", "MMX", 476, 128, 64, "rgb565"},   {"prairie", "IGN", 120, 128, 64, "rgb565"},
    {"junk", "SLO", 8, 128, 32, "argb4444"},      {"canyon", "FAL", 8, 64, 256, "rgb565"},
    {"junk", "fsm", 23, 128, 128, "argb4444"},    {"junk", "DIG", 10, 128, 128, "argb4444"},
};

// The index is stored in each entry because the numbering skips 22. From the 22nd entry (index 23)
// on, position in the vector and index differ.
const std::vector<SoundSpec> kSounds = {
    {0, "record.wav", true, 2.0},     {1, "helico00.wav", true, 1.6},  {2, "barn00.wav", true, 8.0},
    {3, "train00.wav", true, 4.0},    {4, "exp09.wav", false, 2.5},    {5, "missil05.wav", false, 1.5},
    {6, "mgun02.wav", false, 0.18},   {7, "plane11.wav", true, 3.0},   {8, "intel0.wav", true, 29.568},
    {9, "mmx.wav", true, 34.0},       {10, "buoy.wav", false, 1.2},    {11, "bird03.wav", true, 6.0},
    {12, "water04.wav", true, 5.0},   {13, "corbac.wav", false, 1.0},  {14, "rooster.wav", false, 1.8},
    {15, "target00.wav", false, 0.25}, {16, "thunder.wav", false, 3.0}, {17, "exp01.wav", false, 0.7},
    {18, "crash00.wav", false, 0.6},  {19, "exp20.wav", false, 1.0},   {20, "elec00.wav", false, 2.0},
    {21, "mission.wav", false, 3.5},  {23, "cntdown.wav", false, 2.0},
};

// Canyon camera tracks keep 300 units above ground; every other world keeps 200.
double track_clearance(World w) {
    switch (w) {
    case World::Canyon: return 300;
    default: return 200;
    }
}

} // namespace cg
