// The engine's run loop: initialisation, frame and shutdown sequences, the
// application's routine slots, run state, global render switches, frame
// statistics and the pointer position.
#pragma once
#include <cstdint>

#include "engine/core/keyboard.h"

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

int GV_sys_set_run_state(int state);
int GV_sys_inq_run_state(int *state);

int GV_sys_set_user_preinit(GV_UserRoutine routine);
int GV_sys_set_user_init(GV_UserRoutine routine);
int GV_sys_set_user_frame(GV_UserRoutine routine);
int GV_sys_set_user_shutdown(GV_UserRoutine routine);

// Global render switches: id 0 fog, id 1 texturing.
enum { GV_STATE_FOG = 0, GV_STATE_TEXTURE = 1 };
int GV_sys_set_state(int id, int value);
int GV_sys_inq_state(int id, int *value);

int GV_sys_inq_frame_time(float *seconds);
int GV_sys_inq_frame_rate(float *rate);
// Wall clock of the tick counter, in milliseconds.
int GV_sys_inq_time(int64_t *millis);
// The engine clock: seconds since initialisation, constant within a frame.
int GV_sys_inq_clock(double *seconds);
int GV_sys_inq_frame_number(int *frame);

// Frame statistics: 13 counters accumulated while drawing (polygons are
// triangles of definition geometry; vertices and primitives are those sent
// through the render layer's immediate calls, display lists not included).
inline constexpr int GV_STAT_COUNT = 13;
enum GV_StatIndex {
    GV_STAT_POLYGONS_DRAWN = 0,
    GV_STAT_POLYGONS_TOTAL = 1,
    GV_STAT_INSTANCES_DRAWN = 2,
    GV_STAT_INSTANCES_CULLED = 3,
    GV_STAT_CHANNELS_DRAWN = 4,
    GV_STAT_VERTICES = 5,
    GV_STAT_PRIMITIVES = 6,
    GV_STAT_TEXTURE_BINDS = 7,
    GV_STAT_MATRIX_LOADS = 8,
    GV_STAT_PREDRAW_CALLS = 9,
    GV_STAT_POSTDRAW_CALLS = 10,
    GV_STAT_SIM_CALLS = 11,
    GV_STAT_SWAPS = 12,
};
int GV_sys_inq_statistics(int counters[GV_STAT_COUNT]);
// The counters being accumulated this frame (for the drawing code).
int *GVI_sys_statistics();

// Pointer position normalised to the window (-1..1, y up), and the window.
void GVI_sys_inq_pointer(float xy[2]);
void GVI_sys_set_pointer(float x, float y);
int GVI_sys_inq_window_open();
