// Fixed world positions that the game and the data generator must agree on:
// where the game starts the craft, places buoys, masts, threats, sounds and
// the portal, and the limits it holds the craft to. The generator shapes the
// ground and the models around the same table (pads under masts, clear air
// over buoys, flat ground under launchers), so no coordinate is written twice.
// World units, y up, heading 0 moving along -z; the prairie's ground lies at
// negative y.
#pragma once

namespace positions {

struct Point2 {  // a point on the ground plane
    double x, z;
};
struct Point3 {
    double x, y, z;
};
struct Angles {  // pitch (about x), heading (about y), roll (about z), radians
    double x, y, z;
};
struct Pose {
    Point3 position;
    Angles angles;
};
struct Rect {  // x0 < x1, z0 < z1
    double x0, x1, z0, z1;
};
struct Box {
    Point3 lo, hi;
};
// A square column around a point: |x - centre.x| and |z - centre.z| below half.
struct Column {
    Point3 centre;
    double half;
};
struct Heading2 {  // a ground object at a point, turned to a heading
    Point2 at;
    double heading;
};
struct Launcher {  // a rocket launcher raised above the ground height at `at`
    Point2 at;
    double raised;
};
struct Patrol {  // a tank going back and forth between two points
    Point2 a, b;
    double speed;
};

// ------------------------------------------------------------ craft starts

inline constexpr Pose kPrairieStart = {{30400, -779, 1195}, {-0.09, 1.62, 0}};
inline constexpr Pose kCanyonStart = {{28480, 3076, 10202}, {-0.01, -0.73, 0}};
inline constexpr Pose kTunnelStart = {{41974, 1182, -67000}, {-0.21, -0.2, -0.1}};
inline constexpr Pose kWaterStart = {{-98155, 4836, -2362}, {-0.1, 0.67, -0.02}};
inline constexpr Pose kChicagoStart = {{33444, 425, 6565}, {0.1, 1.6, 0}};

// ------------------------------------------------------------ prairie

// The craft is held inside these bounds, and below kPrairieCeiling wherever
// the ground is below it.
inline constexpr Rect kPrairieBounds = {-10000, 32000, -29000, 10000};
inline constexpr double kPrairieCeiling = 200.5;
// The height range of the prairie's world box: wrecks and debris falling
// below the floor are finished there.
inline constexpr double kPrairieFloor = -3000, kPrairieTop = 200;

// The five power buoys (rotation zero); they bob by about 85 around these.
inline constexpr Point3 kBuoys[5] = {
    {2793, -1422, -20224}, {29224, -1125, -21836}, {24152, -3444, 1179}, {20434, -792, 5299}, {-9166, -1812, 685},
};

// The three radio masts, at their bases.
inline constexpr Point3 kRadios[3] = {{25665, -400, -9855}, {10166, -150, -25621}, {-6698, -364, -1965}};

// The portal that opens after the fifth buoy: ring centre, and the box the
// craft must enter to reach it.
inline constexpr Point3 kPortal = {22401, -210, 7520};
inline constexpr Box kPortalBox = {{22100, -518, 6500}, {22850, 180, 7300}};

inline constexpr Point3 kFini = {236, -1700, -21860};

// Threats.
inline constexpr Heading2 kPatriots[2] = {{{3213, -17036}, -0.22}, {{19290, -21496}, 1.57}};
inline constexpr Heading2 kParabola = {{-436, 10000}, 3.1415};
// Launchers hidden in the barn and the church, woken by the farm ambush.
inline constexpr Launcher kBarnLauncher = {{2103, -19696}, 75};
inline constexpr Launcher kChurchLauncher = {{4181, -21360}, 37};
inline constexpr Launcher kFieldLaunchers[2] = {{{29278, -12997}, 0}, {{29919, -17139}, 0}};
inline constexpr Column kFarmAmbush = {{4079, -1550, -18396}, 6000};

// Tank routes: closed loops driven on the ground (the game appends its end
// mark), with the rotation each tank starts with.
inline constexpr Point2 kTankRouteA[12] = {
    {8985, -19820}, {7059, -20959}, {5485, -22080}, {4093, -22219}, {1221, -22039}, {-703, -19686},
    {-679, -18049}, {-598, -17717}, {-153, -17062}, {382, -16680}, {2448, -16335}, {8047, -17077},
};
inline constexpr Angles kTankRouteARotation = {0.0894, 1.2927, 0.041};
inline constexpr Point2 kTankRouteB[5] = {{-10000, -122}, {-8956, -6726}, {-8363, -7380}, {-7437, -6459}, {-10000, -3075}};
inline constexpr Angles kTankRouteBRotation = {-0.0146, -0.185, -0.1306};
inline constexpr Patrol kTankPatrols[5] = {
    {{7226, -7779}, {8612, -5491}, 400},     {{13979, -23478}, {15939, -20000}, 400},
    {{25197, -28900}, {26593, -28011}, 400}, {{-4964, -12152}, {-2681, -9207}, 400},
    {{11113, -28100}, {13061, -27498}, 200},
};

// Helicopter 1 flies from its start (the first point) through the others;
// helicopters 2 and 3 hover. All start with the same rotation.
inline constexpr Point3 kHelicopter1Route[6] = {
    {-15000, 1400, 15000}, {-174, -200, 9091}, {2235, 454, 5030}, {2140, 294, -3868}, {-4121, 428, -8614}, {-10000, 1000, -2547},
};
inline constexpr Point3 kHelicopter2 = {-9236, -248, 1770};
inline constexpr Point3 kHelicopter3 = {29278, -269, -25613};
inline constexpr Angles kHelicopterRotation = {-0.1137, 4.8068, 0.0119};

// Scenery the game animates or places.
inline constexpr Point3 kMomChimney = {4490, -1337, -17940};  // the smoke puff
inline constexpr Point2 kHeyFigure = {32900, -22845};
inline constexpr Column kHeyColumn = {{32000, 0, -22845}, 1800};  // fire here to make it dance
inline constexpr Point3 kBlimpCentre = {10354, 150, -12305};      // it circles at this height
inline constexpr double kBlimpRadius = 8000;
inline constexpr Point2 kTowers[4] = {{-441, -29452}, {-2083, -13351}, {2593, 3310}, {9467, 8015}};
// The prairie tunnel model is imported this far below where it is authored.
inline constexpr double kPrairieTunnelDrop = -4000;

// Ambient and event sounds.
inline constexpr Point3 kCrowSound = {9538, -1060, -4238};
inline constexpr Point3 kRoosterSound = {4190, -1378, -18560};
inline constexpr Point3 kBarnSound = {16185, -1052, -24497};
inline constexpr Point3 kBirdSounds[2] = {{-8690, -1847, 1607}, {17506, -1213, 2081}};
inline constexpr Point3 kLakeSound = {28676, -1176, -24246};
inline constexpr Point3 kBillboardSound = {17641, -1272, -17649};  // at the billboard
inline constexpr Point3 kTrainSound = {29986, -794, 1210};

// ------------------------------------------------------------ tunnel

inline constexpr Pose kSpotlights[2] = {
    {{46972, 1336, -72961}, {-0.11, 0.76, 0.07}},
    {{45708, 1386, -75388}, {-0.29, -2.0, 0.07}},
};
// The fog turns bright towards the exit chamber's skylight at this z.
inline constexpr double kTunnelExitZ = -85000;
// The craft's z is held between these.
inline constexpr double kTunnelZMin = -138559, kTunnelZMax = -67000;

// ------------------------------------------------------------ water

inline constexpr Rect kWaterBounds = {-182462, -52000, -73000, 56000};
// Above this height the craft is over the surface.
inline constexpr double kWaterSurfaceY = 5912;
// Eight corals in a row along x = kCoralRow.x from z0 to z1, 1000 apart.
struct Row {
    double x, z0, z1;
};
inline constexpr Row kCoralRow = {-103000, -8000, -15000};
// Import position of the shark models.
inline constexpr Point3 kSharkImport = {-98155, 5200, -2362};

} // namespace positions
