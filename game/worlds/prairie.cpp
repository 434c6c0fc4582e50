// Owns the prairie's loaded data, its sequences and the order in which a run
// of it is built and animated.
#include "game/worlds/prairie.h"

#include <cstdio>
#include <cstring>

#include "engine/core/obi.h"
#include "engine/core/surface.h"
#include "engine/scene/scene.h"
#include "devices/sound.h"
#include "game/flight/craft.h"
#include "game/flight/effects.h"
#include "game/flight/threats/threats.h"
#include "game/shell/game_state.h"
#include "game/worlds/prairie_animation.h"
#include "game/worlds/prairie_buoys.h"
#include "game/worlds/prairie_events.h"
#include "game/worlds/prairie_scenery.h"
#include "game/worlds/texture_bank.h"
#include "game/worlds/texture_sequence.h"
#include "game/worlds/world_loading.h"
#include "game/worlds/world_positions.h"
#include "game/worlds/world_setup.h"
#include "game/worlds/world_table.h"

namespace {

// The prairie's four sequences: LoadPrairie and LoadBuoys fill them, UnloadPrairie frees each and
// sets it back to null. PopulatePrairie hands `hey` to StartHeyFigure and `marker` to PlaceBuoys,
// and UpdatePrairie steps the billboard, the marker and the lake every frame.
struct Prairie {
    Sequence *hey = nullptr;        // the dancing figure in the town
    // Started at load time by LoadPrairie, not when the world is populated.
    Sequence *lake = nullptr;
    Sequence *billboard = nullptr;  // by the billboard option, or none
    // Loaded from "..\junk" by LoadBuoys, not with the rest of the prairie.
    Sequence *marker = nullptr;     // the bands around the buoys
};
Prairie g_prairie;

// The billboard sequences by the billboard option (1 to 4).
struct BillboardSpec {
    const char *texture;
    const char *firstFile;
    int frames;  // 0: the count given with the option
};
// Indexed by the option minus one: option 3 gives kBillboards[2], "MMX000.3df" with 476 frames.
// Only option 4 takes its frame count from the options.
constexpr BillboardSpec kBillboards[4] = {
    {"INT000", "BIL000.3df", 60},
    {"INT000", "INT000.3df", 445},
    {"INT000", "MMX000.3df", 476},
    {"IGNITE", "IGN000.3df", 0},
};

// Null for any option outside 1 to 4, so option 0 loads no billboard. Option 4 loads "IGNITE" with
// game.options.billboardFrames frames.
Sequence *load_billboard()
{
    int b = game.options.billboard;
    if (b < 1 || b > 4) return nullptr;
    const BillboardSpec &spec = kBillboards[b - 1];
    int frames = spec.frames ? spec.frames : game.options.billboardFrames;
    return SequenceLoad(spec.texture, spec.firstFile, frames);
}

} // namespace

void LoadPrairie()
{
    // The texture bank and every import below name bare files, which are read from the directory
    // entered here.
    EnterDataDirectory("..\\prairie", "LoadPrairie");
    printf("INIT PRAIRIE-----------------------------------------------------\n");
    LoadTextureBank("prairie.t97");
    // The definition names given here are the ones place_models adds to the scene and
    // UnloadPrairie frees.
    Issue("import file=prater.flt name=PRATER structure=on geometry=on lighting=off shading=on");
    Issue("import file=t.flt name=T structure=on geometry=on");
    Issue("import file=trail.flt name=TRAILL structure=on geometry=on");
    Issue("import file=lake.flt name=LAKE");
    Issue("import file=bldshad.flt name=BLDSHAD");
    Issue("import file=blimp.flt name=BLIMP scale=(1.5, 1.5, 1.5)");
    Issue("import file=tower.flt name=TOWER");
    Issue("import file=tree.flt name=TREE");
    Issue("import file=treeshad.flt name=TREESHAD");
    Issue("import file=tree015a.flt name=TREE015A");
    Issue("import file=tree009b.flt name=TREE009B");
    Issue("import file=radio.flt name=RADIO structure=on scale=(0.5, 0.5, 0.5)");
    // The tunnel is imported 4000 below the ground; place_models adds it and then deactivates it.
    Issue("import file=pratun.flt name=PRATUN structure=on geometry=on position=(0.0, -4000.0, 0.0)");
    g_prairie.hey = SequenceLoad("FIB000", "FIB000.3df", 85);
    g_prairie.lake = SequenceLoad("LAK000", "LAK000.3df", 19);
    // The lake plays from load. The billboard is only loaded here, and start_billboard starts it
    // when the world is populated.
    SequencePlay(g_prairie.lake, 1);
    g_prairie.billboard = load_billboard();
    // Runs last. It returns to "..\prairie", so the directory is the same as after this function's
    // own entry.
    LoadBuoys();
}

void LoadBuoys()
{
    // The buoy files live in another directory. Going back at the end matters to any load that
    // follows.
    EnterDataDirectory("..\\junk", "LoadBuoys");
    Issue("import file=fuela.flt name=BOU structure=on scale=(0.2, 0.2, 0.2)");
    Issue("import file=slow.flt name=SLOW scale=(0.85, 0.80, 0.85)");
    g_prairie.marker = SequenceLoad("SLO000", "SLO000.3df", 8);
    EnterDataDirectory("..\\prairie", "LoadBuoys");
}

void UnloadPrairie()
{
    // The thirteen definitions LoadPrairie imports, one for one.
    static const char *const kDefinitions[] = {"PRATER", "T",        "TRAILL",   "LAKE",     "BLDSHAD",
                                               "BLIMP",  "TOWER",    "TREE",     "TREESHAD", "TREE015A",
                                               "TREE009B", "RADIO",  "PRATUN"};
    FreeDefinitions(kDefinitions);
    // The lake's sequence goes too: every load makes a new one.
    for (Sequence **seq : {&g_prairie.hey, &g_prairie.billboard, &g_prairie.marker, &g_prairie.lake}) {
        // Each pointer is nulled after freeing, so a later step or load never sees a freed
        // sequence.
        SequenceFree(*seq);
        *seq = nullptr;
    }
}

namespace {

// The prairie's pale haze and its evening sun.
constexpr Sunlight kPrairieSun = {{-1.0f, 0.370522f, 0.0f}, {0.85f, 0.6f, 0.345f, 0.0f}, {0.172f, 0.176f, 0.1935f, 0.0f}};

// Sets the prairie's haze colour and distance and its sun for the run; PopulatePrairie calls it
// after placing the craft.
void prairie_air()
{
    const float haze[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    SetHaze(haze, 225000.0f);
    SetSunlight(kPrairieSun);
}

// A tank driving a closed route: the points, then the mark that sends it
// round again.
template <int N>
void route_tank(const positions::Point2 (&route)[N], const positions::Angles &rotation)
{
    // N route points plus one restart row. A 4-point route gives 5 rows, the last being
    // (kPathRestart, 0).
    float points[N + 1][2];
    for (int i = 0; i < N; i++) points[i][0] = (float)route[i].x, points[i][1] = (float)route[i].z;
    points[N][0] = kPathRestart, points[N][1] = 0.0f;
    const float r[3] = {(float)rotation.x, (float)rotation.y, (float)rotation.z};
    // The second argument is the one place_threats passes a patrol's speed in, here 400 for every
    // routed tank.
    SetTankPath(CreateTank(kTankPath, 400.0f), points, N + 1, r, 0);
}

Waypoint waypoint_at(const positions::Point3 &p)
{
    // Zero-initialised, so look, flags, value and box are all zero; only the point is filled.
    Waypoint w = {};
    w.point[0] = (float)p.x, w.point[1] = (float)p.y, w.point[2] = (float)p.z;
    return w;
}

// A helicopter created at its first waypoint, turned to `rotation`, flying
// its route.
void route_helicopter(const Waypoint *route, int count, const positions::Angles &rotation)
{
    // The helicopter is created at route[0].point, so `count` must be at least 1.
    const float r[3] = {(float)rotation.x, (float)rotation.y, (float)rotation.z};
    SetHelicopterWaypoints(CreateHelicopter(route[0].point, r), route, count);
}

// Helicopter 1 flies its five points and comes round again: its last
// waypoint jumps back to the second one.
void helicopter_one()
{
    using namespace positions;
    // n comes from the table's size; the route gets one extra slot for the jump waypoint.
    constexpr int n = sizeof kHelicopter1Route / sizeof kHelicopter1Route[0];
    Waypoint route[n + 1];
    for (int i = 0; i < n; i++) route[i] = waypoint_at(kHelicopter1Route[i]);
    // Only the first waypoint gets a look direction; the others keep the zeros from waypoint_at.
    route[0].look[0] = (float)kHelicopterRotation.x;
    route[0].look[1] = (float)kHelicopterRotation.y;
    route[0].look[2] = (float)kHelicopterRotation.z;
    route[n] = Waypoint{};
    route[n].flags = kWaypointJump;
    route[n].value = 1.0f;
    route_helicopter(route, n + 1, kHelicopterRotation);
}

void place_threats()
{
    using namespace positions;
    // The first patriot; place_field_launchers places the second one later in PopulatePrairie.
    const Heading2 &patriot = kPatriots[0];
    CreatePatriot((float)patriot.at.x, (float)patriot.at.z, (float)patriot.heading);
    route_tank(kTankRouteA, kTankRouteARotation);
    helicopter_one();
    route_tank(kTankRouteB, kTankRouteBRotation);
    CreateParabola((float)kParabola.at.x, (float)kParabola.at.z, (float)kParabola.heading);
    // The two hovering helicopters: each gets a one-waypoint route at its own point, with no jump
    // row.
    for (const Point3 &hover : {kHelicopter2, kHelicopter3}) {
        Waypoint w = waypoint_at(hover);
        route_helicopter(&w, 1, kHelicopterRotation);
    }
    for (const Patrol &p : kTankPatrols) {
        // Roaming tanks are kept inside the rectangle with corners a and b, at each patrol's own
        // speed.
        GV_Obi *tank = CreateTank(kTankRoam, (float)p.speed);
        SetTankArea(tank, (float)p.a.x, (float)p.a.z, (float)p.b.x, (float)p.b.z);
    }
}

// The second patriot and the two launchers in the fields.
void place_field_launchers()
{
    using namespace positions;
    const Heading2 &patriot = kPatriots[1];
    CreatePatriot((float)patriot.at.x, (float)patriot.at.z, (float)patriot.heading);
    for (const Launcher &l : kFieldLaunchers) CreateStaline((float)l.at.x, (float)l.at.z, (float)l.raised);
}

} // namespace

namespace {

// The part stays null when obi is null, so callers can pass a failed AddToScene result straight
// in.
GV_Obi *part_of(GV_Obi *obi, const char *path)
{
    GV_Obi *part = nullptr;
    if (obi) GV_obi_inq_by_path(obi, path, &part);
    return part;
}

// The world's own models, the tunnel under the terrain waiting inactive,
// the sky passed through by hit tests.
struct Models {
    // Only the models later code needs are kept. The others are added to the scene and not
    // referenced again here.
    GV_Obi *town = nullptr, *blimp = nullptr, *buildingShadows = nullptr;
};

Models place_models()
{
    Models m;
    // Every model is added even if an earlier one failed. Null results are kept as null fields.
    for (const char *name : {"PRATER", "T", "TRAILL", "LAKE", "BLDSHAD", "BLIMP", "PRATUN"}) {
        GV_Obi *obi = AddToScene(name);
        if (!strcmp(name, "T")) m.town = obi;
        if (!strcmp(name, "BLIMP")) m.blimp = obi;
        if (!strcmp(name, "BLDSHAD")) m.buildingShadows = obi;
        // The tunnel is deactivated right after being added, and only when the add succeeded.
        if (obi && !strcmp(name, "PRATUN")) GV_obi_set_active(obi, 0);
    }
    // The cloud is looked up inside the town, so no town means no mask change.
    if (GV_Obi *cloud = part_of(m.town, ".../cloud")) GV_obi_set_isect_mask(cloud, 1);
    return m;
}

// Trees and towers, the finish marker and the masts; from complexity 2 on,
// more trees and the farm house's chimney smoking.
void place_scenery(GV_Obi *buildingShadows, GV_Obi *masts[3])
{
    // Complexity 1 gets only the base trees, lone tree, marker and masts. Complexity 3 adds group
    // 2 and the smoke in the branch below, then group 3 in the loop.
    PlaceBaseTrees();
    // Building shadows are passed through by hit tests, as the sky is.
    if (buildingShadows) GV_obi_set_isect_mask(buildingShadows, 1);
    PlaceFinishMarker();
    // Fills the masts array that PopulatePrairie declares uninitialised; PrepareAnimation reads it
    // afterwards.
    PlaceMasts(masts);
    PlaceLoneTree();
    if (game.options.complexity >= 2) {
        PlaceTreeGroup(2);
        const positions::Point3 &chimney = positions::kMomChimney;
        // RegisterMomSmoke ignores a null puff, so a failed SmokePuff simply leaves the chimney
        // without smoke.
        RegisterMomSmoke(SmokePuff((float)chimney.x, (float)chimney.y, (float)chimney.z, 1000.0f));
    }
    for (int level = 3; level <= game.options.complexity; level++) PlaceTreeGroup(level);
}

void blimp_sound(GV_Obi *blimp)
{
    // Option 1, the animal film, gives the blimp no sound. Option 2 plays the Intel loop, and
    // options 3 and 4 play the MMX loop.
    int b = game.options.billboard;
    if (b == 2) PlayLoopOn(kSoundBillboardIntel, blimp);
    else if (b == 3 || b == 4) PlayLoopOn(kSoundBillboardMmx, blimp);
}

void ambient_sounds()
{
    using namespace positions;
    // Converts a position table entry to the float triple PlayLoopAt takes.
    auto loop_at = [](int sound, const Point3 &at) {
        const float p[3] = {(float)at.x, (float)at.y, (float)at.z};
        PlayLoopAt(sound, p);
    };
    loop_at(kSoundBarn, kBarnSound);
    for (const Point3 &birds : kBirdSounds) loop_at(kSoundBirds, birds);
    loop_at(kSoundWater, kLakeSound);
}

// The billboard shows its film: the animal one silently, the ads with their
// sound track at their own rates.
void start_billboard()
{
    int b = game.options.billboard;
    // Option 1 plays and then returns on the next test. Option 0 and options above 4 return
    // without playing anything.
    if (b == 1) SequencePlay(g_prairie.billboard, 1);
    if (b < 2 || b > 4) return;
    static const struct {
        int sound;
        float rate;
    } kAds[3] = {{kSoundBillboardIntel, 15.05f}, {kSoundBillboardMmx, 14.0f}, {kSoundBillboardMmx, 15.0f}};
    const positions::Point3 &at = positions::kBillboardSound;
    const float p[3] = {(float)at.x, (float)at.y, (float)at.z};
    PlayLoopAt(kAds[b - 2].sound, p);
    // The rate is set before playing, so the first frames already run at the ad's own rate.
    SequenceSetRate(g_prairie.billboard, kAds[b - 2].rate);
    SequencePlay(g_prairie.billboard, 1);
}

} // namespace

int PopulatePrairie()
{
    // Models come first: the town feeds RegisterMomHouse, StartHeyFigure and PrepareAnimation
    // below.
    Models m = place_models();
    RegisterMomHouse(part_of(m.town, ".../mom"));
    WorldEntry &row = WorldRow(kPrairie);
    strcpy(row.groundName, "PRATER");
    // The ground is cleared before the lookup, so a missing "PRATER" surface leaves it null rather
    // than stale.
    row.ground = nullptr;
    GV_sur_inq_by_name(row.groundName, &row.ground);
    // Cleared before anything that reads it: FlyBlimp, TurnCloud and AnimateBuoy all return early
    // while it is set.
    game.run.freezeFlight = 0;
    AddFarmSoundEvents();
    PlaceFarmAmbush();
    StartHeyFigure(m.town, g_prairie.hey);
    place_threats();
    // The blimp's sim routine and sound are set only when the blimp model was added.
    if (m.blimp) {
        GV_obi_set_sim_routine(m.blimp, FlyBlimp);
        blimp_sound(m.blimp);
    }
    place_field_launchers();
    // Filled by place_scenery through PlaceMasts, then read by PrepareAnimation for the mast
    // lights.
    GV_Obi *masts[3];
    place_scenery(m.buildingShadows, masts);
    PrepareAnimation(m.town, masts);
    PlaceCraft(positions::kPrairieStart);
    prairie_air();
    ambient_sounds();
    start_billboard();
    // PlaceBuoys sets buoysLeft to 5, so the icon update below shows the full row.
    PlaceBuoys(g_prairie.marker);
    int icons = UpdateFuelIcons(game.run.buoysLeft);
    ResetRandomAircraft();
    // Returns -1 when the "NEW_HUD3D" overlay is missing, 0 otherwise; nothing else here reports
    // failure.
    return icons;
}

void UpdatePrairie()
{
    // The billboard is skipped with option 0. The marker and lake are stepped every frame, the
    // marker even after the last buoy stops it.
    if (game.options.billboard != 0) SequenceStep(g_prairie.billboard);
    SequenceStep(g_prairie.marker);
    SequenceStep(g_prairie.lake);
    StepMastLights();
    StepTrain();
    MaybeLaunchRandomPlane();
    TurnCloud();
}
