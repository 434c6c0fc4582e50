// Owns the water world: its loaded data, the layer the scene holds, the
// under-water fog, the sliding textures, the sun's glitter and the sharks.
#include "game/worlds/water.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/obi.h"
#include "engine/scene/fog.h"
#include "game/flight/object_state.h"
#include "game/shell/game_state.h"
#include "game/worlds/ground.h"
#include "game/worlds/place_object.h"
#include "game/worlds/world_loading.h"
#include "game/worlds/world_positions.h"
#include "game/worlds/world_setup.h"
#include "game/worlds/world_table.h"

namespace {

constexpr int kCorals = 8;
constexpr int kSharks = 15;
constexpr int kUnderWater = 0, kAboveWater = 1, kNoLayer = -1;
constexpr int kCoralField = 500;
// Segment tests skip instances with this intersection mask: the craft and
// the missiles pass through the sea's surface, from below and from above.
constexpr int kNotHit = 1;
// The craft keeps this far above the sea floor; the floor is looked for
// from this far above the craft.
constexpr float kFloorClearance = 12.0f, kFloorSearch = 10000.0f;

// A texture layer sliding back and forth along x between 0 and 5000.
struct Slide {
    float offset = 0.0f;
    float direction = 1.0f;
};

struct Water {
    int lastLayer = kNoLayer;
    float underFog[4] = {0.02f, 0.14f, 0.32f, 1.0f};
    Slide surface, under;
    int sharkFrame = 1;
    int halfRate = 0;
    // Parts of the layer's models the frames move, found when it is built.
    InstanceRef slides[2] = {};   // moved to -offset and +offset
    InstanceRef sun[2] = {};      // the glitter and the sun disc
    InstanceRef sharks[kSharks] = {};
};
Water g_water;

const char *const kUnderWaterModels[] = {"WATFLR", "WATER", "WATER2", "WATER3", "WATER4", "WATER5"};
// There is no "WATER7" model: its request adds nothing, as it always has.
const char *const kSurfaceModels[] = {"WATTOP", "WATER7", "WATER8", "WATER9"};

InstanceRef part_of(GV_Obi *model, const char *path)
{
    GV_Obi *part = nullptr;
    if (model) GV_obi_inq_by_path(model, path, &part);
    return RefTo(part);
}

// 500 corals of random kind and size strewn over the whole sea floor.
void coral_field()
{
    for (int i = 0; i < kCoralField; i++) {
        int dx = rand() % 13046, dz = rand() % 12900;
        float s = (float)(rand() % 6) / 10.0f + 0.2f;
        char name[16];
        snprintf(name, sizeof name, "CORAL0%d", rand() % kCorals + 1);
        PlaceObject((float)(dx * 10) - 182462.0f, (float)(dz * 10) - 73000.0f, s, s, 0, name);
    }
}

// Adds a layer's models to the scene; returns the one named `surface`,
// which holds the sea's surface and so is not hit.
template <int N>
GV_Obi *add_models(const char *const (&names)[N], const char *surface)
{
    GV_Obi *holder = nullptr;
    for (const char *name : names) {
        GV_Obi *obi = AddToScene(name);
        if (!strcmp(name, surface)) holder = obi;
    }
    GV_obi_set_isect_mask(holder, kNotHit);
    return holder;
}

void build_under_water()
{
    GV_Obi *surface = add_models(kUnderWaterModels, "WATER");
    g_water.slides[0] = part_of(surface, ".../watertop");
    g_water.slides[1] = part_of(surface, ".../water01");
    // The fifteen shark poses stand at the same place; the flip-book shows
    // one at a time.
    for (int i = 0; i < kSharks; i++) {
        char name[16];
        snprintf(name, sizeof name, "SHARK%03d", i + 1);
        g_water.sharks[i] = RefTo(AddToScene(name));
    }
    const positions::Row &row = positions::kCoralRow;
    for (int i = 0; i < kCorals; i++) {
        char name[16];
        snprintf(name, sizeof name, "CORAL%02d", i + 1);
        PlaceObject((float)row.x, (float)(row.z0 - 1000.0 * i), 0.5f, 0.5f, 0, name);
    }
    coral_field();
}

void build_surface()
{
    GV_Obi *top = add_models(kSurfaceModels, "WATTOP");
    g_water.slides[0] = part_of(top, ".../seaup02");
    g_water.slides[1] = part_of(top, ".../sea02");
    g_water.sun[0] = part_of(top, ".../uhilite0");
    g_water.sun[1] = part_of(top, ".../usun");
}

// The parts found in a layer that is gone.
void forget_parts()
{
    for (InstanceRef &part : g_water.slides) part = InstanceRef{};
    for (InstanceRef &part : g_water.sun) part = InstanceRef{};
    for (InstanceRef &shark : g_water.sharks) shark = InstanceRef{};
}

// The craft has crossed the surface (or the run has just begun): the fog of
// the layer, then the scene swept and the layer's objects built.
void change_layer(int layer)
{
    if (layer == kAboveWater) {
        const float sky[4] = {0.4f, 0.48f, 0.82f, 1.0f};
        SetHaze(sky, 384000.0f);
    } else {
        GV_fog_set_far(game.view.fog, 15000.0f);
    }
    SweepWorld();
    forget_parts();
    if (layer == kUnderWater) build_under_water();
    else build_surface();
    g_water.lastLayer = layer;
}

// The deeper the darker: the haze fades from sea blue near the surface
// towards black, and no further than at height 800.
void under_water_fog()
{
    float y = std::max(game.observer.position[1], 800.0f);
    float *c = g_water.underFog;
    c[0] = 0.0f, c[1] = y / 5000.0f * 0.13f, c[2] = y / 6000.0f * 0.26f, c[3] = 1.0f;
    GV_fog_set_color(game.view.fog, c);
}

void slide_textures(int layer)
{
    Slide &s = layer == kAboveWater ? g_water.surface : g_water.under;
    s.offset += s.direction * (layer == kAboveWater ? 1.5f : 0.8f);
    if (s.offset < 0.0f || s.offset > 5000.0f) s.direction = -s.direction;
    const float back[3] = {-s.offset, 0.0f, 0.0f}, forth[3] = {s.offset, 0.0f, 0.0f};
    if (GV_Obi *part = Live(g_water.slides[0])) GV_obi_set_position(part, back);
    if (GV_Obi *part = Live(g_water.slides[1])) GV_obi_set_position(part, forth);
}

// The sun's glitter and disc keep their place ahead of the craft.
void follow_sun()
{
    const float *p = game.observer.position;
    const float at[3] = {p[0] + 118000.0f, 0.0f, p[2] - 20000.0f};
    for (const InstanceRef &part : g_water.sun)
        if (GV_Obi *obi = Live(part)) GV_obi_set_position(obi, at);
}

// One pose shown at a time, each for two frames, 1 to 15 and round again.
void shark_flip_book()
{
    for (int i = 0; i < kSharks; i++)
        if (GV_Obi *shark = Live(g_water.sharks[i])) GV_obi_set_visible(shark, i + 1 == g_water.sharkFrame);
    g_water.halfRate ^= 1;
    if (g_water.halfRate == 1 && ++g_water.sharkFrame == kSharks + 1) g_water.sharkFrame = 1;
}

// Frees the definitions named by `format` with 1 to `count`.
void free_numbered(const char *format, int count)
{
    for (int i = 1; i <= count; i++) {
        char name[16];
        snprintf(name, sizeof name, format, i);
        const char *one = name;
        FreeDefinitions(&one, 1);
    }
}

} // namespace

void LoadWater()
{
    EnterDataDirectory("..\\water", "LoadWater");
    printf("INIT WATER-----------------------------------------------------\n");
    Issue("import file=watflr.flt name=WATFLR structure=on geometry=on lighting=off shading=on");
    Issue("import file=water.flt name=WATER structure=on");
    Issue("import file=water2.flt name=WATER2 structure=on");
    Issue("import file=water3.flt name=WATER3 structure=on");
    Issue("import file=water4.flt name=WATER4 structure=on");
    Issue("import file=water5.flt name=WATER5 structure=on");
    Issue("import file=wattop.flt name=WATTOP structure=on");
    Issue("import file=water8.flt name=WATER8 structure=on");
    Issue("import file=water9.flt name=WATER9 structure=on");
    char command[160];
    for (int i = 1; i <= kCorals; i++) {
        snprintf(command, sizeof command, "import file=coral%02d.flt name=CORAL%02d", i, i);
        Issue(command);
    }
    const positions::Point3 &at = positions::kSharkImport;
    for (int i = 1; i <= kSharks; i++) {
        snprintf(command, sizeof command, "import file=shark%03d.flt name=SHARK%03d position=(%.0f, %.0f, %.0f)", i,
                 i, at.x, at.y, at.z);
        Issue(command);
    }
}

void UnloadWater()
{
    static const char *const kModels[] = {"WATFLR", "WATER", "WATER2", "WATER3", "WATER4",
                                          "WATER5", "WATTOP", "WATER8", "WATER9"};
    FreeDefinitions(kModels);
    free_numbered("CORAL%02d", kCorals);
    free_numbered("SHARK%03d", kSharks);
}

int PopulateWater()
{
    printf("INIT WATER-----------------------------------------------------\n");
    // The world was cleared before this: whichever layer the last run ended
    // in, this run builds its own.
    g_water.lastLayer = kNoLayer;
    forget_parts();
    PlaceCraft(positions::kWaterStart);
    SetSunlight(kLowSun);
    return 0;
}

void UpdateWater()
{
    int layer = game.observer.position[1] > (float)positions::kWaterSurfaceY ? kAboveWater : kUnderWater;
    if (layer != g_water.lastLayer) change_layer(layer);
    if (layer == kUnderWater) under_water_fog();
    slide_textures(layer);
    follow_sun();
    shark_flip_book();
}

void FollowWaterGround()
{
    float *p = game.observer.position;
    const float from[3] = {p[0], p[1] + kFloorSearch, p[2]};
    float floor = SurfaceHeightUnder(WorldRow(kWater).ground, from, 0.0f);
    const positions::Rect &b = positions::kWaterBounds;
    p[0] = std::clamp(p[0], (float)b.x0, (float)b.x1);
    p[2] = std::clamp(p[2], (float)b.z0, (float)b.z1);
    if (floor + kFloorClearance > p[1]) p[1] = floor + kFloorClearance;
}


