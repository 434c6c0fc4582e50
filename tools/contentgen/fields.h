// Height functions of the worlds: the single definition of every ground the
// terrain writers tessellate, props are draped on and tracks keep clear of.
#pragma once
#include "game/worlds/world_positions.h"
#include "tools/contentgen/cgmath.h"

namespace cg {

// Prairie ground (engine y) at (x, z): the blended height recipe with its
// pads and clamps.
double prairie_height(double x, double z);
// The prairie ground before pads and clamps (used for local flattening).
double prairie_height_raw(double x, double z);
// Centre x of the prairie gorge at z, and its floor height.
double gorge_centre_x(double z);
double gorge_floor(double z);

// Canyon ground (CANTER) at (x, z).
double canyon_height(double x, double z);
// Floor height of the canyon along its centreline nearest to (x, z), the
// distance to that centreline and the arc position (0 at the mouth side).
struct CanyonProbe {
    double floor;
    double dist;
    double arc;
    Vec3 dir;   // horizontal direction of the centreline there
};
CanyonProbe canyon_probe(double x, double z);
double canyon_centreline_length();
Vec3 canyon_centreline_at(double arc);   // (x, floor, z)

// Sea floor (WATFLR) at (x, z).
double water_height(double x, double z);
constexpr double kWaterSurface = positions::kWaterSurfaceY;

// Tunnel centreline: centre x and floor y at z (inside the tube sections).
struct TunnelSection {
    double x;
    double floor;
};
TunnelSection tunnel_centre(double z);
// Floor height anywhere inside the tunnel's rooms (tube, hall, chambers);
// returns false outside.
bool tunnel_floor(double x, double z, double *floor);
// Ceiling height above the floor at (x, z) (tube arch, hall, chambers).
double tunnel_ceiling(double x, double z);

// The tunnel's fixed rooms.
struct TunnelRooms {
    static constexpr double kStartZ = -66800, kEndWallZ = -138759;
    static constexpr double kHallX0 = 42700, kHallX1 = 48700, kHallZ0 = -70500, kHallZ1 = -78000;
    static constexpr double kHallFloor = 600, kHallHeight = 3400;
    static constexpr double kHallNorthX = 43600, kHallSouthX = 45500;
    static constexpr double kExitX0 = 40000, kExitX1 = 48000, kExitZ0 = -83000, kExitZ1 = -87000;
    static constexpr double kExitFloor = 400, kExitHeight = 6000;
    static constexpr double kEndX0 = 40000, kEndX1 = 46000, kEndZ0 = -135000, kEndZ1 = -138759;
    static constexpr double kEndFloor = 600, kEndHeight = 3400;
    static constexpr double kTubeHalf = 1200, kTubeWall = 1800, kTubeTop = 3000;
};

} // namespace cg
