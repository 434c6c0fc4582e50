// Owns the ground height queries.
#include "game/worlds/ground.h"

#include "engine/core/surface.h"
#include "game/worlds/world_table.h"

void GroundHeight(float p[3])
{
    // The search starts from y 0, so the ground looked for is the highest at or below 0.
    p[1] = 0.0f;
    p[1] = SurfaceHeightUnder(CurrentWorldRow().ground, p, kNoGroundHeight);
}

float SurfaceHeightUnder(GV_Sur *sur, const float p[3], float none)
{
    GV_SurCell *cell = nullptr;
    if (sur) GV_sur_inq_cell_3d(sur, p, &cell);
    float y = none;
    // A missing surface, a missing cell and a failed height query all give `none`.
    if (!cell || GV_sur_inq_height(cell, p[0], p[2], &y) != 0) y = none;
    return y;
}
