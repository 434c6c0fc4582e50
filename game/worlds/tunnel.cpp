// Owns the tunnel's loaded data, the spotlight beam definition and the
// spotlights' sweeping, the exit light and the floor following.
#include "game/worlds/tunnel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/core/surface.h"
#include "engine/scene/geometry.h"
#include "engine/scene/scene.h"
#include "game/shell/game_state.h"
#include "game/worlds/instance_removal.h"
#include "game/worlds/world_loading.h"
#include "game/worlds/world_setup.h"

namespace {

struct Tunnel {
    // The floor cells found last: one for the craft's own query, one for the
    // sideways search (forgotten when the tunnel is populated or unloaded).
    GV_SurCell *floorHint = nullptr;
    GV_SurCell *searchHint = nullptr;
};
Tunnel g_tunnel;

// The draw data of a spotlight: where its lamp rests and where it is
// turning to (x and y angles).
struct SpotlightSweep {
    double tag;  // kEffectStateTag
    float base[2];
    float target[2];
};
static_assert(sizeof(SpotlightSweep) == 24);

// Beams are drawn after the tunnel, over it.
constexpr int kBeamPriority = 20000;
// Each frame a beam turns this fraction of the way to its target; near it
// (in x) it picks a new target within 0.3 of its rest, in hundredths.
constexpr float kSweepDivisor = 15.0f;
constexpr float kSweepArrived = 0.05f;
constexpr float kSweepReach = 0.3f;
constexpr int kSweepSteps = 60;

// The haze in the tunnel, and at the skylight over the exit chamber.
constexpr float kTunnelHaze[4] = {0.01f, 0.03f, 0.055f, 1.0f};
constexpr float kTunnelHazeFar = 12000.0f;
constexpr float kExitHaze[4] = {1.0f, 0.92f, 0.68f, 1.0f};
constexpr float kExitHazeFar = 3000.0f;
// Within this of the exit the haze blends; a little beyond it the tunnel's
// haze is set again, so leaving the blend never leaves it half-way.
constexpr float kExitFade = 2000.0f;
constexpr float kExitSettle = 2100.0f;

constexpr Sunlight kTunnelLight = {{0.8f, 0.5f, 0.0f}, {0.45f, 0.9f, 1.0f, 0.0f}, {0.08f, 0.06f, 0.04f, 0.0f}};

// The floor is looked for sideways in these steps, up to below this reach.
constexpr int kSearchStep = 10;
constexpr int kSearchReach = 1000;
constexpr float kFloorClearance = 30.0f;

// A nearly transparent orange triangle, 3000 long and 200 wide at its far
// end, pointing along -z from the lamp: drawn from both sides, unlit.
void define_spotlight_beam()
{
    GV_Obd *obd = nullptr;
    GV_obd_inq_by_name("MYSPOT", &obd);
    if (obd) return;
    GV_GeoVertex v[3] = {};
    const float corners[3][3] = {{0, 100, -3000}, {0, -100, -3000}, {0, 0, 0}};
    const float colours[3][4] = {{1.0f, 0.5f, 0.0f, 0.1f}, {1.0f, 0.5f, 0.0f, 0.1f}, {1.0f, 0.8f, 0.0f, 0.1f}};
    for (int i = 0; i < 3; i++) {
        for (int k = 0; k < 3; k++) v[i].pos[k] = corners[i][k];
        for (int k = 0; k < 4; k++) v[i].color[k] = colours[i][k];
        v[i].normal[0] = 1.0f;
    }
    GV_Geometry *geo = GV_geo_create();
    GV_GeoState state = GV_geo_default_state();
    state.lit = 0;
    state.two_sided = 1;
    state.blend = 1;
    GV_geo_set_state(geo, &state);
    GV_geo_add_triangle(geo, v);
    GV_obd_open("MYSPOT", &obd);
    GVI_obd_set_geometry(obd, geo, geo->box, geo->box_status);
    GV_obd_close(obd);
}

float sweep_target(float base) { return base - kSweepReach + (float)(rand() % kSweepSteps) / 100.0f; }

// Pre-draw routine of a beam: it swings smoothly towards its target, and
// picks the next one when it is nearly there.
int sweep_spotlight(GV_Obi *beam, void *data)
{
    SpotlightSweep *s = (SpotlightSweep *)data;
    if (!s || s->tag != kEffectStateTag) return 0;
    float r[3];
    GV_obi_inq_rotation(beam, r);
    float e = s->target[0] - r[0];
    r[0] += (s->target[0] - r[0]) / kSweepDivisor;
    r[1] += (s->target[1] - r[1]) / kSweepDivisor;
    if (std::fabs(e) < kSweepArrived) {
        s->target[0] = sweep_target(s->base[0]);
        s->target[1] = sweep_target(s->base[1]);
    }
    GV_obi_set_rotation(beam, r);
    return 0;
}

void add_spotlight(const positions::Pose &lamp)
{
    GV_Obi *beam = nullptr;
    if (GV_obi_create_by_name("MYSPOT", &beam) != 0 || !beam) return;
    const float p[3] = {(float)lamp.position.x, (float)lamp.position.y, (float)lamp.position.z};
    const float r[3] = {(float)lamp.angles.x, (float)lamp.angles.y, (float)lamp.angles.z};
    GV_obi_set_position(beam, p);
    GV_obi_set_rotation(beam, r);
    SpotlightSweep *s = (SpotlightSweep *)NewStateBlock(sizeof(SpotlightSweep), kEffectStateTag);
    s->base[0] = s->target[0] = r[0];
    s->base[1] = s->target[1] = r[1];
    GV_obi_set_draw_data(beam, sizeof(SpotlightSweep), s);
    GV_obi_set_predraw_routine(beam, sweep_spotlight);
    GV_obi_set_priority(beam, kBeamPriority);
    GV_scn_add_object(game.view.scene, beam);
}

// The floor under (x, z) near x: tried at x + k, then x - k, for k = 0, 10,
// ... 990; x moves to where it was found. Null when there is none.
GV_SurCell *search_sideways(GV_Sur *floor, float *x, float z)
{
    if (!floor) return nullptr;
    for (int k = 0; k < kSearchReach; k += kSearchStep) {
        for (float tried : {*x + (float)k, *x - (float)k}) {
            GV_SurCell *cell = nullptr;
            GV_sur_inq_cell(floor, g_tunnel.searchHint, tried, z, &cell);
            if (!cell) continue;
            g_tunnel.searchHint = cell;
            *x = tried;
            return cell;
        }
    }
    return nullptr;
}

void forget_floor_hints() { g_tunnel = Tunnel{}; }

} // namespace

void LoadTunnel()
{
    EnterDataDirectory("..\\tunnel", "LoadTunnel");
    printf("INIT TUNNEL-----------------------------------------------------\n");
    Issue("import file=tunnel.flt name=TUNNEL structure=on geometry=on");
    define_spotlight_beam();
}

void UnloadTunnel()
{
    static const char *const kDefinitions[] = {"TUNNEL"};
    FreeDefinitions(kDefinitions);
    forget_floor_hints();
}

int PopulateTunnel()
{
    printf("INIT TUNNEL-----------------------------------------------------\n");
    forget_floor_hints();
    AddToScene("TUNNEL");
    for (const positions::Pose &lamp : positions::kSpotlights) add_spotlight(lamp);
    PlaceCraft(positions::kTunnelStart);
    SetHaze(kTunnelHaze, kTunnelHazeFar);
    SetSunlight(kTunnelLight);
    return 0;
}

void UpdateTunnel()
{
    float d = std::fabs(game.observer.position[2] - (float)positions::kTunnelExitZ);
    if (d > kExitSettle) return;
    if (d > kExitFade) {
        SetHaze(kTunnelHaze, kTunnelHazeFar);
        return;
    }
    float t = d / kExitFade;
    float colour[4];
    for (int k = 0; k < 3; k++) colour[k] = kExitHaze[k] + (kTunnelHaze[k] - kExitHaze[k]) * t;
    colour[3] = 1.0f;
    SetHaze(colour, kExitHazeFar + (kTunnelHazeFar - kExitHazeFar) * t);
}

void FollowTunnelGround()
{
    float *p = game.observer.position;
    GV_Sur *floor = nullptr;
    GV_sur_inq_by_name("TUNNEL", &floor);
    GV_SurCell *cell = nullptr;
    if (floor) GV_sur_inq_cell(floor, g_tunnel.floorHint, p[0], p[2], &cell);
    if (cell) g_tunnel.floorHint = cell;
    else cell = search_sideways(floor, &p[0], p[2]);
    // The floor's height where the craft is now, the search having moved it
    // over the floor: 0 when there is no floor within reach.
    float h = 0.0f;
    GV_sur_inq_height(cell, p[0], p[2], &h);
    const float zMin = (float)positions::kTunnelZMin, zMax = (float)positions::kTunnelZMax;
    if (p[2] < zMin) p[2] = zMin;
    if (p[2] > zMax) p[2] = zMax;
    if (h + kFloorClearance > p[1]) p[1] = h + kFloorClearance;
}
