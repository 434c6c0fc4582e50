// The threats the worlds place: tanks, the patriot launcher, the parabola
// radar, the "STALINE" rocket launcher, planes and helicopters. Each is a
// scene instance with an object state block, a routine that moves and
// shoots, and the target registration of what is drawn. They hold their fire
// until the run is hostile and stand still while threats are frozen (the
// parabola alone keeps turning and firing).
#pragma once
#include <cstdint>

struct GV_Obi;
struct GV_SurCell;

// Tank modes (bit 0 also makes the tank idle while far or unseen).
enum TankMode { kTankRoam = 1, kTankPath = 2, kTankLowGround = 4, kTankChase = 8 };
// A path point with this x sends the tank back to the first point.
inline constexpr float kPathRestart = 1000000.0f;

// A tank in `mode` at `speed` units a second, at the origin on the ground.
GV_Obi *CreateTank(int mode, float speed);
// The tank drives the `count` (x, z) points (at most 50) from `start`,
// placed there on the ground with `rotation`.
void SetTankPath(GV_Obi *tank, const float points[][2], int count, const float rotation[3], int start);
// The tank roams the area, placed at a random point of it.
void SetTankArea(GV_Obi *tank, float xMin, float zMin, float xMax, float zMax);

GV_Obi *CreatePatriot(float x, float z, float heading);
GV_Obi *CreateParabola(float x, float z, float heading);
// A rocket launcher `height` above the ground at (x, z).
GV_Obi *CreateStaline(float x, float z, float height);

// Waypoint flags of planes and helicopters.
enum WaypointFlag : uint32_t {
    kWaypointStop = 0x1,          // come to a stop at the point (helicopters)
    kWaypointStyleCruise = 0x4,   // flight style: fly through the point
    kWaypointStyleHover = 0x8,    // flight style: slow, level approach
    kWaypointStyles = 0xC,
    kWaypointLook = 0x10,         // record a look point at activation
    kWaypointLookAtCraft = 0x20,  // ... the craft's position, else the point
    kWaypointInBox = 0x40,        // the point is drawn once at random in the box
    kWaypointAtCraft = 0x80,      // the point follows the craft
    kWaypointNearCraft = 0x100,   // the craft's position plus a random offset
    kWaypointAdvance = 0x400,     // when reached, go on to the next (past the last: gone)
    kWaypointStay = 0x800,        // left once `value` seconds have passed
    kWaypointJump = 0x80000000u,  // arriving here goes on at waypoint int(`value`)
};

// A waypoint (72 bytes, as the worlds write their routes).
struct Waypoint {
    uint32_t flags;
    float value;                  // the stay in seconds, or the jump index
    float activated;              // `now` when it became the current one
    float lastOffset;             // `now` of the last random offset
    float offsetPeriod;           // seconds between random offsets
    float spare;
    float point[3];
    float look[3];                // look point, or the rotation of a creation record
    float box[6];                 // x min, y min, z min, x max, y max, z max
};
static_assert(sizeof(Waypoint) == 72);
inline constexpr int kMaxWaypoints = 32;

GV_Obi *CreatePlane(const float position[3], const float rotation[3]);
void SetPlaneWaypoints(GV_Obi *plane, const Waypoint *waypoints, int count);
// A y of 1000000 puts the helicopter on the ground.
GV_Obi *CreateHelicopter(const float position[3], const float rotation[3]);
void SetHelicopterWaypoints(GV_Obi *heli, const Waypoint *waypoints, int count);

// A ground vehicle laid on the current world's ground: the mean height of
// three points around it (front corners and behind) plus its box height,
// and the mean pitch and roll of the ground there for its heading.
struct GroundFollow {
    float box[3];                 // size of the vehicle's box: x, y, z
    GV_SurCell *hint;             // the last ground cell found
};
void FollowGround(GroundFollow *g, float position[3], float rotation[3], float sinHeading, float cosHeading);

// Desk keys: a tank starts on one of two demonstration paths in turn (Q); a
// test plane with one waypoint (M).
GV_Obi *DeskTank();
GV_Obi *DeskPlane();
