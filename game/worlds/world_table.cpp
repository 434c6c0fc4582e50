// Owns the world table and which world is loaded.
#include "game/worlds/world_table.h"

#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/obi.h"
#include "engine/core/surface.h"
#include "engine/media/smoke.h"
#include "engine/media/trail.h"
#include "game/shell/game_state.h"
#include "game/worlds/behaviour_records.h"
#include "game/worlds/canyon.h"
#include "game/worlds/chicago.h"
#include "game/worlds/instance_removal.h"
#include "game/worlds/prairie.h"
#include "game/worlds/prairie_guard.h"
#include "game/worlds/timed_events.h"
#include "game/worlds/tunnel.h"
#include "game/worlds/water.h"
#include "game/worlds/world_positions.h"

namespace {

// Instances with this intersection mask bit stay when a world is cleared
// (the craft, the overlay objects).
constexpr int kKeptAcrossRuns = 2;

struct WorldTable {
    WorldEntry rows[kWorldCount] = {};
    int entered = -1;
};
WorldTable g_worlds;

WorldEntry row(const char *ground, int attractTrack, void (*load)(), void (*unload)())
{
    WorldEntry e = {};
    strncpy(e.groundName, ground, sizeof e.groundName - 1);
    e.attractTrack = attractTrack;
    e.Load = load;
    e.Unload = unload;
    return e;
}

// Frees one instance of a cleared world by what its name says it is.
void clear_instance(GV_Obi *obi, const char *name)
{
    if (!strcmp(name, "ANIM_EXP")) RemoveInstance(obi);
    else if (!strcmp(name, "FIRE")) GV_obi_free(obi);
    else if (!strcmp(name, "SMOKE")) GVU_smk_free(obi);
    else if (!strcmp(name, "TRAIL_R") || !strcmp(name, "TRAIL_L")) GVU_trail_free(obi);
    else {
        FreeHandedInBlocks(obi);
        GV_obi_free(obi);
    }
}

// The contact hook of a world whose only contact is its ground-following:
// the craft is kept above the ground, and nothing is reported.
int ground_following_contact(float *, float *)
{
    FollowCurrentWorldGround();
    return 0;
}

// Frees one instance in a sweep of the scene: effects that go through
// their own release, anything else with its state.
void sweep_instance(GV_Obi *obi, const char *name)
{
    if (!strcmp(name, "SMOKE")) GVU_smk_free(obi);
    else if (!strcmp(name, "TRAIL_R") || !strcmp(name, "TRAIL_L")) GVU_trail_free(obi);
    else RemoveInstance(obi);
}

// Removes every root instance not kept across runs through `remove`. The
// roots are taken first: freeing one instance may free others (an object's
// smoke, trails or children), and a freed record may be reused at once, so
// each is checked by its creation number before it is treated.
void remove_unkept(void (*remove)(GV_Obi *, const char *))
{
    std::vector<std::pair<GV_Obi *, uint64_t>> roots;
    GV_Obi *obi = nullptr;
    for (GV_obi_inq_first(&obi); obi; GV_obi_inq_next(obi, &obi)) roots.push_back({obi, GVI_obi_serial(obi)});
    for (auto [o, serial] : roots) {
        int valid = 0, mask = 0;
        GV_obi_inq_valid(o, &valid);
        if (!valid || GVI_obi_serial(o) != serial) continue;
        GV_obi_inq_isect_mask(o, &mask);
        if (mask & kKeptAcrossRuns) continue;
        char name[256];
        GV_obi_inq_name(o, name);
        remove(o, name);
    }
}

} // namespace

void FillWorldTable()
{
    using namespace positions;
    WorldEntry *r = g_worlds.rows;
    r[kCanyon] = row("CANYON", 1, LoadCanyon, UnloadCanyon);
    r[kCanyon].Populate = PopulateCanyon;
    r[kCanyon].Update = UpdateCanyon;
    r[kCanyon].FollowGround = FollowCanyonGround;
    r[kCanyon].Contact = ground_following_contact;
    r[kTunnel] = row("CANYON", 2, LoadTunnel, UnloadTunnel);
    r[kTunnel].Populate = PopulateTunnel;
    r[kTunnel].Update = UpdateTunnel;
    r[kTunnel].FollowGround = FollowTunnelGround;
    r[kTunnel].Contact = ground_following_contact;
    r[kPrairie] = row("PRATER", 0, LoadPrairie, UnloadPrairie);
    r[kPrairie].Populate = PopulatePrairie;
    r[kPrairie].Update = UpdatePrairie;
    r[kPrairie].Contact = GuardPrairie;
    r[kPrairie].FollowGround = FollowPrairieGround;
    r[kWater] = row("WATFLR", -1, LoadWater, UnloadWater);
    r[kChicago] = row("CHICAGO", -1, LoadChicago, UnloadChicago);
    r[kWater].Populate = PopulateWater;
    r[kWater].Update = UpdateWater;
    r[kWater].Contact = ground_following_contact;
    r[kWater].FollowGround = FollowWaterGround;
    r[kChicago].Populate = PopulateChicago;  // nothing in the city moves, nor follows its ground
    const float prairie[6] = {(float)kPrairieBounds.x0, (float)kPrairieFloor, (float)kPrairieBounds.z0,
                              (float)kPrairieBounds.x1, (float)kPrairieTop,   (float)kPrairieBounds.z1};
    memcpy(r[kPrairie].bounds, prairie, sizeof prairie);
}

WorldEntry &WorldRow(int world)
{
    if (world < 0 || world >= kWorldCount) world = kPrairie;
    return g_worlds.rows[world];
}

WorldEntry &CurrentWorldRow() { return WorldRow(game.options.world); }

void EnterWorld(int world)
{
    WorldEntry &w = WorldRow(world);
    if (w.Load) w.Load();
    g_worlds.entered = world;
    w.ground = nullptr;
    GV_sur_inq_by_name(w.groundName, &w.ground);
}

int EnteredWorld() { return g_worlds.entered; }

void ClearWorld()
{
    BehaviourClear();
    TimedEventClear();
    remove_unkept(clear_instance);
}

void SweepWorld() { remove_unkept(sweep_instance); }

void UnloadWorld(int world)
{
    WorldEntry &w = WorldRow(world);
    if (w.Unload) w.Unload();
    w.ground = nullptr;
    if (g_worlds.entered == world) g_worlds.entered = -1;
}

int PopulateWorld(int world)
{
    WorldEntry &w = WorldRow(world);
    return w.Populate ? w.Populate() : 0;
}

void RepopulateCurrentWorld()
{
    ClearWorld();
    PopulateWorld(game.options.world);
}

void UpdateCurrentWorld()
{
    WorldEntry &w = CurrentWorldRow();
    if (w.Update) w.Update();
}

int CurrentWorldContact(float end1[3], float end2[3])
{
    WorldEntry &w = CurrentWorldRow();
    return w.Contact ? w.Contact(end1, end2) : 0;
}

void FollowCurrentWorldGround()
{
    WorldEntry &w = CurrentWorldRow();
    if (w.FollowGround) w.FollowGround();
}

bool CurrentWorldBrakes(const float position[3])
{
    return game.options.world == kWater && position[1] > (float)positions::kWaterSurfaceY;
}
