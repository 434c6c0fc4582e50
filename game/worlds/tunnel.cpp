// Owns the tunnel's loaded data and the spotlight beam definition.
#include "game/worlds/tunnel.h"

#include <cstdio>

#include "engine/core/obd.h"
#include "engine/scene/geometry.h"
#include "game/worlds/world_loading.h"

namespace {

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
}
