// The water world on the generated data: a run starts under water with its
// sea floor, sharks and corals in a fog that darkens with depth; crossing the
// surface sweeps the scene and builds the other layer; every new run builds
// its layer; the sharks' flip-book, the sliding textures, the sun's glitter,
// and the craft held above the sea floor and inside the sea.
#include <cmath>
#include <set>
#include <utility>

#include "engine/media/smoke.h"
#include "engine/media/trail.h"
#include "game/flight/object_state.h"
#include "game/worlds/place_object.h"
#include "game/worlds/water.h"
#include "tests/game/worlds/data_world_fixture.h"
#include "tests/support/scene_fixture.h"

namespace {

constexpr float kStart[3] = {-98155, 4836, -2362};
const char *const kUnderWaterModels[] = {"WATFLR", "WATER", "WATER2", "WATER3", "WATER4", "WATER5"};
const char *const kSurfaceModels[] = {"WATTOP", "WATER8", "WATER9"};

class WaterWorld : public DataWorldTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(enter(kWater, "WATFLR")) << "no water world in the data tree";
        start_run();
        UpdateWater();
    }
    // One frame with the craft at height y (at the start's x and z).
    static void frame_at(float y)
    {
        place_craft(kStart[0], y, kStart[2]);
        UpdateWater();
    }
    static std::set<std::pair<int, int>> coral_spots()
    {
        std::set<std::pair<int, int>> spots;
        for (GV_Obi *coral : roots("CORAL")) {
            float p[3];
            GV_obi_inq_position(coral, p);
            spots.insert({(int)p[0], (int)p[2]});
        }
        return spots;
    }
    static void expect_fog(const float colour[4], float far)
    {
        float c[4], f = 0.0f;
        GV_fog_inq_color(game.view.fog, c);
        GV_fog_inq_far(game.view.fog, &f);
        for (int k = 0; k < 4; k++) EXPECT_NEAR(c[k], colour[k], 1e-5f) << k;
        EXPECT_EQ(f, far);
    }
    static float x_of(GV_Obi *model, const char *part)
    {
        GV_Obi *obi = nullptr;
        GV_obi_inq_by_path(model, part, &obi);
        EXPECT_NE(obi, nullptr) << part;
        float p[3] = {};
        GV_obi_inq_position(obi, p);
        EXPECT_EQ(p[1], 0.0f);
        EXPECT_EQ(p[2], 0.0f);
        return p[0];
    }
};

// The rotated model's forward axis (+z of the coral's quad) points at the eye.
void expect_facing(GV_Obi *coral, const float eye[3])
{
    float p[3], r[3];
    GV_obi_inq_position(coral, p);
    GV_obi_inq_rotation(coral, r);
    float dx = eye[0] - p[0], dz = eye[2] - p[2], d = std::hypot(dx, dz);
    EXPECT_NEAR(std::sin(r[1]), dx / d, 1e-4f);
    EXPECT_NEAR(std::cos(r[1]), dz / d, 1e-4f);
}

} // namespace

TEST_F(WaterWorld, ARunStartsUnderWaterWithFloorSharksAndCorals)
{
    for (const char *name : kUnderWaterModels) EXPECT_EQ(count(name), 1) << name;
    for (const char *name : kSurfaceModels) EXPECT_EQ(count(name), 0) << name;
    for (int i = 1; i <= 15; i++) EXPECT_EQ(count((i < 10 ? "SHARK00" : "SHARK0") + std::to_string(i)), 1) << i;
    // The fog of the start's depth.
    const float deep[4] = {0.0f, 4836.0f / 5000.0f * 0.13f, 4836.0f / 6000.0f * 0.26f, 1.0f};
    expect_fog(deep, 15000.0f);
    // Eight corals in a row, then 500 strewn over the sea floor, every one
    // standing on it and scaled alike across and up.
    std::vector<GV_Obi *> corals = roots("CORAL");
    ASSERT_EQ(corals.size(), 508u);
    for (size_t i = 0; i < corals.size(); i++) {
        SCOPED_TRACE(i);
        float p[3], s[3];
        GV_obi_inq_position(corals[i], p);
        GV_obi_inq_scaling(corals[i], s);
        EXPECT_NEAR(p[1], ground_under(p[0], p[2]), 0.5f);
        EXPECT_EQ(s[0], s[1]);
        EXPECT_EQ(s[2], s[0]);
        if (i < 8) {
            char name[256];
            GV_obi_inq_name(corals[i], name);
            EXPECT_EQ(std::string(name), "CORAL0" + std::to_string(i + 1));
            EXPECT_EQ(p[0], -103000.0f);
            EXPECT_EQ(p[2], -8000.0f - 1000.0f * (float)i);
            EXPECT_EQ(s[0], 0.5f);
        } else {
            EXPECT_GE(p[0], -182462.0f);
            EXPECT_LE(p[0], -52012.0f);
            EXPECT_GE(p[2], -73000.0f);
            EXPECT_LE(p[2], 55990.0f);
            EXPECT_GE(s[0], 0.2f - 1e-6f);
            EXPECT_LE(s[0], 0.7f + 1e-6f);
        }
    }
    // They are billboards: each turns to face the craft before it is drawn.
    const float eyes[][3] = {{-103000, 4000, 0}, {-90000, 4000, -9000}, {-120000, 3000, -30000}};
    for (const float *eye : eyes) {
        place_craft(eye[0], eye[1], eye[2]);
        for (GV_Obi *coral : {corals[0], corals[3], corals[300]}) {
            ASSERT_EQ(GVI_obi_predraw_routine(coral), FaceTree);
            FaceTree(coral, nullptr);
            expect_facing(coral, eye);
        }
    }
}

TEST_F(WaterWorld, CrossingTheSurfaceSweepsTheSceneAndBuildsTheOtherLayer)
{
    static const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    static GV_Obd *box = test_box_definition("WATER_TEST_BOX", 10.0f, grey);
    GV_Obi *kept = test_instance(box, 0, 0, 0);
    GV_obi_set_isect_mask(kept, 2);
    ASSERT_EQ(roots("CORAL").size(), 508u);
    InstanceRef coral = RefTo(roots("CORAL")[0]);
    std::set<std::pair<int, int>> first_field = coral_spots();
    // The surface itself is still under water.
    frame_at(5912.0f);
    EXPECT_TRUE(alive(coral));
    // What the run has made meanwhile goes with the corals: a missile with
    // its trail, smoke, an explosion's sprite.
    GV_Obi *missile = test_instance(box, 0, 0, 0), *trail = nullptr, *smoke = nullptr;
    GVU_trail_create(&trail);
    GV_obi_set_name(trail, "TRAIL_L");
    GVU_smk_create(&smoke);
    GV_obi_set_name(smoke, "SMOKE");
    ObjectState *state = NewObjectState();
    state->header.trails[0] = trail;
    GV_obi_set_sim_data(missile, (int)kObjectStateBytes, state);
    GV_Obi *explosion = test_instance(box, 0, 0, 0);
    GV_obi_set_name(explosion, "ANIM_EXP");
    GV_obi_set_sim_data(explosion, 48, NewStateBlock(48, kEffectStateTag));
    const InstanceRef made[] = {coral, RefTo(missile), RefTo(trail), RefTo(smoke), RefTo(explosion)};

    frame_at(5912.5f);
    for (const InstanceRef &ref : made) EXPECT_FALSE(alive(ref));
    int left = 0;
    for (GV_Obi *obi = (GV_obi_inq_first(&obi), obi); obi; GV_obi_inq_next(obi, &obi)) left++;
    EXPECT_EQ(left, 1 + 3) << "the kept instance and the surface's three models";
    EXPECT_EQ(count("WATER_TEST_BOX"), 1);
    for (const char *name : kSurfaceModels) EXPECT_EQ(count(name), 1) << name;
    EXPECT_EQ(count("WATER7"), 0);
    const float sky[4] = {0.4f, 0.48f, 0.82f, 1.0f};
    expect_fog(sky, 384000.0f);
    InstanceRef top = RefTo(roots("WATTOP")[0]);
    frame_at(9000.0f);
    EXPECT_TRUE(alive(top)) << "built again without a crossing";

    // Back under: a new random coral field.
    frame_at(5000.0f);
    EXPECT_FALSE(alive(top));
    EXPECT_EQ(count("WATER_TEST_BOX"), 1);
    for (const char *name : kUnderWaterModels) EXPECT_EQ(count(name), 1) << name;
    EXPECT_EQ(roots("CORAL").size(), 508u);
    std::set<std::pair<int, int>> second_field = coral_spots(), shared;
    for (const auto &spot : second_field)
        if (first_field.count(spot)) shared.insert(spot);
    EXPECT_EQ(shared.size(), 8u) << "only the row of eight stands where it stood";
    GV_obi_free(kept);
}

// The haze darkens as the craft goes down, and no further than at height
// 800; its far distance stays that of the layer.
TEST_F(WaterWorld, UnderWaterFogDarkensWithDepth)
{
    struct Case {
        float y, seenAt;
    } cases[] = {{5912, 5912}, {4836, 4836}, {2000, 2000}, {800, 800}, {300, 800}, {-50, 800}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y);
        frame_at(c.y);
        const float haze[4] = {0.0f, c.seenAt / 5000.0f * 0.13f, c.seenAt / 6000.0f * 0.26f, 1.0f};
        expect_fog(haze, 15000.0f);
    }
}

// Whatever layer the last run ended in, a new run builds its own: twice in
// a row under water shows the sea floor, the sharks and the corals again.
TEST_F(WaterWorld, EveryRunBuildsItsLayer)
{
    for (float last : {4836.0f, 3000.0f, 8000.0f}) {
        SCOPED_TRACE(last);
        frame_at(last);
        start_run();
        UpdateWater();
        for (const char *name : kUnderWaterModels) EXPECT_EQ(count(name), 1) << name;
        EXPECT_EQ(roots("SHARK").size(), 15u);
        EXPECT_EQ(roots("CORAL").size(), 508u);
        EXPECT_EQ(count("WATTOP"), 0);
    }
}

// One pose at a time, each for two frames, 1 to 15 and round again.
TEST_F(WaterWorld, SharksShowOnePoseForTwoFramesEach)
{
    std::vector<GV_Obi *> sharks = roots("SHARK");
    ASSERT_EQ(sharks.size(), 15u);
    std::vector<int> shown;
    for (int frame = 0; frame < 64; frame++) {
        UpdateWater();
        int visible = 0, pose = 0;
        for (int i = 0; i < 15; i++)
            if (GVI_obi_visible(sharks[i])) visible++, pose = i + 1;
        ASSERT_EQ(visible, 1) << frame;
        shown.push_back(pose);
    }
    int wraps = 0;
    size_t first_change = 1;
    while (shown[first_change] == shown[0]) first_change++;
    ASSERT_LE(first_change, 2u);
    for (size_t i = first_change; i + 1 < shown.size(); i += 2) {
        EXPECT_EQ(shown[i + 1], shown[i]) << i;
        EXPECT_EQ(shown[i], shown[i - 1] % 15 + 1) << i;
        wraps += shown[i] == 1;
    }
    EXPECT_EQ(wraps, 2);
}

// Under water the lower side of the surface slides 0.8 a frame, the surface
// seen from above 1.5, each back and forth between 0 and 5000; the sun's
// glitter and disc stay ahead of the craft.
TEST_F(WaterWorld, TexturesSlideAndTheSunFollows)
{
    ASSERT_EQ(count("WATER"), 1);
    GV_Obi *under = roots("WATER")[0];
    float before = x_of(under, ".../water01"), highest = before;
    UpdateWater();
    float step = x_of(under, ".../water01") - before;
    EXPECT_NEAR(std::fabs(step), 0.8f, 1e-3f);
    for (int frame = 0; frame < 13000; frame++) {
        UpdateWater();
        float x = x_of(under, ".../water01");
        ASSERT_EQ(x_of(under, ".../watertop"), -x);
        ASSERT_GE(x, -0.81f);
        ASSERT_LE(x, 5000.81f);
        highest = std::max(highest, x);
    }
    EXPECT_GT(highest, 5000.0f) << "it reached the end and turned";

    frame_at(7000.0f);
    ASSERT_EQ(count("WATTOP"), 1);
    GV_Obi *top = roots("WATTOP")[0];
    before = x_of(top, ".../sea02");
    UpdateWater();
    EXPECT_NEAR(std::fabs(x_of(top, ".../sea02") - before), 1.5f, 1e-3f);
    EXPECT_EQ(x_of(top, ".../seaup02"), -x_of(top, ".../sea02"));
    const float eyes[][3] = {{-98155, 7000, -2362}, {-60000, 12000, 40000}};
    for (const float *eye : eyes) {
        place_craft(eye[0], eye[1], eye[2]);
        UpdateWater();
        for (const char *part : {".../uhilite0", ".../usun"}) {
            GV_Obi *obi = nullptr;
            GV_obi_inq_by_path(top, part, &obi);
            float p[3];
            GV_obi_inq_position(obi, p);
            EXPECT_EQ(p[0], eye[0] + 118000.0f) << part;
            EXPECT_EQ(p[1], 0.0f) << part;
            EXPECT_EQ(p[2], eye[2] - 20000.0f) << part;
        }
    }
}

// Ground-following, through the world's contact hook as the craft's contact
// step calls it: 12 above the floor, x and z inside the sea, the probe's
// ends untouched and nothing reported.
TEST_F(WaterWorld, TheCraftStaysAboveTheFloorAndInsideTheSea)
{
    struct Case {
        float x, y, z;      // the craft
        float ex, ez;       // x and z afterwards
        float floor;        // the floor counted under (x, z), NAN: the sea floor there
    } cases[] = {
        {-98155, 100, -2362, -98155, -2362, NAN},     // under the floor
        {-98155, 3611, -2362, -98155, -2362, NAN},    // just too low
        {-98155, 5000, -2362, -98155, -2362, NAN},    // well above
        {-40000, 9000, 0, -52000, 0, NAN},            // east of the sea
        {-190000, 100, 0, -182462, 0, NAN},           // west of it, below its floor there
        {-100000, 6000, 60000, -100000, 56000, NAN},  // north
        {-100000, 6000, -80000, -100000, -73000, NAN},// south
        {-20000, -100, 0, -52000, 0, 0.0f},           // beyond the floor: none counts as 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z));
        float floor = std::isnan(c.floor) ? ground_under(c.x, c.z) : c.floor;
        place_craft(c.x, c.y, c.z);
        float e1[3] = {1, 2, 3}, e2[3] = {4, 5, 6};
        EXPECT_EQ(CurrentWorldContact(e1, e2), 0);
        const float *p = game.observer.position;
        EXPECT_EQ(p[0], c.ex);
        EXPECT_EQ(p[2], c.ez);
        EXPECT_EQ(p[1], std::max(c.y, floor + 12.0f));
        EXPECT_EQ(e1[1], 2.0f);
        EXPECT_EQ(e2[1], 5.0f);
    }
}

// The sea floor, the layers' models, the eight corals and the fifteen
// sharks all go; the next entry loads them anew.
TEST_F(WaterWorld, UnloadFreesItsModels)
{
    ClearWorld();
    UnloadWorld(kWater);
    std::vector<std::string> names = {"WATFLR", "WATER", "WATER2", "WATER3", "WATER4",
                                      "WATER5", "WATTOP", "WATER8", "WATER9"};
    for (int i = 1; i <= 8; i++) names.push_back("CORAL0" + std::to_string(i));
    for (int i = 1; i <= 15; i++) names.push_back((i < 10 ? "SHARK00" : "SHARK0") + std::to_string(i));
    for (const std::string &name : names) {
        GV_Obd *obd = nullptr;
        GV_obd_inq_by_name(name.c_str(), &obd);
        EXPECT_EQ(obd, nullptr) << name;
    }
    EXPECT_EQ(EnteredWorld(), -1);
}
