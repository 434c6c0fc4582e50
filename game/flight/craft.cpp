// Owns the craft's state beyond the observer record, its scene instance and
// the tests of where the craft is.
#include "game/flight/craft.h"

#include "engine/core/obi.h"
#include "engine/scene/scene.h"
#include "game/shell/game_state.h"
#include "game/worlds/timed_events.h"

namespace {

// The craft stays when a world is cleared (intersection mask bit 2).
constexpr int kKeptAcrossRuns = 2;
// Both the pitch and roll wobble filters use these step limits and this amount.
constexpr float kWobbleMinStep = 0.006f, kWobbleMaxStep = 0.06f, kWobbleAmount = 0.1f;

CraftState start_state()
{
    // The state is value-initialised to zero, and only the fields with nonzero starts are set
    // after it.
    CraftState c = {};
    c.zoom = 0.9f;
    // With this marker, the first CraftContact only records the pose and does not probe.
    c.previousAngles[0] = kNoPreviousPitch;
    c.lastScrape = -1.0f;
    // Starting far in the past means the 1.2 s auto-turn pause is already over at start.
    c.autoTurnEnd = -1000.0f;
    return c;
}

CraftState g_craft = start_state();

} // namespace

CraftState &Craft() { return g_craft; }

void CraftReset()
{
    g_craft = start_state();
    // The observer record is reset as well.
    game.observer = Observer{};
}

void CraftSetup()
{
    Observer &o = game.observer;
    GV_Obi *craft = nullptr;
    // When creation fails, craft stays nullptr, the instance is never added to the scene, and the
    // observer's instance is null.
    if (GV_obi_create_by_name("VEHICLEA", &craft) == 0) {
        GV_obi_set_name(craft, "VEHICLEA");
        GV_obi_set_visible(craft, 1);
        GV_scn_add_object(game.view.scene, craft);
        GV_obi_set_isect_mask(craft, kKeptAcrossRuns);
    }
    o.instance = craft;
    o.effectState = kEffectNone;
    o.energy = kMaxEnergy;
    o.controlsEnabled = 1;
    o.targetHeading = kNoTargetHeading;
    game.run.hostile = 1;
    game.run.missileFired = 0;
    game.run.speedCap = kNoSpeedCap;
    // Both filters restart on every setup.
    WobbleInit(&g_craft.pitchWobble, kWobbleMinStep, kWobbleMaxStep, kWobbleAmount, 0);
    WobbleInit(&g_craft.rollWobble, kWobbleMinStep, kWobbleMaxStep, kWobbleAmount, 0);
}

void SyncCraftInstance()
{
    const Observer &o = game.observer;
    // This runs after each change to the pose, so the scene instance and contact probes see where
    // the craft is now.
    GV_obi_set_position(o.instance, o.position);
    GV_obi_set_rotation(o.instance, o.angles);
}

int CraftInCube(const float point[3], float half) { return InCube(game.observer.position, point, half); }

int CraftInColumn(float x, float z, float half)
{
    // The centre's y of 0 does not matter, since the test covers x and z only.
    const float centre[3] = {x, 0.0f, z};
    return InColumn(game.observer.position, centre, half);
}
