// The program's entry point: hands the game's routines and the command line
// to the engine's run loop.
#include "engine/core/sys.h"
#include "game/flight/keyboard.h"
#include "game/shell/frame_procedure.h"
#include "game/shell/game_init.h"
#include "game/shell/options.h"

namespace {
const GV_Application kApplication = {ParseOptions, GameInitRoutine, FrameProcedure, GameShutdownRoutine, KeyEvent};
} // namespace

int main(int argc, char **argv)
{
    GV_sys_set_application(&kApplication);
    return GV_sys_run(argc, argv);
}
