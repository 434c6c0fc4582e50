// The engine's run loop: the initialisation, frame and shutdown sequences
// that drive every module, and the application's routine slots. It sits
// above the modules it drives; they read the state it moves on through
// engine/core/sys.h.
#pragma once

#include "engine/core/keyboard.h"
#include "engine/core/sys.h"

typedef void (*GV_UserRoutine)();
typedef int (*GV_OptionParser)(int argc, char **argv);

// What the program hands to the engine before GV_sys_run.
struct GV_Application {
    GV_OptionParser parse_options;
    GV_UserRoutine init;
    GV_UserRoutine frame;
    GV_UserRoutine shutdown;
    GV_KeyboardRoutine keyboard;
};
void GV_sys_set_application(const GV_Application *app);

int GV_sys_run(int argc, char **argv);
int GV_sys_init();
int GV_sys_frame();
int GV_sys_shutdown();
// Releases every engine object and module list (the last step of shutdown;
// test programs call it when they end).
void GVI_sys_release_all();

int GV_sys_set_user_preinit(GV_UserRoutine routine);
int GV_sys_set_user_init(GV_UserRoutine routine);
int GV_sys_set_user_frame(GV_UserRoutine routine);
int GV_sys_set_user_shutdown(GV_UserRoutine routine);

// Global render switches (GV_STATE_FOG, GV_STATE_TEXTURE); switching
// texturing off also unbinds the current texture. -1 for another id.
int GV_sys_set_state(int id, int value);
