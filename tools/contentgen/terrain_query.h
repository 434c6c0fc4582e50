// Ground heights read back from a written model: the terrain-flagged faces
// (or, when no face carries the flag, every face whose normal points up),
// in engine axes, with a uniform grid of triangle lists over x-z as the
// engine's terrain surfaces keep.
#pragma once
#include "tools/contentgen/cgmath.h"

#include "formats/openflight.h"

#include <vector>

namespace cg {

class TerrainQuery {
public:
    // Adds the surface faces of a file (several files may be added).
    void add(const FltFile &file, bool upward_only = false);
    // Builds the cell lists; call after the last add().
    void build(double cell = 1000);
    // Height of the highest surface triangle over (x, z) at or below
    // `below`; false when none covers the point.
    bool height(double x, double z, double *y, double below = 1e30) const;
    size_t triangles() const { return tris_.size(); }

private:
    struct Tri {
        Vec3 a, b, c;
    };
    std::vector<Tri> tris_;
    double x0_ = 0, z0_ = 0, cell_ = 1;
    int nx_ = 0, nz_ = 0;
    std::vector<std::vector<uint32_t>> cells_;
};

// Reads an OpenFlight file from disk; false with `error` set on failure.
bool read_flt_file(const std::string &path, FltFile *out, std::string *error);

} // namespace cg
