// Owns the canyon's loaded data, its waterfall sequence and the lights'
// blinking.
#include "game/worlds/canyon.h"

#include <cstdio>

#include "engine/core/obi.h"
#include "engine/core/surface.h"
#include "game/shell/game_state.h"
#include "game/worlds/ground.h"
#include "game/worlds/texture_sequence.h"
#include "game/worlds/world_loading.h"
#include "game/worlds/world_setup.h"

namespace {

struct Canyon {
    Sequence *waterfall = nullptr;
    unsigned lightFrames = 0;  // frames the lights have blinked through (kept across runs)
};
Canyon g_canyon;

// The lights change every 8 frames, off for the first 8.
constexpr unsigned kBlinkFrames = 8;
// The terrain is looked for from this far above the craft, so the craft
// finds the ground under it even when it has sunk below it.
constexpr float kGroundSearchRise = 10000.0f;
constexpr float kGroundClearance = 12.0f;

constexpr float kHaze[4] = {0.3f, 0.3f, 0.4f, 1.0f};
constexpr float kHazeFar = 250000.0f;

void blink_lights()
{
    GV_Obi *lights = nullptr;
    GV_obi_inq_by_name("LIGHTS", &lights);
    if (!lights) return;
    unsigned n = g_canyon.lightFrames++;
    if (n % kBlinkFrames == 0) GV_obi_set_active(lights, (n / kBlinkFrames) % 2 == 1);
}

} // namespace

void LoadCanyon()
{
    EnterDataDirectory("..\\canyon", "LoadCanyon");
    printf("INIT CANYON-----------------------------------------------------\n");
    Issue("import file=canter.flt name=CANTER structure=on geometry=on");
    Issue("import file=canyon.flt name=CANYON structure=on");
    Issue("import file=lights.flt name=LIGHTS");
    Issue("import file=f22.flt name=F22");
    // The closing parenthesis is missing in this request as it has always
    // been issued; the command language refuses it with its syntax message.
    Issue("import file=helo.gvm name=HELO scale=(6.0, 6.0, 6.0");
    g_canyon.waterfall = SequenceLoad("FAL000", "FAL000.3df", 8);
    SequencePlay(g_canyon.waterfall, 1);
}

void UnloadCanyon()
{
    // "F22" frees the first definition of that name, the common one: the
    // canyon's copy (the same model, scale 1) serves the other worlds from
    // then on.
    static const char *const kDefinitions[] = {"CANTER", "CANYON", "LIGHTS", "F22", "HELO"};
    FreeDefinitions(kDefinitions);
    SequenceFree(g_canyon.waterfall);
    g_canyon.waterfall = nullptr;
}

int PopulateCanyon()
{
    printf("INIT CANYON-----------------------------------------------------\n");
    for (const char *name : {"CANTER", "CANYON", "LIGHTS", "HELO"}) AddToScene(name);
    PlaceCraft(positions::kCanyonStart);
    SetHaze(kHaze, kHazeFar);
    SetHazeSquaredAndOn();
    SetSunlight(kLowSun);
    return 0;
}

void UpdateCanyon()
{
    if (!game.run.freezeFlight) SequenceStep(g_canyon.waterfall);
    blink_lights();
}

void FollowCanyonGround()
{
    float *p = game.observer.position;
    GV_Sur *terrain = nullptr;
    GV_sur_inq_by_name("CANTER", &terrain);
    const float from[3] = {p[0], p[1] + kGroundSearchRise, p[2]};
    float h = SurfaceHeightUnder(terrain, from, 0.0f);  // no terrain: the ground is at 0
    if (h + kGroundClearance > p[1]) p[1] = h + kGroundClearance;
}
