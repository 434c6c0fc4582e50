// The arcade cycle: the node registry, the start conditions, coin
// operation, the game-over hold, the congratulations, the hall of fame and
// the attract screens' phases, run frame by frame against counting worlds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/hw.h"
#include "game/shell/arcade_cycle.h"
#include "game/shell/display_queue.h"
#include "game/shell/game_state.h"
#include "game/shell/hall_of_fame.h"
#include "game/shell/node_registry.h"
#include "game/worlds/world_table.h"
#include "tests/support/counting_worlds.h"

namespace {

uint32_t g_buttons = 0;  // what the controls read this frame
void read_test_controls() { game.controls.buttons = g_buttons; }

TEST(NodeRegistry, GrowsByTenShrinksAndFindsByExactName)
{
    ResetNodes();
    int capacity = 0;
    const char *names[] = {"Nod_A", "Nod_B", "N", "", "Nod_AB", "XNod_A", "Nod_C", "Nod_D", "Nod_E", "Nod_F"};
    for (const char *name : names) ASSERT_EQ(AddNode(&capacity, name, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(capacity, 10);
    ASSERT_EQ(AddNode(&capacity, "A_name_longer_than_27_characters", nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(capacity, 20);
    EXPECT_EQ(NodeCount(), 11);
    EXPECT_EQ(ShrinkNodes(), 1);
    struct Case {
        const char *name;
        int index;  // -1: not found
    } cases[] = {
        {"Nod_A", 0}, {"Nod_B", 1}, {"N", 2}, {"", 3}, {"Nod_AB", 4}, {"XNod_A", 5}, {"Nod_F", 9},
        {"Nod_", -1}, {"Nod_ABC", -1}, {"nod_A", -1}, {"No", -1}, {"A_name_longer_than_27_chara", 10},
        {"A_name_longer_than_27_characters", -1},
    };
    for (const Case &c : cases) {
        Node *n = FindNode(c.name);
        EXPECT_EQ(n, c.index < 0 ? nullptr : NodeAt(c.index)) << '"' << c.name << '"';
    }
    ResetNodes();
    EXPECT_EQ(NodeCount(), 0);
    EXPECT_EQ(FindNode("Nod_A"), nullptr);
}

class Cycle : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(GVL_hw_open_context(), 0); }
    static void TearDownTestSuite()
    {
        ResetNodes();
        GVL_hw_shutdown();
    }
    void SetUp() override
    {
        install_counting_worlds();
        game = GameState{};
        ArcadeCycleState() = ArcadeCycle{};
        ArcadeCycleState().readControls = read_test_controls;
        // Scores from 9990 down to 10 (never saved: the table was not loaded).
        HallOfFameState() = HallOfFame{};
        for (int b = 0; b < HOF_BLOCKS; b++)
            for (int i = 0; i < HOF_ENTRIES; i++) HallOfFameState().table.scores[b][i] = (HOF_ENTRIES - i) * 10;
        g_buttons = 0;
        RunDrawQueue();
    }
    void start(bool motionBase)
    {
        game.options.motionBase = motionBase;
        ASSERT_EQ(StartArcadeCycle(), 0);
        EnterWorld(game.options.world);
    }
    // One frame of `dt` seconds: the node ticks, then the overlay draws what
    // was queued. Returns whether the hall of fame was among it.
    bool frame(float dt = 0.125f)
    {
        game.now += dt;
        TickCurrentNode();
        bool table = false;
        for (int i = 0; i < QueuedDrawCount(); i++) table |= QueuedDraw(i) == DrawHallOfFame;
        RunDrawQueue();
        return table;
    }
    static std::string node() { return CurrentNode() ? CurrentNode()->name : "(none)"; }
    // Frames until the node changes (at most `limit`); returns how many.
    int frames_until_change(int limit, float dt = 0.125f)
    {
        std::string from = node();
        for (int k = 1; k <= limit; k++) {
            frame(dt);
            if (node() != from) return k;
        }
        return -1;
    }
    // Plays a game of `seconds` on the clock to its end, the craft at rest.
    void play_until_time_runs_out(int seconds)
    {
        game.cabinet.gameTime = seconds;
        ASSERT_EQ(node(), "Nod_Game");
        for (int k = 0; k < 1000 && game.run.remainingTime != 0.0f; k++) frame();
        ASSERT_EQ(game.run.remainingTime, 0.0f);
    }
};

} // namespace

TEST_F(Cycle, FreePlayStartsWithTheGunHeldOrTheStartButtonPressed)
{
    start(false);
    EXPECT_EQ(node(), "Nod_CoinDetection");
    frame();
    EXPECT_EQ(node(), "Nod_PressStart") << "free play moves on at once";
    struct Case {
        const char *what;
        uint32_t held_before;              // buttons of the frame before the start screen's first
        std::vector<uint32_t> buttons;     // frame by frame
        int starts_at;                     // 1-based frame, 0 for no start
    } cases[] = {
        {"gun held", kButtonGun, {kButtonGun, kButtonGun}, 1},
        {"missile held", kButtonMissile, {kButtonMissile}, 1},
        {"start pressed", 0, {0, kButtonStart}, 2},
        {"start held from before", kButtonStart, {kButtonStart, kButtonStart, kButtonStart}, 0},
        {"start released and pressed", kButtonStart, {kButtonStart, 0, kButtonStart}, 3},
        {"other buttons", 0, {kButtonZoomIn, kButtonCalibrate | kButtonSlower}, 0},
    };
    int games = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ArcadeCycleState().prevButtons = c.held_before;
        int started = 0;
        for (size_t k = 0; k < c.buttons.size() && !started; k++) {
            g_buttons = c.buttons[k];
            frame();
            if (node() == "Nod_Game") started = (int)k + 1;
        }
        EXPECT_EQ(started, c.starts_at);
        if (!started) continue;
        games++;
        EXPECT_EQ(g_world_calls.populate[kPrairie], games) << "the game's world is set up afresh";
        EXPECT_EQ(game.cabinet.coins, -4 * games) << "free play still takes the price";
        SetCurrentNode(FindNode("Nod_PressStart"));
    }
}

TEST_F(Cycle, CoinOperatedCabinetCountsCoins)
{
    start(true);
    EXPECT_EQ(game.cabinet.coinPrice, 4);
    for (int coins = 0; coins < 4; coins++) {
        game.cabinet.coins = coins;
        frame();
        EXPECT_EQ(node(), "Nod_CoinDetection") << coins << " coins";
        g_buttons = kButtonGun;  // no start without the money
        frame();
        g_buttons = 0;
    }
    EXPECT_EQ(game.cabinet.coinPrice - game.cabinet.coins, 1) << "the text asks for one more";
    game.cabinet.coins = 4;
    frame();
    EXPECT_EQ(node(), "Nod_PressStart");
    g_buttons = kButtonGun;
    frame();
    EXPECT_EQ(node(), "Nod_Game");
    EXPECT_EQ(game.cabinet.coins, 0);
}

TEST_F(Cycle, TheAttractScreensBeginWithTheTableForTenSeconds)
{
    start(false);
    frame(0.0f);
    ASSERT_EQ(node(), "Nod_PressStart");
    std::vector<int> shown;  // frames of 1/8 s with the table
    for (int k = 1; k <= 400; k++)
        if (frame()) shown.push_back(k);
    // From the start to 10 s; none for 18 s; again from 28 s to 38 s.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 1);
    auto gap = std::adjacent_find(shown.begin(), shown.end(), [](int a, int b) { return b != a + 1; });
    ASSERT_NE(gap, shown.end());
    EXPECT_EQ(*gap, 79) << "10 s with the table";
    EXPECT_EQ(*(gap + 1), 225) << "18 s without it";
    EXPECT_EQ(shown.back(), 303);
}

// The game's clock runs out with the craft at rest: "GAME OVER" holds for
// just over 5 s with no node change and no new world; then the hall of
// fame when the score qualifies, else back to the coins.
TEST_F(Cycle, GameOverHoldsThenGoesToTheHallOfFameOrTheCoins)
{
    for (int score : {150, 5}) {
        SCOPED_TRACE(score);
        SetUp();
        start(false);
        g_buttons = kButtonGun;
        frame();
        frame();
        g_buttons = 0;
        play_until_time_runs_out(2);
        game.run.score = score;
        int populated = g_world_calls.populate[kPrairie];
        float over_at = game.now;
        game.observer.angles[0] = 0.5f;
        int frames = frames_until_change(100);
        EXPECT_EQ(frames, 41) << "5 s is not yet more than 5 s";
        EXPECT_LT(game.observer.angles[0], 0.5f * 0.99f) << "the view levels out";
        EXPECT_GT(game.now - over_at, 5.0f);
        EXPECT_EQ(g_world_calls.populate[kPrairie], populated + 1) << "a fresh world, once, at the end";
        if (score == 150) {
            EXPECT_EQ(node(), "Nod_HallOfFame");
            EXPECT_EQ(HallOfFameState().mode, kHofShowing);
            EXPECT_EQ(HallOfFameState().entryRank, 985);
            // Shown 7 s, then the cycle begins again.
            EXPECT_EQ(frames_until_change(100), 57);
            EXPECT_EQ(node(), "Nod_CoinDetection");
            EXPECT_EQ(game.run.hudOn, 0);
        } else {
            EXPECT_EQ(node(), "Nod_CoinDetection");
        }
    }
}

TEST_F(Cycle, AccomplishedMissionsAreCongratulatedThenNamed)
{
    start(false);
    g_buttons = kButtonGun;
    frame();
    frame();
    g_buttons = 0;
    ASSERT_EQ(node(), "Nod_Game");
    game.run.portalReached = 1;
    frame();
    EXPECT_EQ(node(), "Nod_Gratification");
    EXPECT_EQ(game.run.score, 75000);
    EXPECT_EQ(frames_until_change(100), 41);
    EXPECT_EQ(node(), "Nod_HallOfFame");
    EXPECT_EQ(HallOfFameState().mode, kHofNameEntry);
    EXPECT_EQ(HallOfFameState().entryRank, 0);
    // A restart during a game starts the same world again.
    SetCurrentNode(FindNode("Nod_Game"));
    int populated = g_world_calls.populate[kPrairie];
    game.run.restartRequested = 1;
    frame();
    EXPECT_EQ(node(), "Nod_Game");
    EXPECT_EQ(g_world_calls.populate[kPrairie], populated + 1);
    EXPECT_EQ(game.run.restartRequested, 0);
}

TEST_F(Cycle, TheTrackEditorRunsItsOwnNode)
{
    game.options.vcrMode = 1;
    ASSERT_EQ(StartArcadeCycle(), 0);
    EXPECT_EQ(node(), "Nod_VcrP");
    EXPECT_EQ(NodeCount(), 1);
    frame();
    EXPECT_EQ(node(), "Nod_VcrP");
    EXPECT_EQ(FindNode("Nod_Game"), nullptr);
}
