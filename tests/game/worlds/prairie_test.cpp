// The prairie on a small stand-in of its models (boxes with the named parts
// the game looks for) and of its ground (fields at -1500 west of x 20000, a
// plateau at +1000 east of it): the scenery by complexity, the farm ambush,
// the power buoys and the fuel icons, the train's sound, the ground and
// border guards.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/surface.h"
#include "game/flight/angles.h"
#include "game/worlds/behaviour_records.h"
#include "game/worlds/ground.h"
#include "game/worlds/instance_removal.h"
#include "game/worlds/prairie.h"
#include "game/worlds/prairie_animation.h"
#include "game/worlds/prairie_buoys.h"
#include "game/worlds/prairie_events.h"
#include "game/worlds/prairie_guard.h"
#include "game/worlds/prairie_scenery.h"
#include "game/worlds/texture_sequence.h"
#include "game/worlds/timed_events.h"
#include "game/worlds/world_positions.h"
#include "tests/game/flight/combat_fixture.h"

namespace {

constexpr float kFields = -1500.0f, kPlateau = 1000.0f, kCliffX = 20000.0f;

class Prairie : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        static bool made = make_world();
        (void)made;
        WorldRow(kPrairie).ground = ground();
        BehaviourClear();
        TimedEventClear();
        game.run.playState = kPlayRunning;
    }

    static GV_Sur *ground()
    {
        GV_Sur *sur = nullptr;
        GV_sur_inq_by_name("PRATER", &sur);
        return sur;
    }
    static GV_Obi *part(GV_Obi *obi, const char *path)
    {
        GV_Obi *found = nullptr;
        if (obi) GV_obi_inq_by_path(obi, path, &found);
        return found;
    }
    static GV_Obi *root(const char *name)
    {
        GV_Obi *obi = nullptr;
        GV_obi_inq_by_name(name, &obi);
        return obi;
    }
    static int active(GV_Obi *obi)
    {
        int a = 0;
        GV_obi_inq_active(obi, &a);
        return a;
    }
    static bool alive(GV_Obi *obi)
    {
        int valid = 0;
        GV_obi_inq_valid(obi, &valid);
        return valid;
    }
    static void craft_at(float x, float y, float z)
    {
        place(x, y, z, 0.0f, 0.0f);
        SyncCraftInstance();
    }
    static int trees_and_towers()
    {
        int n = 0;
        for (const char *name : {"TREE", "TREE015A", "TREE009B", "TOWER"}) n += (int)roots(name).size();
        return n;
    }
    // Roots named `name`.
    static std::vector<GV_Obi *> roots(const char *name)
    {
        std::vector<GV_Obi *> found;
        GV_Obi *obi = nullptr;
        for (GV_obi_inq_first(&obi); obi; GV_obi_inq_next(obi, &obi)) {
            char got[256];
            GV_obi_inq_name(obi, got);
            if (!strcmp(got, name)) found.push_back(obi);
        }
        return found;
    }

private:
    static bool make_world()
    {
        static const float green[4] = {0.2f, 0.6f, 0.2f, 1.0f};
        test_nested_definition("T", 100.0f, {"cloud", "mom", "hey", "br1", "chu", "tra", "tralit"});
        test_nested_definition("RADIO", 50.0f, {"lit", "lit4"});
        test_nested_definition("BOU", 50.0f, {"lit", "glow", "dark"});
        test_nested_definition("NEW_HUD3D", 1.0f, {"fuel5", "fuel01", "fuel02", "fuel03", "fuel04", "port"});
        for (const char *name : {"PRATER", "TRAILL", "LAKE", "BLDSHAD", "BLIMP", "PRATUN", "TOWER", "TREE", "TREESHAD",
                                 "TREE015A", "TREE009B", "FINI", "SLOW"})
            test_box_definition(name, 20.0f, green);
        // The overlay stays through every clear, as the game's does.
        GV_Obi *hud = nullptr;
        GV_obi_create_by_name("NEW_HUD3D", &hud);
        GV_obi_set_isect_mask(hud, 2);
        // Fields west of the cliff, the plateau east of it.
        const float x0 = -12000, x1 = 34000, z0 = -31000, z1 = 12000;
        const float t[] = {
            x0, kFields, z0, kCliffX, kFields, z0, kCliffX, kFields, z1,
            x0, kFields, z0, kCliffX, kFields, z1, x0, kFields, z1,
            kCliffX, kPlateau, z0, x1, kPlateau, z0, x1, kPlateau, z1,
            kCliffX, kPlateau, z0, x1, kPlateau, z1, kCliffX, kPlateau, z1,
        };
        GV_Sur *sur = nullptr;
        return GVI_sur_create("PRATER", t, 4, &sur) == 0;
    }
};

} // namespace

TEST_F(Prairie, TreesAndTowersByComplexity)
{
    // Level 1: 18 placed with the town's trees and one by the lake; each
    // level adds its group: 23 bushes, 22 x 10 + 10 + 15, 19 x 10, 7 x 10 +
    // 4 x 10 + 2 x 5 + 2 x 10. Only towers and the town's trees go without
    // a shadow (6 at level 1, 5 of them towers and trees by name).
    const int expected[5] = {19, 42, 287, 477, 617};
    for (int level = 1; level <= 5; level++) {
        SCOPED_TRACE(level);
        ClearWorld();
        game.options.complexity = level;
        PopulatePrairie();
        EXPECT_EQ(trees_and_towers(), expected[level - 1]);
        EXPECT_EQ((int)roots("TREESHAD").size(), expected[level - 1] - 7);
        EXPECT_EQ((int)roots("TOWER").size(), 4);
        EXPECT_EQ(BehaviourFindByName("MOM_SMOKE", nullptr) != nullptr, level >= 2);
    }
    // Every tree stands on the ground and faces the craft once drawn; the
    // shadows lie 5 above it.
    craft_at(0.0f, 0.0f, 0.0f);
    for (GV_Obi *tree : roots("TREE009B")) {
        float p[3], r[3];
        GV_obi_inq_position(tree, p);
        float g[3] = {p[0], 0.0f, p[2]};
        GroundHeight(g);
        ASSERT_EQ(p[1], g[1]);
        FaceTree(tree, nullptr);
        GV_obi_inq_rotation(tree, r);
        float away = std::atan2(p[0], p[2]);  // from the craft to the tree
        EXPECT_NEAR(std::fabs(AngleDiff(r[1], away + kPi)), 0.0f, 1e-4f);
    }
    for (GV_Obi *shadow : roots("TREESHAD")) {
        float p[3];
        GV_obi_inq_position(shadow, p);
        EXPECT_EQ(p[1], (p[0] < kCliffX ? kFields : kPlateau) + 5.0f);
    }
}

TEST_F(Prairie, ClusterDrawsItsRandomNumbersInOrder)
{
    // dx, dz, then the two scale draws, for each object in turn.
    srand(7);
    std::vector<int> draws;
    for (int i = 0; i < 12; i++) draws.push_back(rand());
    srand(7);
    PlaceCluster(5000.0f, -5000.0f, 0.5f, 0.25f, 0, "TREE015A", 3);
    std::vector<GV_Obi *> trees = roots("TREE015A");
    ASSERT_EQ(trees.size(), 3u);
    for (int i = 0; i < 3; i++) {
        const int *d = &draws[4 * i];
        float p[3], s[3];
        GV_obi_inq_position(trees[i], p);
        GV_obi_inq_scaling(trees[i], s);
        EXPECT_EQ(p[0], 5000.0f - 800.0f + (float)(d[0] % 1600));
        EXPECT_EQ(p[2], -5000.0f - 800.0f + (float)(d[1] % 1600));
        EXPECT_FLOAT_EQ(s[0], ((float)(d[2] % 6) / 10.0f + 0.6f) * 0.5f);
        EXPECT_FLOAT_EQ(s[1], ((float)(d[3] % 6) / 10.0f + 0.6f) * 0.25f);
        EXPECT_EQ(s[2], s[0]);
    }
    EXPECT_TRUE(roots("TREESHAD").empty());
}

TEST_F(Prairie, FarmAmbushBarnThenChurchOnlyOnceHostile)
{
    PopulatePrairie();
    GV_Obi *barnLauncher = BehaviourFindByName("BARN_STALINE", nullptr)->instance;
    GV_Obi *churchLauncher = BehaviourFindByName("CHURCH_STALINE", nullptr)->instance;
    GV_Obi *town = root("T");
    ASSERT_TRUE(part(town, ".../br1") && part(town, ".../chu"));
    EXPECT_FALSE(active(barnLauncher));
    EXPECT_FALSE(active(churchLauncher));
    const positions::Column &farm = positions::kFarmAmbush;
    craft_at((float)farm.centre.x + 5900.0f, 0.0f, (float)farm.centre.z);  // anywhere over the column

    // Not hostile: nothing, however long the craft stays.
    for (int i = 0; i < 90; i++) {
        tick();
        TimedEventsStep();
    }
    EXPECT_TRUE(part(town, ".../br1"));
    EXPECT_FALSE(active(barnLauncher));

    game.run.hostile = 1;
    tick();
    TimedEventsStep();
    float barnTime = game.now;
    EXPECT_FALSE(part(town, ".../br1")) << "the barn burns";
    EXPECT_TRUE(active(barnLauncher));
    EXPECT_TRUE(part(town, ".../chu"));
    EXPECT_FALSE(active(churchLauncher));
    EXPECT_FALSE(BehaviourFindByName("BARN_STALINE", nullptr));

    // The church at the first evaluation more than 1.5 s later.
    int events = TimedEventCount();
    while (part(town, ".../chu")) {
        tick(0.1f);
        TimedEventsStep();
        if (part(town, ".../chu")) {
            EXPECT_FALSE(active(churchLauncher));
        }
    }
    EXPECT_GT(game.now - barnTime, 1.5f);
    EXPECT_LT(game.now - barnTime, 1.5f + 0.1f + 1e-3f);
    EXPECT_TRUE(active(churchLauncher));
    EXPECT_EQ(TimedEventCount(), events - 1) << "the ambush is over";

    // A barn shot down before the ambush: its launcher goes with it.
    ClearWorld();
    PopulatePrairie();
    barnLauncher = BehaviourFindByName("BARN_STALINE", nullptr)->instance;
    RemoveInstance(part(root("T"), ".../br1"));
    craft_at((float)farm.centre.x, 0.0f, (float)farm.centre.z);
    tick();
    TimedEventsStep();
    EXPECT_FALSE(alive(barnLauncher));
    EXPECT_EQ(roots("STALINE").size(), 3u) << "the church's and the two in the fields";
}

TEST_F(Prairie, FiveBuoysOpenThePortal)
{
    Sequence marker;
    marker.frameCount = 8;
    PlaceBuoys(&marker);
    UpdateFuelIcons(game.run.buoysLeft);
    EXPECT_TRUE(SequenceIsPlaying(&marker));
    EXPECT_EQ(game.run.buoysLeft, 5);
    std::vector<GV_Obi *> buoys = roots("BOU");
    ASSERT_EQ(buoys.size(), 5u);
    // A freed instance's record may be made into the next instance at once.
    std::vector<InstanceRef> refs;
    for (GV_Obi *b : buoys) refs.push_back(RefTo(b));
    GV_Obi *hud = root("NEW_HUD3D");
    auto icons = [&] {
        std::string shown;
        for (const char *icon : {"fuel5", "fuel01", "fuel02", "fuel03", "fuel04", "port"})
            if (active(part(hud, (std::string(".../") + icon).c_str()))) shown += std::string(icon) + " ";
        return shown;
    };
    EXPECT_EQ(icons(), "fuel5 fuel01 fuel02 fuel03 fuel04 ");

    // Outside 2000 nothing; inside, the craft is slowed, the run turns
    // hostile and the craft shakes; an inactive buoy is not taken even
    // within 300.
    float b[3];
    GV_obi_inq_position(buoys[0], b);
    craft_at(b[0] + 2500.0f, b[1], b[2]);
    TimedEventsStep();
    EXPECT_EQ(game.run.speedCap, kNoSpeedCap);
    EXPECT_FALSE(game.run.hostile);
    GV_obi_set_active(buoys[0], 0);
    craft_at(b[0], b[1] + 100.0f, b[2]);
    TimedEventsStep();
    EXPECT_FLOAT_EQ(game.run.speedCap, 49.0f * 100.0f / 2000.0f + 1.0f);
    EXPECT_TRUE(game.run.hostile);
    EXPECT_EQ(game.observer.effectState, kEffectShake);
    EXPECT_EQ(game.run.buoysLeft, 5);
    EXPECT_TRUE(alive(buoys[0]));
    GV_obi_set_active(buoys[0], 1);

    const std::string after[5] = {"fuel5 fuel01 fuel02 fuel03 ", "fuel5 fuel01 fuel02 ", "fuel5 fuel01 ", "fuel5 ",
                                  "port "};
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        GV_obi_inq_position(buoys[i], b);
        craft_at(b[0] + 299.0f, b[1], b[2]);
        int events = TimedEventCount();
        TimedEventsStep();
        EXPECT_FALSE(Live(refs[i]));
        EXPECT_EQ(TimedEventCount(), events - 1);
        EXPECT_EQ(game.run.buoysLeft, 4 - i);
        EXPECT_EQ(game.run.score, 10000 * (i + 1));
        EXPECT_EQ(game.run.timeBonus, 10.0f * (float)(i + 1));
        EXPECT_EQ(game.run.timeNotice & 0x7FFF, 10u);
        EXPECT_EQ(game.run.speedCap, kNoSpeedCap);
        EXPECT_EQ(icons(), after[i]);
        EXPECT_EQ(SequenceIsPlaying(&marker), i < 4);
        EXPECT_EQ(roots("PORTAL").size(), i < 4 ? 0u : 1u);
        EXPECT_EQ(roots("SLOW").size(), 0u) << "the markers hang under their buoys";
    }
}

TEST_F(Prairie, TrainSoundOnlyWhenItLandsOn3500)
{
    PopulatePrairie();
    GV_Obi *train = part(root("T"), ".../tra"), *lights = part(root("T"), ".../tralit");
    auto run_train = [&](int frames) {
        testing::internal::CaptureStdout();
        for (int i = 1; i <= frames; i++) {
            fflush(stdout);
            StepTrain();
            fflush(stdout);
        }
        return testing::internal::GetCapturedStdout();
    };
    // From the station: heard once, at the 35th step.
    std::string out = run_train(34);
    EXPECT_EQ(out, "");
    out = run_train(1);
    EXPECT_EQ(out, "CREATE TRAIN channel=-1\n");  // no sound device in the tests
    EXPECT_EQ(run_train(200), "");
    float p[3];
    GV_obi_inq_position(train, p);
    EXPECT_EQ(p[0], 15100.0f) << "it stops once inside the hill";
    GV_obi_inq_position(lights, p);
    EXPECT_EQ(p[0], 15100.0f);

    // A train that does not pass exactly over 3500 is never heard.
    ClearWorld();
    PopulatePrairie();
    train = part(root("T"), ".../tra");
    const float off[3] = {50.0f, 0.0f, 0.0f};
    GV_obi_set_position(train, off);
    EXPECT_EQ(run_train(200), "");
}

TEST_F(Prairie, GroundFollowingKeepsTheCraftAboveGroundAndUnderTheCeiling)
{
    // Random points in and around the prairie, from far below the ground
    // to far above the ceiling.
    srand(3);
    for (int i = 0; i < 2000; i++) {
        float x = (float)(rand() % 60000 - 16000), z = (float)(rand() % 50000 - 35000);
        float y = (float)(rand() % 8000 - 4000);
        place(x, y, z, 0.0f, 0.0f);
        FollowPrairieGround();
        const float *p = game.observer.position;
        float g[3] = {p[0], 0.0f, p[2]};
        GroundHeight(g);
        SCOPED_TRACE(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
        ASSERT_GE(p[0], -10000.0f);
        ASSERT_LE(p[0], 32000.0f);
        ASSERT_GE(p[2], -29000.0f);
        ASSERT_LE(p[2], 10000.0f);
        ASSERT_GE(p[1], g[1] + 40.0f);
        if (g[1] < 200.5f) {
            ASSERT_LE(p[1], 200.5f);
        } else {
            ASSERT_EQ(p[1], std::max(y, g[1] + 40.0f)) << "over high ground the ceiling does not apply";
        }
    }
}

TEST_F(Prairie, BorderAndGroundGuard)
{
    // Beyond each border the craft is put back and turned in the sense that
    // brings it back the short way.
    struct Case {
        float x, z, heading;
        float heldX, heldZ, target;
        int direction;
    } cases[] = {
        {0, 10500, 3.0f, 0, 10000, 1.37075f, -1},     {0, 10500, -3.0f, 0, 10000, -1.37075f, 1},
        {32500, 0, -1.0f, 32000, 0, 0.2f, 1},         {32500, 0, -2.0f, 32000, 0, -3.3415f, -1},
        {-10500, 0, 2.0f, -10000, 0, -2.9415f, 1},    {-10500, 0, 1.0f, -10000, 0, -0.2f, -1},
        {0, -29500, 0.5f, 0, -29000, 1.77075f, 1},    {0, -29500, -0.5f, 0, -29000, -1.77075f, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.z) + " " + std::to_string(c.heading));
        place(c.x, 3000.0f, c.z, 0.0f, c.heading);
        game.observer.targetHeading = kNoTargetHeading;
        float e1[3] = {c.x, 3000.0f, c.z}, e2[3] = {c.x, 3000.0f, c.z};
        EXPECT_EQ(GuardPrairie(e1, e2), 0);
        EXPECT_EQ(game.observer.position[0], c.heldX);
        EXPECT_EQ(game.observer.position[2], c.heldZ);
        EXPECT_FLOAT_EQ(game.observer.targetHeading, c.target);
        EXPECT_EQ(game.observer.turnDirection, c.direction);
    }

    // Probe ends below the ground and 12 lift the craft and both ends; the
    // second end is tested after the first has been lifted.
    struct Lift {
        float y1, y2;
        int flags;
        float rise;
    } lifts[] = {
        {-1400, -1400, 0, 0},
        {-1600, -1400, 4, 112},        // the lift brings the second end to -1288
        {-1496, -1530, 12, 8 + 34},    // 8 for the first, then the second still 34 under
        {-1400, -1600, 8, 112},
    };
    for (const Lift &l : lifts) {
        SCOPED_TRACE(l.flags);
        place(1000.0f, -1450.0f, 1000.0f, 0.0f, 0.0f);
        game.observer.fallSpeed = -5.0f;
        float e1[3] = {1000.0f, l.y1, 1300.0f}, e2[3] = {1000.0f, l.y2, 700.0f};
        EXPECT_EQ(GuardPrairie(e1, e2), l.flags);
        EXPECT_FLOAT_EQ(game.observer.position[1], -1450.0f + l.rise);
        EXPECT_FLOAT_EQ(e1[1], l.y1 + l.rise);
        EXPECT_FLOAT_EQ(e2[1], l.y2 + l.rise);
        EXPECT_EQ(game.observer.fallSpeed, l.flags ? 0.0f : -5.0f);
    }

    // The ceiling holds over the fields, not over the plateau.
    for (float x : {1000.0f, 25000.0f}) {
        place(x, 2000.0f, 0.0f, 0.0f, 0.0f);
        float e1[3] = {x, 2000.0f, 300.0f}, e2[3] = {x, 2000.0f, -300.0f};
        GuardPrairie(e1, e2);
        EXPECT_EQ(game.observer.position[1], x < kCliffX ? 200.5f : 2000.0f);
    }
}

TEST_F(Prairie, ReleasesOfTheFarmHouseAndRandomAircraft)
{
    game.options.complexity = 2;
    PopulatePrairie();
    ASSERT_TRUE(BehaviourFindByName("MOM_HOUSE", nullptr) && BehaviourFindByName("MOM_SMOKE", nullptr));
    GV_Obi *smoke = BehaviourFindByName("MOM_SMOKE", nullptr)->instance;
    RemoveInstance(part(root("T"), ".../mom"));
    EXPECT_FALSE(BehaviourFindByName("MOM_HOUSE", nullptr));
    EXPECT_FALSE(BehaviourFindByName("MOM_SMOKE", nullptr));
    EXPECT_FALSE(alive(smoke)) << "the chimney stops smoking";

    // Random planes are counted out as they go, and no more than two fly.
    GV_Obi *plane = nullptr;
    for (int i = 0; i < 5000; i++) MaybeLaunchRandomPlane();
    EXPECT_EQ(RandomPlanes(), 2);
    ASSERT_EQ(roots("F22").size(), 2u);
    plane = roots("F22")[0];
    RemoveInstance(plane);
    EXPECT_EQ(RandomPlanes(), 1);
    EXPECT_FALSE(BehaviourFindByInstance(plane, nullptr));
    ClearWorld();
    PopulatePrairie();
    EXPECT_EQ(RandomPlanes(), 0) << "a new run starts without";
}

TEST_F(Prairie, HeyFigureDancesOnceWhileAFireButtonIsHeldNearIt)
{
    PopulatePrairie();
    GV_Obi *figure = part(root("T"), ".../hey");
    const positions::Column &c = positions::kHeyColumn;
    struct Case {
        float x;
        uint32_t buttons;
        bool dances;
    } cases[] = {
        {(float)c.centre.x, 0, false},                                  // no button
        {(float)(c.centre.x + c.half) + 1.0f, kButtonGun, false},       // outside the column
        {(float)c.centre.x + 1000.0f, kButtonGun, true},
        {(float)c.centre.x - 1000.0f, kButtonMissile, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.x);
        Sequence hey;
        hey.frameCount = 85;
        StartHeyFigure(root("T"), &hey);
        void *data = nullptr;
        int size = 0;
        GV_obi_inq_draw_data(figure, &size, &data);
        craft_at(k.x, 0.0f, (float)c.centre.z);
        game.controls.buttons = k.buttons;
        // Waving and pausing at random, or the dance's 21 frames at 15 a
        // second, after which the figure stands still for the run.
        float start = game.now;
        for (int i = 0; i < 30 * 60 && SequenceIsPlaying(&hey); i++) {
            tick();
            AnimateHeyFigure(figure, data);
        }
        EXPECT_EQ(SequenceIsPlaying(&hey), !k.dances);
        if (k.dances) {
            EXPECT_NEAR(game.now - start, 21.0f / 15.0f, 3 * kFrame);
        }
        game.controls.buttons = 0;
    }
}
