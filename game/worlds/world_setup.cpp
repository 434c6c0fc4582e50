// Owns the small steps every world's Populate is made of.
#include "game/worlds/world_setup.h"

#include "engine/core/obi.h"
#include "engine/core/sys.h"
#include "engine/run/loop.h"
#include "engine/scene/fog.h"
#include "engine/scene/light.h"
#include "engine/scene/scene.h"
#include "game/flight/craft.h"
#include "game/shell/game_state.h"

namespace {
constexpr int kFogExponentialSquared = 2;
}

GV_Obi *AddToScene(const char *definition)
{
    GV_Obi *obi = nullptr;
    // The instance joins the scene only when creation returns 0 and gives a pointer; otherwise the
    // starting null is returned.
    if (GV_obi_create_by_name(definition, &obi) == 0 && obi) GV_scn_add_object(game.view.scene, obi);
    return obi;
}

void PlaceCraft(const positions::Pose &start)
{
    Observer &o = game.observer;
    const double p[3] = {start.position.x, start.position.y, start.position.z};
    const double a[3] = {start.angles.x, start.angles.y, start.angles.z};
    // The table's doubles are narrowed to the observer's floats, so kWaterStart's y of 4836
    // becomes 4836.0f.
    for (int k = 0; k < 3; k++) o.position[k] = (float)p[k], o.angles[k] = (float)a[k];
    // Runs after the pose is written, so the craft's instance is moved to the new place.
    SyncCraftInstance();
}

void SetSunlight(const Sunlight &sun)
{
    GV_lsr_set_direction(game.view.light, sun.direction);
    GV_lsr_set_color(game.view.light, sun.colour);
    GV_lsr_set_ambient(game.view.light, sun.ambient);
}

void SetHaze(const float colour[4], float far)
{
    GV_fog_set_color(game.view.fog, colour);
    GV_fog_set_far(game.view.fog, far);
}

void SetHazeSquaredAndOn()
{
    // The type is set before fog is switched on.
    GV_fog_set_type(game.view.fog, kFogExponentialSquared);
    GV_sys_set_state(GV_STATE_FOG, 1);
}
