// Trails, smoke and animated sequences driven step by step: the trail's
// points (merging, length, ring, offset, a freed source), the smoke's
// settings, emission and end, and a sequence's frames, loops and end routine.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/gvmath.h"
#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/core/settings.h"
#include "engine/core/simlist.h"
#include "engine/core/timing.h"
#include "engine/media/sequence.h"
#include "engine/media/smoke.h"
#include "engine/media/texture.h"
#include "engine/media/trail.h"
#include "engine/render/hw.h"
#include "tests/engine/media/media_test_util.h"
#include "tests/support/capture.h"

namespace {

GV_Obi *plain_instance(const char *name)
{
    GV_Obd *obd = nullptr;
    GV_obd_open(name, &obd);
    GV_obd_close(obd);
    GV_Obi *obi = nullptr;
    GV_obi_create(obd, &obi);
    return obi;
}

void move_to(GV_Obi *obi, float x, float y, float z)
{
    const float p[3] = {x, y, z};
    GV_obi_set_position(obi, p);
}

std::vector<float> point_of(GV_Obi *trail, int i)
{
    float p[3];
    GVU_trail_inq_point(trail, i, p);
    return {p[0], p[1], p[2]};
}

int points(GV_Obi *trail)
{
    int n = -1;
    GVU_trail_inq_point_count(trail, &n);
    return n;
}

class Effects : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(GVL_hw_open_context(), 0);
        GVI_txr_init();
    }
    static void TearDownTestSuite() { GVL_hw_shutdown(); }
    void SetUp() override { GVI_timing_init(0.1); }  // every frame lasts 0.1 s
};

} // namespace

TEST_F(Effects, TrailMergesPointsOnAStraightPath)
{
    for (int merging : {1, 0}) {
        GV_Obi *src = plain_instance("SRC"), *trail = nullptr;
        ASSERT_EQ(GVU_trail_create(&trail), 0);
        GVU_trail_set_point_merging(trail, merging);
        GVU_trail_set_source(trail, src);
        for (int i = 0; i < 10; i++) {
            move_to(src, 10.0f * i, 0, 0);
            GVI_trail_frame();
        }
        GVI_trail_frame();  // the source did not move: no new point
        // Merged: the start, the second point and the moving end.
        ASSERT_EQ(points(trail), merging ? 3 : 10);
        EXPECT_EQ(point_of(trail, points(trail) - 1), (std::vector<float>{90, 0, 0}));
        // The corner of a bend stays; the new straight leg merges again.
        move_to(src, 90, 0, 50);
        GVI_trail_frame();
        move_to(src, 90, 0, 100);
        GVI_trail_frame();
        EXPECT_EQ(points(trail), merging ? 4 : 12);
        if (merging) {
            EXPECT_EQ(point_of(trail, 2), (std::vector<float>{90, 0, 0}));
        }
        GVU_trail_free(trail);
        GV_obi_free(src);
    }
}

TEST_F(Effects, TrailLengthRingAndOffset)
{
    GV_Obi *src = plain_instance("SRC"), *trail = nullptr;
    GVU_trail_create(&trail);
    GVU_trail_set_point_merging(trail, 0);
    GVU_trail_set_source(trail, src);
    // The ring holds the newest 256 points.
    for (int i = 0; i < 300; i++) {
        move_to(src, (float)i, (float)(i % 2), 0);
        GVI_trail_frame();
    }
    EXPECT_EQ(points(trail), 256);
    EXPECT_EQ(point_of(trail, 0)[0], 44.0f);
    EXPECT_EQ(point_of(trail, 255)[0], 299.0f);
    // Fewer kept: the oldest go; none kept: nothing grows.
    EXPECT_EQ(GVU_trail_set_length(trail, -1), -1);
    EXPECT_EQ(GVU_trail_set_length(trail, 9), 0);
    EXPECT_EQ(points(trail), 9);
    EXPECT_EQ(point_of(trail, 0)[0], 291.0f);
    GVU_trail_set_length(trail, 0);
    EXPECT_EQ(points(trail), 0);
    move_to(src, 1000, 0, 0);
    GVI_trail_frame();
    EXPECT_EQ(points(trail), 0);

    // The emission point is the offset carried by the source's transform.
    GVU_trail_set_length(trail, 20);
    GVU_trail_reset(trail);
    const float offset[3] = {0, 0, 5}, turn[3] = {0, 1.5707964f, 0};
    GVU_trail_set_offset(trail, offset);
    GV_obi_set_rotation(src, turn);
    move_to(src, 100, 10, 0);
    GVI_trail_frame();
    float expect[3];
    GV_mat_transform_point(offset, GVI_obi_world_matrix(src), expect);
    std::vector<float> p = point_of(trail, 0);
    EXPECT_NEAR(p[0], expect[0], 1e-4);
    EXPECT_NEAR(p[1], 10.0f, 1e-4);
    EXPECT_NEAR(std::fabs(p[0] - 100.0f), 5.0f, 1e-4);  // turned a quarter: the offset lies along x
    GVU_trail_free(trail);
    GV_obi_free(src);
}

TEST_F(Effects, TrailOfAFreedSourceStopsGrowingAndStays)
{
    GV_Obi *src = plain_instance("SRC"), *trail = nullptr;
    GVU_trail_create(&trail);
    GVU_trail_set_source(trail, src);
    GVU_trail_set_point_merging(trail, 0);
    for (int i = 0; i < 5; i++) {
        move_to(src, 0, 0, -10.0f * i);
        GVI_trail_frame();
    }
    GV_obi_free(src);
    // A new instance may take the freed record: it is not the source.
    GV_Obi *other = plain_instance("OTHER");
    move_to(other, 500, 0, 0);
    GVI_trail_frame();
    EXPECT_EQ(points(trail), 5);
    EXPECT_EQ(point_of(trail, 4)[2], -40.0f);
    EXPECT_EQ(GVU_trail_reset(trail), 0);
    EXPECT_EQ(points(trail), 0);

    // Freed through the instance module: the trail is gone too.
    GV_obi_free(trail);
    EXPECT_EQ(GVU_trail_set_width(trail, 2.0f), -1);
    EXPECT_EQ(GVU_trail_set_width(other, 2.0f), -1);  // not a trail
    EXPECT_EQ(GVU_trail_set_style(other, 2), -1);
    GVI_trail_frame();
    GV_obi_free(other);
}

TEST_F(Effects, SmokeSettingsAreClamped)
{
    GV_Obi *smoke = nullptr;
    ASSERT_EQ(GVU_smk_create(&smoke), 0);
    GVU_smk_set_decay(smoke, 1.5f);
    GVU_smk_set_rate(smoke, -3.0f);
    GVU_smk_set_duration(smoke, -1.0f);
    GVU_smk_set_count(smoke, -5);
    float duration, rate, decay;
    int count;
    GVU_smk_inq_settings(smoke, &duration, &rate, &decay, &count);
    EXPECT_EQ(decay, 1.0f);
    EXPECT_EQ(rate, 0.0f);
    EXPECT_EQ(duration, 0.0f);
    EXPECT_EQ(count, 0);
    GVU_smk_set_decay(smoke, 0.25f);
    GVU_smk_inq_settings(smoke, nullptr, nullptr, &decay, nullptr);
    EXPECT_EQ(decay, 0.25f);
    const float times[2] = {1.0f, 0.5f}, sizes[2] = {1, 2};
    EXPECT_EQ(GVU_smk_set_size_table(smoke, 2, times, sizes), -1);  // keys out of order
    EXPECT_EQ(GVU_smk_set_size_table(smoke, 0, times, sizes), -1);
    EXPECT_EQ(GVU_smk_set_size_table(smoke, 1, times, sizes), 0);
    EXPECT_EQ(GVU_smk_free(smoke), 0);
    EXPECT_EQ(GVU_smk_free(smoke), -1);
}

namespace {
int g_smoke_ends = 0;
int count_and_free(GV_Obi *obi)
{
    g_smoke_ends++;
    return GVU_smk_free(obi);
}
} // namespace

TEST_F(Effects, SmokeEmitsForItsDurationThenEndsOnce)
{
    GV_Obi *smoke = nullptr;
    GVU_smk_create(&smoke);
    GVU_smk_set_rate(smoke, 10.0f);      // one puff per 0.1 s frame
    GVU_smk_set_duration(smoke, 1.0f);   // ten frames
    const float times[2] = {0.0f, 2.0f}, colors[8] = {1, 1, 1, 1, 1, 1, 1, 0};
    GVU_smk_set_color_table(smoke, 2, times, colors);  // puffs live 2 s
    GVU_smk_set_routine(smoke, count_and_free);
    g_smoke_ends = 0;
    GVI_sim_pass();
    int puffs = -1;
    GVU_smk_inq_puff_count(smoke, &puffs);
    EXPECT_EQ(puffs, 0);  // not started: inactive
    GVU_smk_start(smoke);
    for (int frame = 1; frame <= 10; frame++) GVI_sim_pass();
    int emitting = 1;
    GVU_smk_inq_emitting(smoke, &emitting);
    GVU_smk_inq_puff_count(smoke, &puffs);
    EXPECT_EQ(emitting, 0);
    EXPECT_EQ(puffs, 11);  // the first leaves at once, then ten more
    int frames = 10;
    while (g_smoke_ends == 0 && frames < 100) {
        GVI_sim_pass();
        frames++;
    }
    EXPECT_EQ(g_smoke_ends, 1);
    EXPECT_NEAR(frames, 30, 1);  // the last puff, born at 1.0 s, is gone at 3.0 s
    int valid = 1;
    GV_obi_inq_valid(smoke, &valid);
    EXPECT_EQ(valid, 0);  // the end routine freed it
    GVI_sim_pass();
    EXPECT_EQ(g_smoke_ends, 1);

    // Decay fades puffs before their table ends; a count caps the emission.
    GVU_smk_create(&smoke);
    GVU_smk_set_rate(smoke, 100.0f);
    GVU_smk_set_count(smoke, 25);
    GVU_smk_set_decay(smoke, 0.5f);  // halves every 1/30 s: gone in 0.3 s
    GVU_smk_start(smoke);
    GVI_sim_pass();
    GVU_smk_inq_puff_count(smoke, &puffs);
    EXPECT_EQ(puffs, 11);  // 1 + 100 x 0.1
    GVI_sim_pass();
    GVI_sim_pass();
    GVU_smk_inq_emitting(smoke, &emitting);
    EXPECT_EQ(emitting, 0);
    for (int i = 0; i < 4; i++) GVI_sim_pass();
    GVU_smk_inq_puff_count(smoke, &puffs);
    EXPECT_EQ(puffs, 0);
    GVU_smk_free(smoke);
}

namespace {
int g_ani_ends = 0;
GV_Obi *g_ani_ended = nullptr;
int count_end(GV_Obi *obi, void *data)
{
    g_ani_ends++;
    g_ani_ended = obi;
    EXPECT_EQ(data, nullptr);
    return 0;
}
} // namespace

TEST_F(Effects, SequenceOfTenFramesAtEngineRatePlaysOnce)
{
    MediaTempDir dir("ani_test");
    GV_Obd *seq = nullptr;
    ASSERT_EQ(GVU_ani_create(&seq), 0);
    GV_obd_set_name(seq, "BOOM");
    // Frame 3 reuses a texture of its root name that exists already.
    GV_Txr *existing = nullptr;
    GV_txr_create(&existing);
    GV_txr_set_name(existing, "boom03");
    for (int i = 0; i < 10; i++) {
        std::string file = dir.file("boom0" + std::to_string(i) + ".rgb");
        media_write_sgi(file, 4, 4, 3, media_solid(4, 4, {(uint8_t)(i * 20), 0, 0}));
        ASSERT_EQ(GVU_ani_add_frame(seq, file.c_str()), 0) << file;
    }
    EXPECT_EQ(GVU_ani_add_frame(seq, dir.file("missing.rgb").c_str()), -1);
    int frames = 0;
    GVU_ani_inq_frame_count(seq, &frames);
    EXPECT_EQ(frames, 10);
    GV_Txr *t3 = nullptr;
    GV_txr_inq_by_name("boom03", &t3);
    EXPECT_EQ(t3, existing);
    GV_Txr *missing = nullptr;
    GV_txr_inq_by_name("missing", &missing);
    EXPECT_EQ(missing, nullptr);

    GV_Obi *obi = nullptr;
    ASSERT_EQ(GV_obi_create(seq, &obi), 0);
    GVU_ani_set_loops(obi, 1);
    GVU_ani_set_end_routine(obi, count_end);
    GVU_ani_set_running(obi, 1);
    g_ani_ends = 0;
    // Engine frames 1..10 show frames 0..9.
    for (int frame = 1; frame <= 10; frame++) {
        GVI_sim_pass();
        int shown = -1, running = 0;
        GVU_ani_inq_frame(obi, &shown);
        GVU_ani_inq_running(obi, &running);
        EXPECT_EQ(shown, frame - 1);
        EXPECT_EQ(running, 1);
    }
    EXPECT_EQ(g_ani_ends, 0);
    GVI_sim_pass();  // the wrap after ten frames ends the only loop
    int running = 1;
    GVU_ani_inq_running(obi, &running);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(g_ani_ends, 1);
    EXPECT_EQ(g_ani_ended, obi);
    for (int i = 0; i < 15; i++) GVI_sim_pass();
    EXPECT_EQ(g_ani_ends, 1);

    // Each instance plays its own copy: at 10 frames a second and 0.1 s
    // per engine frame it also shows one frame per engine frame, loops twice.
    GV_Obi *second = nullptr;
    GV_obi_create(seq, &second);
    GVU_ani_set_rate(second, 10.0f);
    GVU_ani_set_loops(second, 2);
    GVU_ani_set_end_routine(second, count_end);
    GVU_ani_set_running(second, 1);
    int shown = 0;
    for (int i = 0; i < 15; i++) GVI_sim_pass();
    GVU_ani_inq_frame(second, &shown);
    EXPECT_EQ(shown, 4);
    for (int i = 0; i < 6; i++) GVI_sim_pass();
    EXPECT_EQ(g_ani_ends, 2);
    EXPECT_EQ(GVU_ani_set_loops(second, -2), -1);
    EXPECT_EQ(GVU_ani_set_loops(second, GVU_ANI_FOREVER), 0);
    EXPECT_EQ(GVU_ani_set_loops(plain_instance("NOT_A_SEQUENCE"), 1), -1);
    GV_obi_free(obi);
    GV_obi_free(second);
}

TEST_F(Effects, SmokeDefaultTextureFromTheEnvironmentOrWithAWarning)
{
    MediaTempDir dir("smoke_texture");
    auto drop_texture = [] {
        GV_Txr *t = nullptr;
        GV_txr_inq_by_name("GVU_SMOKE_TEXTURE", &t);
        if (t) GV_txr_free(t);
    };
    auto start_smoke = [] {
        GV_Obi *smoke = nullptr;
        GVU_smk_create(&smoke);
        std::string out = capture_errors([&] {
            GVU_smk_start(smoke);
        });
        GVU_smk_free(smoke);
        return out;
    };
    drop_texture();
    unsetenv("GVU_ENV_SMOKE_TEXTURE");
    GVI_settings_read();
    std::string out = start_smoke();
    EXPECT_NE(out.find("GVU_smk: warning: smoke default texture creation had problems: gvu_smk.rgba\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(start_smoke(), "");  // the texture exists now, if undefined: no second warning

    drop_texture();
    media_write_sgi(dir.file("puff.rgba"), 8, 8, 4, media_solid(8, 8, {255, 255, 255, 128}));
    setenv("GVU_ENV_SMOKE_TEXTURE", dir.file("puff.rgba").c_str(), 1);
    GVI_settings_read();
    out = start_smoke();
    EXPECT_EQ(out.find("warning"), std::string::npos) << out;
    GV_Txr *t = nullptr;
    GV_txr_inq_by_name("GVU_SMOKE_TEXTURE", &t);
    int defined = 0;
    GV_txr_inq_defined(t, &defined);
    EXPECT_EQ(defined, 1);
    unsetenv("GVU_ENV_SMOKE_TEXTURE");
    GVI_settings_read();
    drop_texture();
}
