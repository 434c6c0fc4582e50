// The terrain constraints that the game's fixed positions (shared with the
// game in game/worlds/world_positions.h) impose, and the tables of sequences,
// sounds and textures. Models, tracks and checks read it.
#pragma once
#include "game/worlds/world_positions.h"
#include "tools/contentgen/cgmath.h"

#include <string>
#include <vector>

namespace cg {

enum class World { Prairie, Canyon, Water, Tunnel, Chicago };

// A required ground height range at one point (checked on the written
// triangles). `lo`/`hi` are inclusive; +-1e9 means unbounded.
struct HeightRule {
    const char *what;
    double x, z;
    double lo, hi;
};
std::vector<HeightRule> height_rules(World w);

// A set of points that must be flat (max - min <= tolerance) within r.
struct FlatRule {
    const char *what;
    double x, z, r, tolerance;
};
std::vector<FlatRule> flat_rules();

// Polylines along which the ground stays within [lo, hi] with a bounded
// slope (tank routes).
struct RouteRule {
    const char *what;
    std::vector<Vec2> points;   // (x, z)
    bool closed;
    double lo, hi, max_slope;
};
std::vector<RouteRule> route_rules();

// An animated texture sequence: files stem000 .. stem(n-1) in `dir`.
struct SequenceSpec {
    const char *dir;
    const char *stem;    // three letters
    int frames;
    int width, height;
    const char *format;  // "rgb565", "argb1555", "argb4444"
};
extern const std::vector<SequenceSpec> kSequences;

// The sound table (index, file, loop, seconds).
struct SoundSpec {
    int index;
    const char *file;
    bool loop;
    double seconds;
};
extern const std::vector<SoundSpec> kSounds;

// Ground clearance a camera track keeps in each world.
double track_clearance(World w);

} // namespace cg
