// Owns the order of a frame and the game clock.
#include "game/shell/frame_procedure.h"

#include "engine/core/sys.h"
#include "game/shell/display_queue.h"
#include "game/shell/game_state.h"
#include "game/shell/mission_overlay.h"
#include "game/shell/node_registry.h"
#include "game/shell/overlay.h"
#include "game/worlds/world_table.h"

namespace {

// A newly selected world (on the first frame, the start world) is loaded and
// populated; the world loaded before is cleared and released first.
void enter_selected_world()
{
    int world = game.options.world;
    int loaded = EnteredWorld();
    if (world == loaded) return;
    if (loaded != -1) {
        ClearWorld();
        UnloadWorld(loaded);
    }
    EnterWorld(world);
    PopulateWorld(world);
}

void tick_clock()
{
    double seconds = 0.0;
    GV_sys_inq_clock(&seconds);
    game.prevNow = game.now;
    game.now = (float)seconds;
}

} // namespace

void FrameProcedure()
{
    // (The sound effects are loaded on the first frame once they exist.)
    enter_selected_world();
    tick_clock();
    QueueDraw(OverlayUpdate);
    QueueDraw(DrawCountdownFlash);
    if (game.run.statisticsOn) QueueDraw(DrawStatistics);
    // The arcade cycle's current node: in play it flies the craft and runs
    // the game step.
    TickCurrentNode();
}
