// The prairie world: its textures, terrain, town and props.
#pragma once
#include "tools/contentgen/grid.h"
#include "tools/contentgen/raster.h"
#include "tools/contentgen/worlds.h"

#include <string>
#include <vector>

namespace cg {

struct TextureRecord {
    std::string name;   // bank record / file name
    Canvas image;
    int components;
};

std::vector<TextureRecord> prairie_textures();

// The PRATER grid (x -16000..38000, z -36000..16000, a vertex every 500 units).
const HeightGrid &prairie_grid();

// What stands on the prairie that a camera track must clear: the town's
// and farms' buildings, the masts, towers, hey figure, billboard and
// finish arch (the railway bridge is flown under, so it is not listed).
std::vector<Obstacle> prairie_obstacles();

} // namespace cg
