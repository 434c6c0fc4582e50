// Shared facts of the canyon, water and chicago worlds (grids of their
// terrains, the city's buildings) used by models, tracks and checks.
#pragma once
#include "tools/contentgen/grid.h"

#include <vector>

namespace cg {

// CANTER: x -20000..80000, z -40000..40000, a vertex every 800 units.
const HeightGrid &canyon_grid();
// WATFLR: x -198400..-36800, z -89600..72000, a vertex every 1600 units.
const HeightGrid &water_grid();

// Something standing on the ground that a camera track must clear: a
// vertical cylinder from the ground up to `top`.
struct Obstacle {
    double x, z, r;
    double top;
};
// Rocks of the canyon (hoodoos, buttes, distant mesas), and of the sea
// floor (spires, boulders, the wreck); the prairie's are in prairie.h.
struct Rock {
    double x, z, base, r, h;
    int kind;          // 0 hoodoo, 1 butte or mesa
    double phase;
};
const std::vector<Rock> &canyon_rocks();
std::vector<Obstacle> canyon_obstacles();
std::vector<Obstacle> water_obstacles();

// One city building: a base box with up to two setback boxes and an
// optional spire, on a block of the street grid.
struct CityBuilding {
    double x, z;             // centre
    double w, d;             // base footprint
    double h;                // total height of the boxes
    int tiers;               // 1..3
    bool spire;
    bool beacon;
    int wall;                // 0..3: cgwall1..4
    int lit;                 // 0..2: cglit1..3
};
const std::vector<CityBuilding> &city_buildings();
// Highest roof (or spire) at (x, z), 0 on streets and open ground.
double chicago_roof(double x, double z);

} // namespace cg
