// Trails, smoke and animated sequences drawn off-screen by the engine's own
// frames (fixed clock step) and compared with reference pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/media/sequence.h"
#include "engine/media/smoke.h"
#include "engine/media/texture.h"
#include "engine/media/trail.h"
#include "engine/run/loop.h"
#include "engine/scene/camera.h"
#include "engine/scene/channel.h"
#include "engine/scene/fbf.h"
#include "engine/scene/light.h"
#include "engine/scene/scene.h"
#include "tests/engine/media/media_test_util.h"
#include "tests/support/image_compare.h"
#include "tests/support/scene_fixture.h"

namespace {

// Folder of reference pictures that test_compare_with_reference looks names up in.
const std::string kData = std::string(VOLO_SOURCE_DIR) + "/tests/engine/media/data";

// Objects filled in by build_world during GV_sys_init and shared by every test in the suite.
struct World {
    GV_Scn *scene = nullptr;
    GV_Cam *camera = nullptr;
    GV_Txr *smoke_texture = nullptr;
};
World g_world;
// Created in SetUpTestSuite before the fixtures are written and deleted after shutdown;
// build_world takes the puff path from it.
MediaTempDir *g_dir = nullptr;

// Fixture images: a trail texture (white, alpha a soft band across s), a
// smoke puff (white, alpha a round soft blob) and sequence frames (a ring of
// one colour per frame, clear outside).
void write_fixtures()
{
    // Both 32 by 32 with two channels per texel, white intensity then alpha, rows in y order.
    std::vector<uint8_t> band, puff;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            // s is the texel centre in 0..1 and d its distance from the centre line, so alpha is
            // 255(1-d²): x=0 gives d≈0.97 and alpha 15, x=16 gives d≈0.03 and alpha 254.
            float s = (x + 0.5f) / 32.0f, d = std::fabs(2.0f * s - 1.0f);
            band.insert(band.end(), {255, (uint8_t)(255 * (1.0f - d * d))});
            // r is 1 at the middle of each edge, so the corners lie beyond it and stay fully
            // clear.
            float r = std::hypot(x - 15.5f, y - 15.5f) / 15.5f;
            puff.insert(puff.end(), {255, (uint8_t)(r >= 1.0f ? 0 : 255 * (1.0f - r * r))});
        }
    // Written into the folder that becomes TXTPATH, where TrailsOfEveryStyle expects the default
    // trail texture to be found.
    media_write_sgi(g_dir->file("gvu_trails.inta"), 32, 32, 2, band, true);
    media_write_sgi(g_dir->file("puff.inta"), 32, 32, 2, puff, true);
    const uint8_t colours[4][3] = {{255, 60, 40}, {250, 200, 40}, {60, 220, 90}, {70, 120, 255}};
    for (int k = 0; k < 4; k++) {
        std::vector<uint8_t> ring;
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                float r = std::hypot(x - 15.5f, y - 15.5f);
                // The inner radius grows by one texel per frame, from 8 for frame 0 to 11 for
                // frame 3, so frames differ in thickness as well as colour.
                bool in = r > 8.0f + k && r < 14.0f;
                bool mark = x > 14 && x < 17 && y > 2 && y < 12;  // a bar at the bottom shows the orientation
                ring.insert(ring.end(), {colours[k][0], colours[k][1], colours[k][2], (uint8_t)(in || mark ? 255 : 0)});
            }
        // ring0.rgba to ring3.rgba are the bare names SequencesShowTheirCurrentFrame adds as
        // frames.
        media_write_sgi(g_dir->file("ring" + std::to_string(k) + ".rgba"), 32, 32, 4, ring);
    }
}

// Registered both as the application's init routine and as the user init, so the engine runs it
// inside GV_sys_init.
void build_world()
{
    GV_Fbf *fbf;
    GV_Chn *chn;
    GV_Lsr *sun;
    GV_fbf_create(&fbf);
    GV_scn_create(&g_world.scene);
    GV_chn_create(&chn);
    GV_cam_create(&g_world.camera);
    GV_lsr_create(&sun);
    GV_fbf_apply(fbf, chn);
    GV_chn_set_scene(chn, g_world.scene);
    GV_chn_set_camera(chn, g_world.camera);
    // RGBA background, which shows in every reference picture.
    const float erase[4] = {0.1f, 0.15f, 0.3f, 1.0f};
    GV_chn_set_erase_color(chn, erase);
    const float dir[3] = {0.3f, 1.0f, 0.6f};
    GV_lsr_set_direction(sun, dir);
    GV_scn_add_light(g_world.scene, sun);
    // Made before the end of initialisation, defined by it.
    GV_txr_create(&g_world.smoke_texture);
    // Only the name and file are set here; PendingTextureDefinedByInitialisation then checks that
    // the texture is defined.
    GV_txr_set_name(g_world.smoke_texture, "GVU_SMOKE_TEXTURE");
    GV_txr_set_file_name(g_world.smoke_texture, g_dir->file("puff.inta").c_str());
}

// Places the camera on the y axis at height y, pitched by pitch.
void look_from(float y, float pitch)
{
    const float pos[3] = {0, y, 0}, rot[3] = {pitch, 0, 0};
    GV_cam_set_position_rotation(g_world.camera, 0, pos, rot);
}

// An instance of an empty definition, opened and closed with nothing between; it serves only as a
// moving point for a trail.
GV_Obi *plain_source()
{
    GV_Obd *obd = nullptr;
    GV_obd_open("SOURCE", &obd);
    GV_obd_close(obd);
    GV_Obi *obi = nullptr;
    GV_obi_create(obd, &obi);
    return obi;
}

void place(GV_Obi *obi, float x, float y, float z)
{
    const float p[3] = {x, y, z};
    GV_obi_set_position(obi, p);
}

// The picture of the present state, drawn once more without a swap.
std::vector<unsigned char> picture()
{
    // 640 by 480 is the size every reference comparison in this suite assumes.
    GVI_fbf_draw_all(false, nullptr);
    return test_read_picture(640, 480);
}

class EffectPictures : public testing::Test {
protected:
    // Fixtures and environment come before GV_sys_init so it can see TXTPATH and the clock step;
    // the fixed step of about 1/30 s makes each GV_sys_frame independent of wall time.
    static void SetUpTestSuite()
    {
        g_dir = new MediaTempDir("effect_pictures");
        write_fixtures();
        setenv("TXTPATH", g_dir->path.c_str(), 1);
        setenv("GV_ENV_CLOCK_STEP", "0.0333333", 1);
        // Static, so the structure handed to GV_sys_set_application stays valid for the whole
        // suite.
        static const GV_Application app = {nullptr, build_world, nullptr, nullptr, nullptr};
        GV_sys_set_application(&app);
        GV_sys_set_user_init(build_world);
        GV_sys_init();
        GV_sys_set_run_state(GV_RUN_RUNNING);
    }
    static void TearDownTestSuite()
    {
        // The engine is shut down before the folder its textures were named from is deleted.
        GV_sys_shutdown();
        delete g_dir;
    }
};

} // namespace

TEST_F(EffectPictures, PendingTextureDefinedByInitialisation)
{
    int defined = 0;
    GV_txr_inq_defined(g_world.smoke_texture, &defined);
    EXPECT_EQ(defined, 1);
}

// Three trails of styles 0, 2 and 3, each following its own source through 60 frames before the
// picture is taken.
TEST_F(EffectPictures, TrailsOfEveryStyle)
{
    // Game-sized distances: the merge tolerance is 3 world units.
    look_from(300.0f, -0.35f);
    GV_Obi *src[3], *trail[3];
    const float colours[3][4] = {{1.0f, 0.9f, 0.2f, 1.0f}, {0.3f, 0.9f, 1.0f, 0.6f}, {1.0f, 0.55f, 0.1f, 1.0f}};
    const int styles[3] = {0, 2, 3};
    for (int i = 0; i < 3; i++) {
        src[i] = plain_source();
        ASSERT_EQ(GVU_trail_create(&trail[i]), 0);
        GVU_trail_set_style(trail[i], styles[i]);
        GVU_trail_set_color(trail[i], colours[i]);
        GVU_trail_set_source(trail[i], src[i]);
        GV_scn_add_object(g_world.scene, trail[i]);
    }
    // The default trail texture came from the search path.
    GV_Txr *texture = nullptr;
    GV_txr_inq_by_name("GVU_TRAIL_TEXTURE", &texture);
    int defined = 0;
    GV_txr_inq_defined(texture, &defined);
    EXPECT_EQ(defined, 1);
    GVU_trail_set_line(trail[0], 3.0f, 1, 0xFFFF);
    GVU_trail_set_width(trail[1], 25.0f);
    GVU_trail_set_roll(trail[1], 0.3f);
    GVU_trail_set_width(trail[2], 70.0f);
    const float tex_scale[2] = {70.0f, 100.0f};
    GVU_trail_set_texture_scale(trail[2], tex_scale);
    // Trail 0 is emitted 40 units above its source, carried by the source's transform.
    const float offset[3] = {0, 40, 0};
    GVU_trail_set_offset(trail[0], offset);
    // Each source moves 8.5 units in x per frame, from -260 to 241.5, while y and z follow waves.
    for (int f = 0; f < 60; f++) {
        float x = -260.0f + 8.5f * f;
        place(src[0], x, 100.0f + 50.0f * std::sin(f * 0.15f), -900.0f);
        place(src[1], x, -20.0f + 30.0f * std::sin(f * 0.1f), -800.0f - 120.0f * std::sin(f * 0.08f));
        place(src[2], x, -140.0f, -750.0f + 100.0f * std::cos(f * 0.12f));
        GV_sys_frame();
    }
    // At most one point is added per frame, so a count below 60 shows that merging took place.
    int n = 0;
    GVU_trail_inq_point_count(trail[2], &n);
    EXPECT_GT(n, 5);
    EXPECT_LT(n, 60);  // merged where the path runs straight
    // An empty string means the picture matched the reference.
    EXPECT_EQ(test_compare_with_reference(kData, "trails.png", picture(), 640, 480, 12, 300), "");
    // Removing each trail from the scene before freeing it and its source leaves only the shared
    // world for the next test.
    for (int i = 0; i < 3; i++) {
        GV_scn_remove_object(g_world.scene, trail[i]);
        GVU_trail_free(trail[i]);
        GV_obi_free(src[i]);
    }
}

// A red box at (12, 0, -95) with the smoke source at (-6, -16, -70), between the camera and the
// box.
TEST_F(EffectPictures, SmokeRisingInFrontOfABox)
{
    look_from(0.0f, 0.0f);
    const float red[4] = {0.9f, 0.2f, 0.15f, 1.0f};
    GV_Obi *box = test_instance(test_box_definition("SMOKE_BOX", 8.0f, red), 12, 0, -95);
    GV_scn_add_object(g_world.scene, box);
    GV_Obi *smoke = nullptr;
    ASSERT_EQ(GVU_smk_create(&smoke), 0);
    const float pos[3] = {-6, -16, -70};
    GVU_smk_set_position(smoke, pos);
    GVU_smk_set_rate(smoke, 8.0f);
    // Table keys are puff ages in seconds: size 5 to 16 over 3 s, colour from grey at 0.9 alpha to
    // white at zero alpha by 3 s, velocity from (0,16,0) to (12,9,0); colors holds three RGBA rows
    // and velocities two xyz rows.
    const float size_times[2] = {0, 3}, sizes[2] = {5, 16};
    const float color_times[3] = {0, 1, 3}, colors[12] = {0.5f, 0.5f, 0.5f, 0.9f, 0.8f, 0.8f, 0.8f, 0.7f,
                                                           1.0f, 1.0f, 1.0f, 0.0f};
    const float vel_times[2] = {0, 3}, velocities[6] = {0, 16, 0, 12, 9, 0};
    GVU_smk_set_size_table(smoke, 2, size_times, sizes);
    GVU_smk_set_color_table(smoke, 3, color_times, colors);
    GVU_smk_set_velocity_table(smoke, 2, vel_times, velocities);
    GVU_smk_start(smoke);
    GV_scn_add_object(g_world.scene, smoke);
    // 75 frames of about 1/30 s make 2.5 s of emission.
    for (int f = 0; f < 75; f++) GV_sys_frame();
    int puffs = 0;
    GVU_smk_inq_puff_count(smoke, &puffs);
    // At 8 a second, 2.5 s gives about 20 puffs, none older than the 3 s tables yet, so 15 leaves
    // a margin.
    EXPECT_GE(puffs, 15);
    EXPECT_EQ(test_compare_with_reference(kData, "smoke.png", picture(), 640, 480, 12, 300), "");
    GV_scn_remove_object(g_world.scene, smoke);
    GV_scn_remove_object(g_world.scene, box);
    GVU_smk_free(smoke);
    GV_obi_free(box);
}

// Two instances of one sequence: a shows one frame per engine frame, b runs at 8 frames a second.
TEST_F(EffectPictures, SequencesShowTheirCurrentFrame)
{
    look_from(0.0f, 0.0f);
    GV_Obd *seq = nullptr;
    ASSERT_EQ(GVU_ani_create(&seq), 0);
    GV_obd_set_name(seq, "RINGS");
    // Bare names of the files written into the TXTPATH folder.
    for (int k = 0; k < 4; k++) ASSERT_EQ(GVU_ani_add_frame(seq, ("ring" + std::to_string(k) + ".rgba").c_str()), 0);
    const float grey[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    // A grey wall behind the sequences at z -50, so their clear texels show the wall.
    GV_Obi *wall = test_instance(test_box_definition("SEQ_WALL", 6.0f, grey), 0, 0, -50);
    GV_scn_add_object(g_world.scene, wall);
    // One per engine frame, and one at 8 frames a second.
    GV_Obi *a = nullptr, *b = nullptr;
    GV_obi_create(seq, &a);
    GV_obi_create(seq, &b);
    for (GV_Obi *obi : {a, b}) {
        const float scale[3] = {9, 9, 9};
        // Enlarged ninefold on every axis.
        GV_obi_set_scaling(obi, scale);
        GVU_ani_set_loops(obi, GVU_ANI_FOREVER);
        GVU_ani_set_running(obi, 1);
        GV_scn_add_object(g_world.scene, obi);
    }
    place(a, -7, 0, -36);
    place(b, 7, 0, -36);
    GVU_ani_set_rate(b, 8.0f);
    // Six steps of 1/30 s after b's first frame make 0.2 s; at 8 a second that is 1.6 frames, so
    // frame 1 shows.
    for (int f = 0; f < 7; f++) GV_sys_frame();
    int fa = -1, fb = -1;
    GVU_ani_inq_frame(a, &fa);
    GVU_ani_inq_frame(b, &fb);
    EXPECT_EQ(fa, 2);  // frames 0,1,2,3,0,1,2
    EXPECT_EQ(fb, 1);  // 0.2 s after its first frame at 8 a second
    EXPECT_EQ(test_compare_with_reference(kData, "sequences.png", picture(), 640, 480, 12, 300), "");
    // Instances are freed, but the sequence definition seq is left.
    for (GV_Obi *obi : {a, b, wall}) {
        GV_scn_remove_object(g_world.scene, obi);
        GV_obi_free(obi);
    }
}
