// Chicago on the generated data: each run holds the city once, the craft
// at its start above the lakefront in the night haze; nothing in it moves
// and nothing keeps the craft above its ground; unloading frees its models.
#include "engine/core/obd.h"
#include "game/worlds/chicago.h"
#include "tests/game/worlds/data_world_fixture.h"

namespace {
const char *const kModels[] = {"CHI", "CHBLD", "CHBLDLIT"};
}

class ChicagoWorld : public DataWorldTest {
protected:
    void SetUp() override { ASSERT_TRUE(enter(kChicago, "CHBLD")) << "no chicago in the data tree"; }
};

TEST_F(ChicagoWorld, EachRunHoldsTheCityOnceWithTheCraftAtItsStart)
{
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run);
        place_craft(0, -500, 0);
        GV_fog_set_type(game.view.fog, 0);
        start_run();
        for (const char *name : kModels) EXPECT_EQ(count(name), 1) << name;
        const float position[3] = {33444, 425, 6565}, angles[3] = {0.1f, 1.6f, 0.0f};
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(game.observer.position[k], position[k]) << k;
            EXPECT_EQ(game.observer.angles[k], angles[k]) << k;
        }
        float colour[4], far = 0.0f;
        int type = -1;
        GV_fog_inq_color(game.view.fog, colour);
        GV_fog_inq_far(game.view.fog, &far);
        GV_fog_inq_type(game.view.fog, &type);
        const float night[4] = {0.0f, 0.0f, 0.04f, 1.0f};
        for (int k = 0; k < 4; k++) EXPECT_EQ(colour[k], night[k]) << k;
        EXPECT_EQ(far, 27000.0f);
        EXPECT_EQ(type, 2);
    }
}

// The craft's contact step gets no help from the world: the craft is left
// where it is, even under the streets, and nothing is reported.
TEST_F(ChicagoWorld, NothingMovesAndNoGroundIsFollowed)
{
    start_run();
    const WorldEntry &row = WorldRow(kChicago);
    EXPECT_EQ(row.ground, nullptr) << "no surface is named CHICAGO";
    EXPECT_EQ(row.Update, nullptr);
    place_craft(12000, -300, 4000);
    float e1[3] = {1, 2, 3}, e2[3] = {4, 5, 6};
    EXPECT_EQ(CurrentWorldContact(e1, e2), 0);
    FollowCurrentWorldGround();
    UpdateCurrentWorld();
    EXPECT_EQ(game.observer.position[1], -300.0f);
    EXPECT_EQ(e1[1], 2.0f);
    EXPECT_EQ(e2[1], 5.0f);
}

TEST_F(ChicagoWorld, UnloadFreesItsModels)
{
    ClearWorld();
    UnloadWorld(kChicago);
    for (const char *name : kModels) {
        GV_Obd *obd = nullptr;
        GV_obd_inq_by_name(name, &obd);
        EXPECT_EQ(obd, nullptr) << name;
    }
    EXPECT_EQ(EnteredWorld(), -1);
}
