// Owns the helpers the threats share and the ground following of ground
// vehicles.
#include "game/flight/threats/threat_common.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/gvmath.h"
#include "engine/core/memory.h"
#include "engine/core/obi.h"
#include "engine/core/surface.h"
#include "engine/scene/scene.h"
#include "game/flight/angles.h"
#include "game/flight/threats/threats.h"
#include "game/shell/game_state.h"
#include "game/worlds/ground.h"
#include "game/worlds/world_table.h"

float StepTime() { return game.now - game.prevNow; }

float CraftDistance2D(const float p[3])
{
    const float *c = game.observer.position;
    return ApproxDistance2D(c[0] - p[0], c[2] - p[2]);
}

float CraftDistance(const float p[3])
{
    const float *c = game.observer.position;
    return ApproxDistance(c[0] - p[0], c[1] - p[1], c[2] - p[2]);
}

void DirectionToCraft(const float p[3], float dir[3])
{
    const float *c = game.observer.position;
    for (int k = 0; k < 3; k++) dir[k] = c[k] - p[k];
    GV_vec_normalize(dir, dir);
}

// On a failed creation the caller's state block is freed here, so callers must return at once on
// null and not touch the state again; on success the state becomes the instance's sim data.
GV_Obi *PlaceThreat(const char *definition, ObjectState *state, GV_ObiRoutine sim, GV_ObiRoutine predraw)
{
    GV_Obi *obi = nullptr;
    if (GV_obi_create_by_name(definition, &obi) != 0) {
        G_free(state);
        return nullptr;
    }
    GV_obi_set_sim_data(obi, (int)kObjectStateBytes, state);
    if (sim) GV_obi_set_sim_routine(obi, sim);
    if (predraw) GV_obi_set_predraw_routine(obi, predraw);
    GV_scn_add_object(game.view.scene, obi);
    return obi;
}

GV_Obi *PartOf(GV_Obi *obi, const char *path)
{
    GV_Obi *part = nullptr;
    GV_obi_inq_by_path(obi, path, &part);
    return part;
}

float GroundAt(float x, float z)
{
    float p[3] = {x, 0.0f, z};
    GroundHeight(p);
    return p[1];
}

// rand()%32768 spans 0..32767 and the divisor is 32767, so both ends can come out: 0 gives lo and
// 32767 gives hi.
float RandomIn(float lo, float hi) { return (float)(rand() % 32768) * (hi - lo) / 32767.0f + lo; }

void BoxSize(GV_Obi *obi, float size[3])
{
    float box[6] = {};
    int status = 1;
    // status starts at 1, so a box query that does not report success leaves every size at 0; box
    // holds a min and max per axis.
    GV_obi_inq_bounding_box(obi, box, &status);
    for (int k = 0; k < 3; k++) size[k] = status == 0 ? box[2 * k + 1] - box[2 * k] : 0.0f;
}

void FollowGround(GroundFollow *g, float position[3], float rotation[3], float sn, float cn)
{
    GV_Sur *ground = CurrentWorldRow().ground;
    float L = g->box[0];
    // Three samples lie about one box x size L from the centre: for heading 0 (sn 0, cn 1) they
    // are (x+0.707L, z-0.707L), (x-0.707L, z-0.707L) and (x, z+L).
    float k1 = 0.70710677f * (cn - sn), k2 = 0.70710677f * (cn + sn);
    const float x = position[0], z = position[2];
    const float samples[3][2] = {{x + k1 * L, z - k1 * L}, {x - k2 * L, z - k2 * L}, {x + sn * L, z + cn * L}};
    float height = 0.0f, pitch = 0.0f, roll = 0.0f;
    for (const auto &s : samples) {
        GV_SurCell *cell = nullptr;
        // The last cell found is kept as the hint for the next lookup. A sample with no cell adds
        // kNoGroundHeight to the height and 0 to the pitch and roll before the three are averaged.
        GV_sur_inq_cell(ground, g->hint, s[0], s[1], &cell);
        float y = kNoGroundHeight, p = 0.0f, r = 0.0f;
        if (cell) {
            g->hint = cell;
            GV_sur_inq_height(cell, s[0], s[1], &y);
            GV_sur_inq_attitude(cell, rotation[1], &p, &r);
        }
        height += y, pitch += p, roll += r;
    }
    position[1] = height / 3.0f + g->box[1];
    rotation[0] = pitch / 3.0f;
    rotation[2] = roll / 3.0f;
}
