// The prairie world: its textures, terrain, town and props.
#pragma once
#include "tools/contentgen/grid.h"
#include "tools/contentgen/raster.h"

#include <string>
#include <vector>

namespace cg {

struct TextureRecord {
    std::string name;   // bank record / file name
    Canvas image;
    int components;
};

std::vector<TextureRecord> prairie_textures();

// The PRATER grid (x -16000..38000, z -36000..16000, step 500).
const HeightGrid &prairie_grid();

} // namespace cg
