// Owns the portal: its instance, its turning rings and the box that counts
// as entering it.
#include "game/flight/portal.h"

#include "devices/sound.h"
#include "engine/core/obi.h"
#include "engine/scene/scene.h"
#include "game/flight/object_state.h"
#include "game/shell/game_state.h"
#include "game/worlds/instance_removal.h"
#include "game/worlds/world_positions.h"

namespace {

constexpr int kPassThrough = 1;
constexpr float kOuterRingTurn = -0.02f, kInnerRingTurn = 0.05f;

struct Portal {
    InstanceRef reached;  // entered, to be removed after the drawing
};
Portal g_portal;

void turn_about_z(GV_Obi *portal, const char *path, float angle)
{
    GV_Obi *part = nullptr;
    GV_obi_inq_by_path(portal, path, &part);
    float r[3];
    if (GV_obi_inq_rotation(part, r) != 0) return;
    r[2] += angle;
    GV_obi_set_rotation(part, r);
}

// Strictly inside: touching an edge does not count.
bool inside(const positions::Box &box, const float p[3])
{
    return p[0] > box.lo.x && p[0] < box.hi.x && p[1] > box.lo.y && p[1] < box.hi.y && p[2] > box.lo.z &&
           p[2] < box.hi.z;
}

} // namespace

void OpenPortal(int world)
{
    if (world != kPrairie) return;
    GV_Obi *portal = nullptr;
    if (GV_obi_create_by_name("PORTAL", &portal) != 0) return;
    const positions::Point3 &at = positions::kPortal;
    const float position[3] = {(float)at.x, (float)at.y, (float)at.z}, rotation[3] = {0, 0, 0};
    GV_obi_set_position(portal, position);
    GV_obi_set_rotation(portal, rotation);
    GV_obi_set_predraw_routine(portal, PortalStep);
    GV_obi_set_isect_mask(portal, kPassThrough);
    GV_scn_add_object(game.view.scene, portal);
    game.run.portalReached = 0;
}

int PortalStep(GV_Obi *portal, void *)
{
    turn_about_z(portal, ".../rot1", kOuterRingTurn);
    turn_about_z(portal, ".../rot2", kInnerRingTurn);
    if (game.options.world != kPrairie || !inside(positions::kPortalBox, game.observer.position)) return 0;
    game.run.portalReached = 1;
    PlayOn(kSoundThunder, game.observer.instance);
    // Gone from the next frame on: an instance is not freed while it is
    // being drawn.
    GV_obi_set_predraw_routine(portal, nullptr);
    GV_obi_set_active(portal, 0);
    g_portal.reached = RefTo(portal);
    return 0;
}

int TakePortalReached()
{
    int reached = game.run.portalReached;
    game.run.portalReached = 0;
    return reached;
}

void PortalAfterStep()
{
    if (GV_Obi *portal = Live(g_portal.reached)) RemoveInstance(portal);
    g_portal.reached = {};
}
