// A small scene drawn off-screen and compared with its reference picture:
// fog, one light, a lit cube in the world and a screen-space quad whose z
// lies outside -0.5..0.5 (it must still show, in front of the cube).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/run/loop.h"
#include "engine/scene/camera.h"
#include "engine/scene/channel.h"
#include "engine/scene/fbf.h"
#include "engine/scene/fog.h"
#include "engine/scene/geometry.h"
#include "engine/scene/light.h"
#include "engine/scene/scene.h"
#include "tests/support/image_compare.h"
#include "tests/support/scene_fixture.h"

namespace {

const std::string kData = std::string(VOLO_SOURCE_DIR) + "/tests/engine/scene/data";

GV_Obd *screen_quad()
{
    GV_Geometry *geo = GV_geo_create();
    GV_GeoState flat = GV_geo_default_state();
    flat.lit = 0;
    flat.two_sided = 1;
    GV_geo_set_state(geo, &flat);
    GV_GeoVertex v[4] = {};
    float corners[4][2] = {{-0.9f, -0.9f}, {-0.3f, -0.9f}, {-0.3f, -0.3f}, {-0.9f, -0.3f}};
    for (int i = 0; i < 4; i++) {
        v[i].pos[0] = corners[i][0];
        v[i].pos[1] = corners[i][1];
        v[i].pos[2] = 0.9f;  // outside -0.5..0.5: must not be clipped
        v[i].color[0] = 1.0f;
        v[i].color[1] = 0.8f;
        v[i].color[3] = 1.0f;
    }
    GV_geo_add_polygon(geo, v, 4);
    GV_Obd *obd = nullptr;
    GV_obd_open("SCREEN_QUAD", &obd);
    GVI_obd_set_geometry(obd, geo, geo->box, 0);
    GV_obd_set_view_slot(obd, GV_VIEW_SCREEN);
    GV_obd_set_priority(obd, 2000);
    GV_obd_close(obd);
    return obd;
}

void build_scene()
{
    GV_Fbf *fbf;
    GV_Scn *scn;
    GV_Chn *chn;
    GV_Cam *cam;
    GV_Fog *fog;
    GV_Lsr *sun;
    GV_fbf_create(&fbf);
    GV_scn_create(&scn);
    GV_chn_create(&chn);
    GV_cam_create(&cam);
    GV_fog_create(&fog);
    GV_lsr_create(&sun);
    GV_fbf_apply(fbf, chn);
    GV_chn_set_scene(chn, scn);
    GV_chn_set_camera(chn, cam);
    const float erase[4] = {0.2f, 0.3f, 0.5f, 1.0f};
    GV_chn_set_erase_color(chn, erase);
    const float viewport[4] = {-1, 1, -0.8f, 0.8f};
    GV_chn_set_viewport(chn, viewport);
    GV_fog_set_type(fog, 0);
    const float fog_color[4] = {0.2f, 0.3f, 0.5f, 1.0f};
    GV_fog_set_color(fog, fog_color);
    const float ramp[2][2] = {{5.0f, 0.0f}, {40.0f, 1.0f}};
    GV_fog_set_ramp(fog, 2, ramp);
    GV_scn_set_fog(scn, fog);
    const float dir[3] = {0.5f, 1.0f, 0.8f};
    GV_lsr_set_direction(sun, dir);
    GV_scn_add_light(scn, sun);
    const float red[4] = {0.9f, 0.2f, 0.1f, 1.0f}, green[4] = {0.2f, 0.8f, 0.3f, 1.0f};
    GV_Obi *cube = test_instance(test_box_definition("PICTURE_CUBE", 1.5f, red), 0, 0, -14);
    const float turn[3] = {0.4f, 0.6f, 0.0f};
    GV_obi_set_rotation(cube, turn);
    GV_Obi *distant = test_instance(test_box_definition("FOGGED_CUBE", 3.0f, green), 6, 0, -35);
    GV_scn_add_object(scn, cube);
    GV_scn_add_object(scn, distant);
    GV_Obi *quad = nullptr;
    GV_obi_create(screen_quad(), &quad);
    GV_scn_add_object(scn, quad);
}

} // namespace

TEST(Picture, LitCubeFogAndScreenQuad)
{
    const GV_Application app = {nullptr, build_scene, nullptr, nullptr, nullptr};
    GV_sys_set_application(&app);
    GV_sys_set_user_init(build_scene);
    GV_sys_init();
    GV_sys_set_run_state(GV_RUN_RUNNING);
    // Draw once more without swapping afterwards, then read the picture back.
    GV_sys_frame();
    GVI_fbf_draw_all(false, nullptr);
    std::vector<unsigned char> rgba = test_read_picture(640, 480);
    int stats[GV_STAT_COUNT];
    GV_sys_inq_statistics(stats);
    EXPECT_EQ(stats[GV_STAT_POLYGONS_TOTAL], 26);  // two cubes and the quad
    EXPECT_EQ(stats[GV_STAT_POLYGONS_DRAWN], 26);
    EXPECT_EQ(stats[GV_STAT_INSTANCES_DRAWN], 3);
    EXPECT_EQ(stats[GV_STAT_CHANNELS_DRAWN], 1);
    EXPECT_EQ(stats[GV_STAT_SWAPS], 1);
    // The bands left by the viewport are erased, not drawn.
    for (int y : {0, 20, 460, 479}) {
        const unsigned char *p = &rgba[((size_t)y * 640 + 320) * 4];
        EXPECT_NEAR(p[0], 51, 2) << "row " << y;
        EXPECT_NEAR(p[2], 128, 2) << "row " << y;
    }
    EXPECT_EQ(test_compare_with_reference(kData, "lit_cube.png", rgba, 640, 480, 12, 200), "");
    GV_sys_shutdown();
}

namespace {

// A black-erased channel whose fog turns opaque at 40, looking at a cube at
// 100 that the fog's distance cuts away.
void build_fogged_distance()
{
    GV_Fbf *fbf;
    GV_Scn *scn;
    GV_Chn *chn;
    GV_Cam *cam;
    GV_Fog *fog;
    GV_fbf_create(&fbf);
    GV_scn_create(&scn);
    GV_chn_create(&chn);
    GV_cam_create(&cam);
    GV_fog_create(&fog);
    GV_fbf_apply(fbf, chn);
    GV_chn_set_scene(chn, scn);
    GV_chn_set_camera(chn, cam);
    GV_chn_set_far(chn, 800000.0f);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GV_chn_set_erase_color(chn, black);
    const float warm[4] = {1.0f, 0.92f, 0.68f, 1.0f};
    GV_fog_set_color(fog, warm);
    GV_fog_set_far(fog, 40.0f);
    GV_scn_set_fog(scn, fog);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    GV_scn_add_object(scn, test_instance(test_box_definition("CUT_AWAY_CUBE", 10.0f, grey), 0, 0, -100));
}

} // namespace

// Where the fog cuts the drawing short, the picture beyond is the fog's
// colour (as the geometry there would have been drawn), not the erase
// colour; without fog the erase colour shows.
TEST(Picture, FogCutDistanceShowsTheFogColour)
{
    const GV_Application app = {nullptr, build_fogged_distance, nullptr, nullptr, nullptr};
    GV_sys_set_application(&app);
    GV_sys_set_user_init(build_fogged_distance);
    GV_sys_init();
    GV_sys_set_run_state(GV_RUN_RUNNING);
    struct Case {
        int fog_on;
        unsigned char rgb[3];
    } cases[] = {{1, {255, 235, 173}}, {0, {0, 0, 0}}};
    for (const Case &c : cases) {
        GV_sys_set_state(GV_STATE_FOG, c.fog_on);
        GV_sys_frame();
        GVI_fbf_draw_all(false, nullptr);
        std::vector<unsigned char> rgba = test_read_picture(640, 480);
        for (int y : {5, 240}) {  // an empty corner, and the middle where the cube is cut away
            const unsigned char *p = &rgba[((size_t)y * 640 + (y == 5 ? 5 : 320)) * 4];
            if (!c.fog_on && y == 240) continue;  // without fog the cube itself shows there
            for (int k = 0; k < 3; k++) EXPECT_NEAR(p[k], c.rgb[k], 2) << "fog " << c.fog_on << " row " << y;
        }
    }
    GV_sys_set_state(GV_STATE_FOG, 1);
    GV_sys_shutdown();
}
