// The VCR's states in the process: the selection loop restarting the world
// at mark out, all tracks played with their actors and the scene starting
// again once none has a record left, and an actor recorded only from the
// first shot on while track 0 plays through its stand-in.
#include <gtest/gtest.h>

#include "engine/core/obi.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene.h"
#include "game/choreography/metatrack.h"
#include "game/choreography/vcr_player.h"
#include "game/shell/game_state.h"
#include "game/worlds/world_table.h"
#include "tests/support/scene_fixture.h"

namespace {

// Counts Populate calls, which the fixture sets for every world, so each start of the scene adds
// one.
int g_started = 0;

class Player : public testing::Test {
protected:
    void SetUp() override
    {
        game = GameState{};
        FillWorldTable();
        for (int w = 0; w < kWorldCount; w++) {
            // With Load and Unload cleared and Populate only counting, starting a world loads
            // nothing and the tests can count restarts.
            WorldRow(w).Load = nullptr;
            WorldRow(w).Unload = nullptr;
            WorldRow(w).Populate = [] { return ++g_started, 0; };
        }
        g_started = 0;
        GV_cam_create(&game.view.camera);
        GV_scn_create(&game.view.scene);
        static const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        // Static, so the PLANE and PLAYER box definitions are made once per process though SetUp
        // runs before every test.
        static bool defined = false;
        if (!defined) {
            test_box_definition("PLANE", 50.0f, grey);
            test_box_definition("PLAYER", 50.0f, grey);
            defined = true;
        }
        MetatrackNew(kPrairie);
        VcrReset();
    }
    void TearDown() override
    {
        StopVcr();
        MetatrackFree();
        VcrReset();
    }
    // A track of n records along x from `x`.
    static void fill(int track, int n, float x, int kind = VCR_KIND_NONE)
    {
        // Sets the track's kind and world, then n default records with x running from the given
        // base, so an x minus that base names the record shown.
        VcrTrack *t = TrackAt(track);
        t->header = TrackHeader(kind, kPrairie);
        t->records.assign(size_t(n), VcrRecord{});
        for (int i = 0; i < n; i++) t->records[size_t(i)].position[0] = x + float(i);
    }
    static float at(float k) { return k / 32.0f; }
    static GV_Obi *named(const char *name)
    {
        // Starts at nullptr; the tests expect nullptr when no object has the name.
        GV_Obi *obi = nullptr;
        GV_obi_inq_by_name(name, &obi);
        return obi;
    }
    static float x_of(GV_Obi *obi)
    {
        float p[3] = {};
        GV_obi_inq_position(obi, p);
        return p[0];
    }
};

} // namespace

TEST_F(Player, TheSelectionLoopStartsTheWorldAgainAtMarkOut)
{
    fill(1, 10, 100.0f, VCR_KIND_PLANE);
    SetCurrentTrack(1);
    Vcr().playHead = at(2);
    SetMarkIn();
    Vcr().playHead = at(5);
    SetMarkOut();
    ASSERT_EQ(SetSelectionLoop(1), 1);
    // ArmPlay(0) plays only the current track, ArmPlay(1) every track; arming starts the world
    // once and puts the play head at mark in.
    ASSERT_EQ(ArmPlay(0), 0);
    EXPECT_EQ(Vcr().state, kVcrPlayingTrack);
    EXPECT_EQ(Vcr().playHead, at(2)) << "from mark in";
    EXPECT_EQ(g_started, 1);
    EXPECT_EQ(Vcr().displayMode, kDisplayControls);
    std::vector<int> seen;
    for (int f = 0; f < 7; f++) {
        VcrFrameStep();
        seen.push_back((int)game.observer.position[0] - 100);
    }
    // With marks at records 2 and 5, frames show 2, 3, 4, then reaching mark out restarts the
    // world at mark in, so 2 returns every third frame and the world starts again at frames 4 and
    // 7.
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 2, 3, 4, 2}));
    EXPECT_EQ(g_started, 3) << "the world started again at each pass";
    EXPECT_EQ(game.observer.controlsEnabled, 0);
    EXPECT_EQ(game.run.hostile, 1) << "the loop shoots as the first pass did";
    EXPECT_EQ(ArmPlay(1), 0);
    EXPECT_EQ(Vcr().state, kVcrPlayingTrack) << "arming while playing changes nothing";
}

TEST_F(Player, AllTracksPlayWithTheirActorsAndStartAgain)
{
    fill(0, 3, 0.0f);
    fill(2, 5, 500.0f, VCR_KIND_PLANE);
    ASSERT_EQ(ArmPlay(1), 0);
    ASSERT_EQ(Vcr().state, kVcrPlayingAll);
    GV_Obi *plane = named("PLANE");
    ASSERT_NE(plane, nullptr);
    // A plane-kind track also brings TRAIL_L and TRAIL_R objects with its actor.
    EXPECT_NE(named("TRAIL_L"), nullptr);
    EXPECT_NE(named("TRAIL_R"), nullptr);
    std::vector<int> craft, actor;
    for (int f = 0; f < 5; f++) {
        VcrFrameStep();
        craft.push_back((int)game.observer.position[0]);
        actor.push_back((int)x_of(plane) - 500);
    }
    EXPECT_EQ(craft, (std::vector<int>{0, 1, 2, 2, 2})) << "the craft stays at the end of a shorter track";
    EXPECT_EQ(actor, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(g_started, 1);
    VcrFrameStep();  // no record left: the scene starts again next frame
    EXPECT_EQ(g_started, 1);
    VcrFrameStep();
    // Two frames after the last record the scene restarted: a new PLANE actor at 500 and the craft
    // back at track 0's first record.
    EXPECT_EQ(g_started, 2);
    EXPECT_EQ(Vcr().state, kVcrPlayingAll);
    GV_Obi *again = named("PLANE");
    ASSERT_NE(again, nullptr) << "a new actor for the new scene";
    EXPECT_EQ((int)x_of(again), 500);
    EXPECT_EQ((int)game.observer.position[0], 0);
    StopVcr();
    EXPECT_EQ(Vcr().state, kVcrIdle);
}

TEST_F(Player, AnActorIsRecordedFromTheFirstShotAgainstTrackZero)
{
    fill(0, 4, 0.0f);
    fill(3, 6, 900.0f, VCR_KIND_PLANE);
    SetCurrentTrack(3);
    // Recording the current track clears its records, gives it no actor and plays track 0 through
    // a PLAYER object, with the controls left on.
    ArmRecord();
    EXPECT_EQ(Vcr().state, kVcrRecordingActor);
    EXPECT_TRUE(TrackAt(3)->records.empty()) << "the old records are dropped";
    EXPECT_EQ(named("PLANE"), nullptr) << "the recorded track has no actor";
    GV_Obi *racer = named("PLAYER");
    ASSERT_NE(racer, nullptr) << "track 0 flies the player's racer";
    int mask = 0;
    GV_obi_inq_isect_mask(racer, &mask);
    EXPECT_EQ(mask & 1, 1) << "the craft passes through it";
    EXPECT_EQ(game.observer.controlsEnabled, 1);

    for (int f = 0; f < 3; f++) VcrFrameStep();
    EXPECT_TRUE(TrackAt(3)->records.empty()) << "nothing before the first shot";
    // Until the shot, frame steps add no record and leave the play head at 0.
    EXPECT_EQ(Vcr().playHead, 0.0f);
    // The observer at 7000 lets the first record be traced to this frame; with hostile set to 1
    // the next step begins recording.
    game.observer.position[0] = 7000.0f;
    game.run.hostile = 1;
    std::vector<int> racer_x;
    for (int f = 0; f < 6; f++) {
        VcrFrameStep();
        racer_x.push_back((int)x_of(racer));
    }
    ASSERT_EQ(TrackAt(3)->records.size(), 6u);
    EXPECT_EQ((int)TrackAt(3)->records[0].position[0], 7000) << "the first record in the frame of the shot";
    // Track 0 has 4 records, so the racer holds at x 3 once they run out, while recording goes on
    // to 6 records and the play head to at(6).
    EXPECT_EQ(racer_x, (std::vector<int>{0, 1, 2, 3, 3, 3})) << "track 0 from its first record, in step";
    EXPECT_EQ(Vcr().playHead, at(6));
    EXPECT_EQ(g_started, 1) << "no restart while recording";
}
