// Owns the two ways the game ends the process itself.
#include "game/shell/fatal_error.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/sys.h"
#include "engine/run/loop.h"

namespace {
struct ExitState {
    bool exiting = false;  // a failure during the shutdown must not run it again
};
ExitState g_exit;
} // namespace

void ExitProgram(int status)
{
    fflush(stdout);
    if (!g_exit.exiting) {
        g_exit.exiting = true;
        GV_sys_shutdown();
    }
    fflush(stdout);
    exit(status);
}

void FatalError(const char *functionName)
{
    printf("Error in function %s.\n", functionName);
    ExitProgram(-1);
}
