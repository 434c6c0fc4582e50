// The frame procedure's world dispatch and the run steps, against a world
// table of counting rows: the first frame, world starts with and without a
// change of world, and how a game step ends.
#include <gtest/gtest.h>

#include "engine/core/obi.h"
#include "game/shell/frame_procedure.h"
#include "game/shell/game_state.h"
#include "game/shell/run.h"
#include "game/worlds/world_table.h"
#include "tests/support/counting_worlds.h"
#include "tests/support/scene_fixture.h"

namespace {

class Run : public testing::Test {
protected:
    void SetUp() override
    {
        install_counting_worlds();
        game = GameState{};
        static const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        if (!box) box = test_box_definition("BOX", 10.0f, grey);
    }
    // An instance of this run (mask 0) and one kept across runs (mask 2).
    GV_Obi *of_the_run() { return test_instance(box, 0, 0, 0); }
    GV_Obi *kept()
    {
        GV_Obi *obi = test_instance(box, 0, 0, 0);
        GV_obi_set_isect_mask(obi, 2);
        return obi;
    }
    static bool alive(GV_Obi *obi)
    {
        int valid = 0;
        GV_obi_inq_valid(obi, &valid);
        return valid;
    }
    static inline GV_Obd *box = nullptr;
};

} // namespace

TEST_F(Run, FirstFrameEntersTheStartWorldOnce)
{
    GV_Obi *run = of_the_run();
    FrameProcedure();
    FrameProcedure();
    EXPECT_EQ(g_world_calls.load[kPrairie], 1);
    EXPECT_EQ(g_world_calls.populate[kPrairie], 1);
    for (int w = 0; w < kWorldCount; w++) EXPECT_EQ(g_world_calls.unload[w], 0) << w;
    EXPECT_TRUE(alive(run)) << "the first frame cleared the scene";
    EXPECT_EQ(EnteredWorld(), kPrairie);
    GV_obi_free(run);
}

TEST_F(Run, StartingTheCurrentWorldRepopulatesWithoutReloading)
{
    FrameProcedure();
    GV_Obi *run = of_the_run(), *craft = kept();
    game.run.score = 1234;
    game.run.hostile = 1;
    game.run.speedCap = 20.0f;
    game.run.restartRequested = 1;
    game.run.playState = kPlayOver;
    game.observer.energy = 10;
    game.observer.effectState = kEffectDeath;
    game.observer.velocity[2] = 300.0f;
    game.observer.angularVelocity[1] = 0.2f;
    StartWorld(kPrairie, 1);
    EXPECT_EQ(g_world_calls.load[kPrairie], 1);
    EXPECT_EQ(g_world_calls.unload[kPrairie], 0);
    EXPECT_EQ(g_world_calls.populate[kPrairie], 2);
    EXPECT_FALSE(alive(run));
    EXPECT_TRUE(alive(craft));
    EXPECT_EQ(game.run.score, 0);
    EXPECT_EQ(game.run.hostile, 0);
    EXPECT_EQ(game.run.speedCap, kNoSpeedCap);
    EXPECT_EQ(game.run.restartRequested, 0);
    EXPECT_EQ(game.run.playState, kPlayRunning);
    EXPECT_EQ(game.observer.energy, kMaxEnergy);
    EXPECT_EQ(game.observer.effectState, kEffectNone);
    EXPECT_EQ(game.observer.velocity[2], 0.0f);
    EXPECT_EQ(game.observer.angularVelocity[1], 0.0f);
    EXPECT_EQ(RunMode(), 1);
    GV_obi_free(craft);
}

// A start in another world releases the world that was loaded and loads the
// new one once: the next frame does not load it again.
TEST_F(Run, StartingAnotherWorldSwitchesOnce)
{
    FrameProcedure();
    StartWorld(kCanyon, 3);
    FrameProcedure();
    EXPECT_EQ(game.options.world, kCanyon);
    EXPECT_EQ(g_world_calls.unload[kPrairie], 1);
    EXPECT_EQ(g_world_calls.load[kCanyon], 1);
    EXPECT_EQ(g_world_calls.populate[kCanyon], 1);
    EXPECT_EQ(g_world_calls.unload[kCanyon], 0);
    // A world chosen without a start is switched to by the frame itself.
    game.options.world = kWater;
    FrameProcedure();
    EXPECT_EQ(g_world_calls.unload[kCanyon], 1);
    EXPECT_EQ(g_world_calls.load[kWater], 1);
    EXPECT_EQ(g_world_calls.populate[kWater], 1);
}

TEST_F(Run, GameStepEndsOnRestartPortalAndTimeWithTheCraftAtRest)
{
    FrameProcedure();
    StartWorld(kPrairie, 1);
    game.run.remainingTime = 30.0f;
    EXPECT_EQ(GameStep(), kStepGoOn);

    game.run.portalReached = 1;
    game.run.score = 5;
    EXPECT_EQ(GameStep(), kStepAccomplished);
    EXPECT_EQ(game.run.score, 75005);
    EXPECT_EQ(GameStep(), kStepGoOn) << "the portal counts once";

    game.run.restartRequested = 1;
    EXPECT_EQ(GameStep(), kStepRestart);
    game.run.restartRequested = 0;

    // Time up while the craft still moves: controls go dead, play goes on.
    game.run.remainingTime = 0.0f;
    game.observer.velocity[0] = -10.0f;
    EXPECT_EQ(GameStep(), kStepGoOn);
    EXPECT_EQ(game.observer.controlsEnabled, 0);
    EXPECT_EQ(game.run.playState, kPlayTimeUp);
    // Time given back (a buoy) hands the controls back.
    game.run.remainingTime = 9.5f;
    EXPECT_EQ(GameStep(), kStepGoOn);
    EXPECT_EQ(game.observer.controlsEnabled, 1);
    EXPECT_EQ(game.run.playState, kPlayRunning);
    // At rest on every axis the game is over.
    game.run.remainingTime = 0.0f;
    game.observer.velocity[0] = 9.9f;
    game.observer.velocity[1] = -9.9f;
    game.run.speedCap = 20.0f;
    EXPECT_EQ(GameStep(), kStepGameOver);
    EXPECT_EQ(game.run.playState, kPlayOver);
    EXPECT_EQ(game.run.hostile, 1);
    EXPECT_EQ(game.run.speedCap, kNoSpeedCap);
}
