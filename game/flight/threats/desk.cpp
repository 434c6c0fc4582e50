// Owns the desk keys' threats: tanks on two demonstration paths on the
// plateau ahead of the prairie's start, and a test plane that chases the
// craft.
#include "game/flight/threats/threats.h"

namespace {

// Closed loops (the last point sends the tank round again).
constexpr float kDemoPathA[8][2] = {
    {28000, 2000}, {27200, 800}, {27400, -800}, {28400, -1600}, {29600, -1200}, {29800, 400}, {29000, 1800},
    {kPathRestart, 0},
};
constexpr float kDemoPathB[14][2] = {
    {31500, -2000}, {30500, -3500}, {29000, -4500}, {27500, -5000}, {27200, -6500}, {28500, -7200}, {30000, -7000},
    {31500, -6000}, {32500, -4500}, {32500, -3000}, {32000, -1500}, {31000, -500},  {30500, -1200}, {kPathRestart, 0},
};
constexpr float kDemoTankSpeed = 1000.0f;

struct Desk {
    int nextPath = 0;
};
Desk g_desk;

} // namespace

GV_Obi *DeskTank()
{
    GV_Obi *tank = CreateTank(kTankPath, kDemoTankSpeed);
    static const float rotation[3] = {0, 0, 0};
    if (g_desk.nextPath == 0) SetTankPath(tank, kDemoPathA, 8, rotation, 0);
    else SetTankPath(tank, kDemoPathB, 14, rotation, 0);
    g_desk.nextPath ^= 1;
    return tank;
}

GV_Obi *DeskPlane()
{
    static const float position[3] = {0.0f, 200.0f, 0.0f}, rotation[3] = {0, 0, 0};
    GV_Obi *plane = CreatePlane(position, rotation);
    Waypoint chase = {};
    chase.flags = kWaypointAtCraft | kWaypointStyleCruise;
    SetPlaneWaypoints(plane, &chase, 1);
    return plane;
}
