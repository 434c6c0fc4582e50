// Owns the placing of scenery on the ground and the billboards' facing.
#include "game/worlds/place_object.h"

#include <cmath>
#include <cstring>

#include "engine/core/obi.h"
#include "engine/scene/scene.h"
#include "game/shell/game_state.h"
#include "game/worlds/ground.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Height of the current world's ground under (x, z), or -1528 where there is none.
float ground_at(float x, float z)
{
    float p[3] = {x, 0.0f, z};
    GroundHeight(p);
    return p[1];
}

// A shadow raised a little off the ground, tilted to the slope measured
// 460 along x and 30 back along z.
void lay_shadow(const float at[3], float sx, float sy)
{
    GV_Obi *shadow = nullptr;
    // If "TREESHAD" has no definition, no shadow is laid and nothing is reported.
    if (GV_obi_create_by_name("TREESHAD", &shadow) != 0) return;
    const float p[3] = {at[0], at[1] + 5.0f, at[2]};
    // The scale axes differ from the object's own: x is 1.4 times sy, y is sy and z is sx.
    const float scale[3] = {1.4f * sy, sy, sx};
    // Each tilt is atan2 of the rise over the run. Ground 15 above the base at 30 back along z
    // gives an x tilt of atan2(15, 30), about 0.46 rad.
    const float rotation[3] = {std::atan2(ground_at(at[0], at[2] - 30.0f) - at[1], 30.0f), 0.0f,
                               std::atan2(ground_at(at[0] + 460.0f, at[2]) - at[1], 460.0f)};
    GV_obi_set_position(shadow, p);
    GV_obi_set_scaling(shadow, scale);
    GV_obi_set_isect_mask(shadow, 1);
    GV_obi_set_rotation(shadow, rotation);
    GV_scn_add_object(game.view.scene, shadow);
}

} // namespace

GV_Obi *PlaceObject(float x, float z, float sx, float sy, int shadow, const char *name)
{
    // The base sits at ground height, so it is -1528 where the world has no ground.
    const float at[3] = {x, ground_at(x, z), z};
    GV_Obi *obi = nullptr;
    if (GV_obi_create_by_name(name, &obi) != 0) return nullptr;
    // One scale, sx, covers both horizontal axes; sy scales the height only.
    const float scale[3] = {sx, sy, sx};
    GV_obi_set_position(obi, at);
    GV_obi_set_scaling(obi, scale);
    GV_scn_add_object(game.view.scene, obi);
    // Every object except "TOWER" turns to face the viewer each frame.
    if (strcmp(name, "TOWER") != 0) GV_obi_set_predraw_routine(obi, FaceTree);
    // Shadows are laid only in the prairie, whatever `shadow` asks for elsewhere.
    if (shadow && game.options.world == kPrairie) lay_shadow(at, sx, sy);
    return obi;
}

int FaceTree(GV_Obi *obi, void *)
{
    float p[3];
    if (GV_obi_inq_position(obi, p) != 0) return 0;
    const float *eye = game.observer.position;
    // The yaw points the object's front at the eye. Object (0, 0, 100) seen from eye (0, 0, 0)
    // gives atan2(0, 100) + π = π.
    const float rotation[3] = {0.0f, std::atan2(p[0] - eye[0], p[2] - eye[2]) + kPi, 0.0f};
    GV_obi_set_rotation(obi, rotation);
    return 0;
}
