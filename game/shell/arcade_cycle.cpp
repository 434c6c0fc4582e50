// Owns the node graphs, every node's procedures and the cycle's shared state.
#include "game/shell/arcade_cycle.h"

#include <cstdio>

#include "devices/motion_base.h"
#include "engine/core/obi.h"
#include "game/choreography/camera_tracks.h"
#include "game/choreography/vcr_mode.h"
#include "game/flight/controls.h"
#include "game/flight/craft.h"
#include "game/shell/display_queue.h"
#include "game/shell/game_state.h"
#include "game/shell/hall_of_fame.h"
#include "game/shell/mission.h"
#include "game/shell/mission_overlay.h"
#include "game/shell/node_registry.h"
#include "game/shell/overlay_text.h"
#include "game/shell/run.h"
#include "game/worlds/world_table.h"

namespace {

constexpr float kTableShown = 10.0f;      // attract phase with the hall of fame
constexpr float kTableHidden = 18.0f;     // attract phase without it
constexpr float kEndHold = 5.0f;          // game over and congratulations
constexpr float kLevelling = 0.98f;       // the view levels out during the holds
constexpr uint32_t kStartButtons = kButtonGun | kButtonMissile;

// State shared by every node procedure, and reachable from elsewhere through ArcadeCycleState.
ArcadeCycle g_cycle;

// When the shared state holds a readControls hook, it replaces ReadControls.
void read_controls() { (g_cycle.readControls ? g_cycle.readControls : ReadControls)(); }

// The observer's attitude to the motion base, with the in-game flag.
void send_motion_pose(int inGame)
{
    const Observer &o = game.observer;
    SendMotionPose(o.position[0], o.position[1], o.position[2], o.angles[0], o.angles[1], o.angles[2], inGame);
}

void level_out()
{
    // Pitch and roll shrink by 2% per call: 0.5 rad becomes about 0.18 after 50 calls.
    game.observer.angles[0] *= kLevelling;
    game.observer.angles[2] *= kLevelling;
}

void change_to(const char *name, int world = 0, int mode = 0) { ChangeNode(name, world, mode); }

// The blinking texts, centred at the bottom or in the middle of the screen.
void game_over_text() { DrawTextCentred(0.15f, 0.15f, "GAME OVER", 0.0f, -0.05f, 1.0f, 0.5f, 0.0f, 1.0f); }
void congratulations_text()
{
    DrawTextCentred(0.14f, 0.15f, "CONGRATULATIONS", 0.0f, -0.05f, 1.0f, 0.5f, 0.0f, 1.0f);
}
void insert_coin_text()
{
    char text[32];
    // Shows the coins still owed: a price of 3 with 1 inserted reads INSERT COIN - 2 -.
    snprintf(text, sizeof text, "INSERT COIN - %d -", game.cabinet.coinPrice - game.cabinet.coins);
    DrawTextCentred(0.06f, 0.08f, text, 0.0f, -0.95f, 1.0f, 0.1f, 0.0f, 1.0f);
}
void press_start_text() { DrawTextCentred(0.06f, 0.08f, "PRESS BUTTON TO START", 0.0f, -0.95f, 1.0f, 0.1f, 0.0f, 1.0f); }

void queue_blinking(DrawProcedure text)
{
    // The text is queued only on frames where BlinkOn is true, which makes it blink.
    if (BlinkOn()) QueueDraw(text);
}

// After a game: the hall of fame when the score earns a place, else back to
// waiting for coins.
Node *enter_after_game()
{
    const char *next = QualifiesForHallOfFame(game.options.world, game.run.score) ? "Nod_HallOfFame"
                                                                                 : "Nod_CoinDetection";
    // Runs the chosen node's enter itself and returns the node for the caller to make current; the
    // result is null when the name is not registered.
    Node *n = FindNode(next);
    if (n && n->enter) n->enter(0, 0);
    return n;
}

void coin_detection_enter(int, int)
{
    SetHud(0);
    ResetHallOfFameView(game.options.world);
}

void free_play_tick()
{
    read_controls();
    // Free play counts no coins, so each tick goes straight on to the start prompt.
    change_to("Nod_PressStart");
}

void coin_counting_tick()
{
    read_controls();
    send_motion_pose(0);
    // Until enough coins are in, the attract playback runs with the coin prompt, and the hall of
    // fame shows only with the HUD on.
    if (game.cabinet.coinPrice > game.cabinet.coins) {
        AttractPlaybackStep();
        if (game.run.hudOn) QueueDraw(DrawHallOfFame);
        queue_blinking(insert_coin_text);
    } else {
        change_to("Nod_PressStart");
    }
}

void press_start_enter(int, int) { g_cycle.stateTime = game.now; }

void attract_phases()
{
    // Alternates 10 s with the hall of fame and 18 s without it, restarting the clock at each
    // switch, for a 28 s cycle.
    float d = game.now - g_cycle.stateTime;
    if (g_cycle.showHallOfFame) {
        if (d >= kTableShown) {
            g_cycle.showHallOfFame = 0;
            g_cycle.stateTime = game.now;
        } else {
            QueueDraw(DrawHallOfFame);
        }
    } else if (d >= kTableHidden) {
        g_cycle.showHallOfFame = 1;
        g_cycle.stateTime = game.now;
    }
}

void press_start_tick()
{
    read_controls();
    AttractPlaybackStep();
    if (game.options.motionBase) send_motion_pose(0);
    attract_phases();
    queue_blinking(press_start_text);
    read_controls();
    uint32_t buttons = game.controls.buttons;
    // Start counts only on its press edge against last tick's buttons, while gun or missile start
    // the game whenever held.
    bool start_pressed = (buttons & kButtonStart) && !(g_cycle.prevButtons & kButtonStart);
    if ((buttons & kStartButtons) || start_pressed) {
        // The price is taken from the coin count in both free play and coin play, and the next
        // attract pass opens with the hall of fame.
        game.cabinet.coins -= game.cabinet.coinPrice;
        change_to("Nod_Game", game.options.world, 1);
        g_cycle.showHallOfFame = 1;
    }
    g_cycle.prevButtons = buttons;
}

void game_enter(int world, int mode) { StartWorld(world, mode); }

void game_tick()
{
    ObserverStep();
    if (game.options.motionBase) send_motion_pose(1);
    int r = GameStep();
    Node *next = nullptr;
    // A restart goes back into the game node at once, without repopulating the world.
    if (r == kStepRestart) {
        change_to("Nod_Game", game.options.world, 1);
        return;
    }
    if (r == kStepGameOver) {
        // Latched so the 5 s hold is timed from the first game-over frame only; during the hold
        // the text blinks and the view levels out.
        if (!g_cycle.gameOverPending) {
            g_cycle.gameOverPending = 1;
            g_cycle.stateTime = game.now;
        }
        if (game.now - g_cycle.stateTime <= kEndHold) {
            queue_blinking(game_over_text);
            level_out();
            return;
        }
        g_cycle.gameOverPending = 0;
        next = enter_after_game();
    } else if (r == kStepAccomplished) {
        next = FindNode("Nod_Gratification");
        if (next && next->enter) next->enter(0, 0);
    } else {
        return;
    }
    // A fresh world behind the attract screens.
    RepopulateCurrentWorld();
    if (next) SetCurrentNode(next);
}

void game_exit() {}

void gratification_enter(int, int) { g_cycle.stateTime = game.now; }

void gratification_tick()
{
    read_controls();
    AttractPlaybackStep();
    if (game.options.motionBase) send_motion_pose(0);
    queue_blinking(congratulations_text);
    level_out();
    // After the 5 s hold, the same hall-of-fame test as enter_after_game picks the next node, here
    // through change_to.
    if (game.now - g_cycle.stateTime > kEndHold) {
        const char *next = QualifiesForHallOfFame(game.options.world, game.run.score) ? "Nod_HallOfFame"
                                                                                     : "Nod_CoinDetection";
        change_to(next);
    }
}

void hall_of_fame_enter(int, int)
{
    g_cycle.stateTime = game.now;
    // The score is inserted once, on entry; the tick then runs name entry until it reports 1.
    InsertScore(game.options.world, game.run.score);
}

void hall_of_fame_tick()
{
    AttractPlaybackStep();
    if (game.options.motionBase) send_motion_pose(0);
    read_controls();
    int r = NameEntryStep();
    QueueDraw(DrawHallOfFame);
    if (r == 1) change_to("Nod_CoinDetection");
}

// The track editor and the VCR it drives.
void vcr_tick() { VcrTick(); }

// The five nodes of the cabinet's cycle; `coinTick` decides free play or
// coin operation.
Node *build_cabinet_graph(NodeTick coinTick)
{
    ResetNodes();
    int capacity = 0;
    // The && chain stops at the first failed AddNode. The first node added, coin detection, is
    // NodeAt(0) and the graph's start.
    bool ok = AddNode(&capacity, "Nod_CoinDetection", coin_detection_enter, coinTick, nullptr) &&
              AddNode(&capacity, "Nod_PressStart", press_start_enter, press_start_tick, nullptr) &&
              AddNode(&capacity, "Nod_Game", game_enter, game_tick, game_exit) &&
              AddNode(&capacity, "Nod_Gratification", gratification_enter, gratification_tick, nullptr) &&
              AddNode(&capacity, "Nod_HallOfFame", hall_of_fame_enter, hall_of_fame_tick, nullptr) &&
              ShrinkNodes();
    return ok ? NodeAt(0) : nullptr;
}

} // namespace

Node *BuildArcadeGraph() { return build_cabinet_graph(free_play_tick); }
Node *BuildMotionBaseGraph() { return build_cabinet_graph(coin_counting_tick); }

Node *BuildVcrGraph()
{
    ResetNodes();
    int capacity = 0;
    bool ok = AddNode(&capacity, "Nod_VcrP", nullptr, vcr_tick, nullptr) && ShrinkNodes();
    return ok ? NodeAt(0) : nullptr;
}

int StartArcadeCycle()
{
    Node *start = nullptr;
    // The motion base takes precedence over VCR mode; a failed VcrStartup or graph build returns
    // -1 before any node becomes current.
    if (game.options.motionBase) {
        start = BuildMotionBaseGraph();
    } else if (game.options.vcrMode) {
        if (VcrStartup() != 0) return -1;
        start = BuildVcrGraph();
    } else {
        start = BuildArcadeGraph();
    }
    if (!start) return -1;
    SetCurrentNode(start);
    // Only the start node's enter is called here, with world and mode 0.
    if (start->enter) start->enter(0, 0);
    return 0;
}

ArcadeCycle &ArcadeCycleState() { return g_cycle; }
