// Camera tracks: control points per slot, a centripetal Catmull-Rom spline
// resampled at constant spacing, angles from the tangent, and a clearance
// pass that lifts the path off the ground.
#pragma once
#include "tools/contentgen/cgmath.h"
#include "tools/contentgen/layout.h"

#include <functional>
#include <vector>

namespace cg {

struct TrackSample {
    Vec3 p;
    Vec3 rot;   // pitch, heading, roll
};

struct TrackPlan {
    int slot;
    World world;
    std::vector<Vec3> points;       // played positions
    std::vector<double> speeds;     // per point, units per frame (or one value for all)
    bool closed;
    double y_offset;                // added to every written y (slot 0: -70)
};

std::vector<TrackPlan> track_plans();
// Samples of a plan, clear of the ground of its world.
std::vector<TrackSample> track_samples(const TrackPlan &plan);
// Lowest allowed and highest allowed played height at (x, z) in a world
// (ground + clearance; the tunnel's ceiling); false where nothing applies.
bool track_limits(World w, double x, double z, double *lo, double *hi);

} // namespace cg
