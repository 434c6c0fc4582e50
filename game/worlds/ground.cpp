// Owns the ground height query.
#include "game/worlds/ground.h"

#include "engine/core/surface.h"
#include "game/worlds/world_table.h"

void GroundHeight(float p[3])
{
    p[1] = 0.0f;
    GV_Sur *ground = CurrentWorldRow().ground;
    GV_SurCell *cell = nullptr;
    if (ground) GV_sur_inq_cell_3d(ground, p, &cell);
    float y = kNoGroundHeight;
    if (cell && GV_sur_inq_height(cell, p[0], p[2], &y) != 0) y = kNoGroundHeight;
    p[1] = y;
}
