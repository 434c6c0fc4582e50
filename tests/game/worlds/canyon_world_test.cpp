// The canyon's world: its population, the lights blinking 8 frames on and 8
// off, and the ground-following that is also its contact hook.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/obd.h"
#include "engine/core/sys.h"
#include "game/worlds/canyon.h"
#include "tests/game/worlds/world_fixture.h"
#include "tests/support/scene_fixture.h"

namespace {

class Canyon : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        game.options.world = kCanyon;
        static const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        for (const char *name : {"CANTER", "CANYON", "LIGHTS"}) {
            GV_Obd *obd = nullptr;
            GV_obd_inq_by_name(name, &obd);
            if (!obd) test_box_definition(name, 10.0f, grey);
        }
    }
    static GV_Obi *lights()
    {
        GV_Obi *obi = nullptr;
        GV_obi_inq_by_name("LIGHTS", &obi);
        return obi;
    }
};

} // namespace

// The terrain, rocks and lights join the scene (there is no helicopter: its
// request is refused), the craft is at its start, in a thick violet haze.
TEST_F(Canyon, PopulatePlacesTheWorldTheCraftAndTheHaze)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(PopulateCanyon(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "INIT CANYON-----------------------------------------------------\n");
    for (const char *name : {"CANTER", "CANYON", "LIGHTS"}) EXPECT_EQ(in_scene(name), 1) << name;
    EXPECT_EQ(in_scene("HELO"), 0);
    expect_craft_at(positions::kCanyonStart);
    float colour[4], far = 0;
    int type = 0, on = 0;
    GV_fog_inq_color(game.view.fog, colour);
    GV_fog_inq_far(game.view.fog, &far);
    GV_fog_inq_type(game.view.fog, &type);
    GV_sys_inq_state(GV_STATE_FOG, &on);
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0.3f, 0.3f, 0.4f, 1.0f}));
    EXPECT_EQ(far, 250000.0f);
    EXPECT_EQ(type, 2) << "exponential squared";
    EXPECT_EQ(on, 1);
}

// The lights are written only when the frame count is a multiple of 8, off
// on multiples of 16 and on 8 frames later: a state forced between frames
// survives every other frame. Left alone they show runs of 8 on, 8 off.
TEST_F(Canyon, LightsChangeOnlyEveryEighthFrame)
{
    PopulateCanyon();
    ASSERT_NE(lights(), nullptr);
    std::vector<int> switchedOff, switchedOn;
    for (int frame = 0; frame < 64; frame++) {
        GV_obi_set_active(lights(), 1);
        UpdateCanyon();
        if (!active(lights())) switchedOff.push_back(frame);
    }
    for (int frame = 64; frame < 128; frame++) {
        GV_obi_set_active(lights(), 0);
        UpdateCanyon();
        if (active(lights())) switchedOn.push_back(frame);
    }
    ASSERT_EQ(switchedOff.size(), 4u);
    ASSERT_EQ(switchedOn.size(), 4u);
    for (size_t i = 1; i < 4; i++) {
        EXPECT_EQ(switchedOff[i] - switchedOff[i - 1], 16);
        EXPECT_EQ(switchedOn[i] - switchedOn[i - 1], 16);
    }
    EXPECT_EQ((switchedOn[0] - switchedOff[0]) % 16, 8);

    std::string shown;
    for (int frame = 0; frame < 48; frame++) {
        UpdateCanyon();
        shown += active(lights()) ? '1' : '0';
    }
    size_t first = shown.find(shown[0] == '1' ? '0' : '1');
    ASSERT_LE(first, 8u);
    for (size_t at = first; at + 8 <= shown.size(); at += 8)
        EXPECT_EQ(shown.substr(at, 8), std::string(8, shown[at])) << shown;
    for (size_t at = first + 8; at < shown.size(); at += 8) EXPECT_NE(shown[at], shown[at - 8]) << shown;
}

// Without the lights nothing is blinked and nothing fails.
TEST_F(Canyon, UpdateWithoutLights)
{
    ASSERT_EQ(lights(), nullptr);
    for (int frame = 0; frame < 20; frame++) UpdateCanyon();
}

// The craft is kept 12 above the terrain under it, found from 10000 above
// the craft (so a craft sunk into the ground is lifted out, and the highest
// ground within that reach counts); where the terrain has no cell the ground
// is at 0. The contact hook does the same and reports nothing.
TEST_F(Canyon, GroundFollowingAndContact)
{
    // A floor at 2000 over x 0..10000, and a ledge at 6000 over x 5000..6000.
    ground("CANTER", {{0, 10000, 0, 10000, 2000}, {5000, 6000, 0, 10000, 6000}});
    struct Case {
        float x, y, z, expected;
    } cases[] = {
        {1000, 3000, 5000, 3000},    // above the floor
        {1000, 2012, 5000, 2012},    // just at the clearance
        {1000, 2011, 5000, 2012},
        {1000, 500, 5000, 2012},     // sunk 1500 into the ground
        {5500, 3000, 5000, 6012},    // under the ledge: lifted onto it
        {5500, 6500, 5000, 6500},
        {-500, 5, 5000, 12},         // off the terrain: ground at 0
        {-500, 40, 5000, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
        place_craft(c.x, c.y, c.z);
        FollowCanyonGround();
        EXPECT_EQ(game.observer.position[0], c.x);
        EXPECT_EQ(game.observer.position[1], c.expected);
        EXPECT_EQ(game.observer.position[2], c.z);

        place_craft(c.x, c.y, c.z);
        float e1[3] = {1, 2, 3}, e2[3] = {4, 5, 6};
        EXPECT_EQ(CurrentWorldContact(e1, e2), 0);
        EXPECT_EQ(game.observer.position[1], c.expected);
        EXPECT_EQ(e1[1], 2.0f);
        EXPECT_EQ(e2[1], 5.0f);
    }
}
