#include "engine/run/loop.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "engine/cmd/cms.h"
#include "engine/cmd/import.h"
#include "engine/core/message.h"
#include "engine/core/settings.h"
#include "engine/core/simlist.h"
#include "engine/core/surface.h"
#include "engine/core/timing.h"
#include "engine/media/font.h"
#include "engine/media/material.h"
#include "engine/media/texture.h"
#include "engine/media/trail.h"
#include "engine/readers/readers.h"
#include "engine/render/environment.h"
#include "engine/render/hw.h"
#include "engine/render/sgl.h"
#include "engine/run/automation.h"
#include "engine/scene/camera.h"
#include "engine/scene/channel.h"
#include "engine/scene/fbf.h"
#include "engine/scene/fog.h"
#include "engine/scene/geometry.h"
#include "engine/scene/light.h"
#include "engine/scene/scene.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fpu.h"
#include "platform/signals.h"
#include "platform/window.h"

namespace {

struct LoopState {
    const GV_Application *app = nullptr;
    GV_UserRoutine preinit = nullptr;
    GV_UserRoutine init = nullptr;
    GV_UserRoutine frame = nullptr;
    GV_UserRoutine shutdown = nullptr;
    int sim_calls = 0;  // routines run by this frame's sim pass
    bool console_keyboard = false;
    int keyboard_device = -1;   // descriptor of GV_ENV_DEV_KEYBOARD, -1 when none
    bool region_update = false;
    bool cursor_shown = false;
    bool swap_after_draw = true;
    // Mouse-input arena inside the window, in pixels; width 0 = whole window.
    int arena[4] = {0, 0, 0, 0};
    bool trap_fp = false;  // GV_ENV_TRAP_FP: traps on in the engine's and the game's own code
};
LoopState g_loop;

void engine_preinit() {}

// The keyboard device and the console keyboard.
void init_keyboard()
{
    if (const char *dev = GV_setting_text(GVS_DEV_KEYBOARD); dev && *dev) {
        // Any byte stream serves as a keyboard device: each byte is a key code.
        g_loop.keyboard_device = open(dev, O_RDONLY | O_NONBLOCK);
        if (g_loop.keyboard_device < 0) fprintf(stderr, "GV_ENV_DEV_KEYBOARD: cannot open %s\n", dev);
    }
    g_loop.console_keyboard = true;
    GVI_key_table_init();
}

// The part of the window the pointer is normalised to.
void place_mouse_arena()
{
    const char *arena = GV_setting_text(GVS_MOUSE_ARENA);
    g_loop.arena[2] = g_loop.arena[3] = 0;
    if (arena && (!strcmp(arena, "full") || !strcmp(arena, "default") || !strcmp(arena, "SST_DUALHEAD")))
        return;  // the whole window
    int w, h;
    if (!GV_setting_pair(GVS_CHN_MA_SIZE, &w, &h)) return;
    const GVL_HwInfo &hw = GVL_hw_inq_info();
    int x = (hw.width - w) / 2, y = (hw.height - h) / 2;  // centred unless placed
    GV_setting_pair(GVS_CHN_MA_POSITION, &x, &y);
    g_loop.arena[0] = x;
    g_loop.arena[1] = y;
    g_loop.arena[2] = w;
    g_loop.arena[3] = h;
}

void store_pointer(int px, int py)
{
    int x0 = 0, y0 = 0, w, h;
    GVP_win_inq_size(&w, &h);
    if (g_loop.arena[2] > 0) {
        x0 = g_loop.arena[0];
        y0 = g_loop.arena[1];
        w = g_loop.arena[2];
        h = g_loop.arena[3];
    }
    if (w <= 0 || h <= 0) return;
    GVI_sys_set_pointer(2.0f * (px - x0) / w - 1.0f, 1.0f - 2.0f * (py - y0) / h);
}

// Every pending window message; a quit message stops the engine.
void dispatch_window_messages()
{
    GVP_WindowEvent e;
    while (GVP_win_poll(&e)) {
        switch (e.kind) {
        case GVP_WindowEvent::QUIT:
            GV_sys_set_run_state(GV_RUN_STOP);
            return;
        case GVP_WindowEvent::KEY: GVI_key_deliver_key(e.vk, e.extended, e.pressed); break;
        case GVP_WindowEvent::CHAR: GVI_key_deliver_char(e.ch, 1); break;
        case GVP_WindowEvent::MOUSE_BUTTON: GVI_key_deliver_mouse_button(e.button, e.pressed); break;
        case GVP_WindowEvent::MOUSE_MOTION: store_pointer(e.x, e.y); break;
        case GVP_WindowEvent::WINDOW_SHOWN: GVI_sys_set_window_open(1); break;
        case GVP_WindowEvent::WINDOW_CLOSED: GVI_sys_set_window_open(0); break;
        default: break;
        }
    }
}

// The keyboard device (at most kKeyboardBytesPerFrame a frame, so that a
// device that never runs dry cannot hold the frame), then one console
// character.
constexpr int kKeyboardBytesPerFrame = 256;

void read_input_devices()
{
    if (g_loop.keyboard_device >= 0) {
        unsigned char buf[kKeyboardBytesPerFrame];
        ssize_t n = read(g_loop.keyboard_device, buf, sizeof buf);
        for (ssize_t i = 0; i < n; i++) GVI_key_deliver_char(buf[i] & 127, 1);
    }
    if (g_loop.console_keyboard && !GVI_sys_inq_window_open()) {
        if (!GVP_console_enabled()) GVP_console_enable();
        if (GVP_console_key_waiting()) {
            int c = GVP_console_read_char();
            if (c >= 0) GVI_key_deliver_char(c, 1);
        }
    }
}

// Floating-point traps (GV_ENV_TRAP_FP) are on only while the engine's and
// the game's own code runs, never while the GL driver is called (it does
// not expect them: Mesa raises them while it creates its context).
void own_code_begins() { if (g_loop.trap_fp) GVP_fpu_set_traps(true); }
void own_code_ends() { if (g_loop.trap_fp) GVP_fpu_set_traps(false); }

// A termination signal asks the engine to stop at the end of this frame.
void take_stop_request()
{
    if (GVP_signals_stop_requested()) GV_sys_set_run_state(GV_RUN_STOP);
}

int frame_number()
{
    int frame = 0;
    GV_sys_inq_frame_number(&frame);
    return frame;
}

int run_state()
{
    int state = 0;
    GV_sys_inq_run_state(&state);
    return state;
}

void capture_before_swap() { GVI_auto_before_swap(frame_number(), run_state() == GV_RUN_STOP); }

// The frame's counters as the last frame drawn left them.
void keep_statistics()
{
    GVL_SglCounters sent = GVL_sgl_inq_counters();
    int *stats = GVI_sys_statistics();
    stats[GV_STAT_VERTICES] = sent.vertices;
    stats[GV_STAT_PRIMITIVES] = sent.primitives;
    GVI_sys_keep_statistics();
}

// Draws every board that has channels and swaps its buffers.
void draw_and_swap()
{
    GVI_sys_begin_statistics();
    GVI_sys_statistics()[GV_STAT_SIM_CALLS] = g_loop.sim_calls;
    GVL_sgl_reset_counters();
    if (!GVL_hw_context_open()) return;
    if (GVI_fbf_count() > 0) {
        GVI_fbf_draw_all(g_loop.swap_after_draw, capture_before_swap);
        keep_statistics();
        return;
    }
    // No frame-buffer format exists: the default board shows an erased
    // picture so that the window stays alive and a screenshot is possible.
    sgl::glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    sgl::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (g_loop.swap_after_draw) {
        capture_before_swap();
        GVL_hw_swap();
        GVI_sys_statistics()[GV_STAT_SWAPS]++;
    }
    keep_statistics();
}

} // namespace

void GV_sys_set_application(const GV_Application *app)
{
    g_loop.app = app;
    GV_sys_set_user_keyboard(app ? app->keyboard : nullptr);
}

int GV_sys_run(int argc, char **argv)
{
    GVP_signals_install();
    const GV_Application *app = g_loop.app;
    if (app && app->parse_options) app->parse_options(argc, argv);
    GV_sys_set_user_init(app ? app->init : nullptr);
    GV_sys_set_user_preinit(engine_preinit);
    GV_sys_set_user_frame(app ? app->frame : nullptr);
    GV_sys_set_user_shutdown(app ? app->shutdown : nullptr);
    GV_sys_init();
    GV_sys_set_run_state(GV_RUN_RUNNING);
    while (run_state() == GV_RUN_RUNNING) GV_sys_frame();
    if (run_state() == GV_RUN_STOP) GV_sys_shutdown();
    return 0;
}

int GV_sys_init()
{
    // Standard output is line buffered before anything (the start-up files
    // included) can print on it.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    GVI_sys_reset_frames();
    // The start-up command files run before any setting is read, so that
    // they may define them; their import requests wait for the queue below.
    GVI_cms_init();
    GV_sys_set_run_state(GV_RUN_INITIALISING);
    GVI_settings_read();
    // Frame timing: the ring is cleared and the first sample taken.
    GVI_timing_init(GV_setting_real(GVS_CLOCK_STEP));
    // The environment: the graphics context (the render layer's own
    // settings are read when it opens) and the inquirable values.
    const char *trap = GV_setting_text(GVS_TRAP_FP);
    g_loop.trap_fp = trap && trap[0] == '1';
    GVP_fpu_set_traps(false);
    GVI_env_init();
    GVI_auto_init();
    if (GV_setting_int(GVS_DUMP_CONFIG)) GVI_settings_dump(stderr);
    const GVL_HwInfo &hw = GVL_hw_inq_info();
    G_msg(stderr, G_MSG_SEV_INFO, 0, "Environment - %s, %s, %s\n", hw.vendor, hw.renderer, hw.version);
    GVI_sys_set_window_open(GVP_win_is_open() && !GVP_win_is_headless());
    // Frame-buffer formats and channels.
    GVI_fbf_init();
    GVI_chn_init();
    const char *region = GV_setting_text(GVS_REGION_UPDATE);
    g_loop.region_update = region && region[0] == '1';
    const char *cursor = GV_setting_text(GVS_CURSOR_STATE);
    g_loop.cursor_shown = cursor && cursor[0] != '0';
    GVP_win_show_cursor(g_loop.cursor_shown);
    g_loop.swap_after_draw = true;
    GVI_sys_set_pointer(0, 0);
    // Fonts, materials, lights, scenes, cameras and object templates.
    GVI_fnt_init();
    GVI_mtl_init();
    GVI_lsr_init(hw.max_lights);
    GVI_scn_init();
    GVI_cam_init();
    GVI_geo_init();
    GV_geo_set_lighting_allowed(GV_setting_int(GVS_LIGHTING_STATE));
    init_keyboard();
    // Surfaces, readers, textures and fog; the fog and texturing switches.
    GVI_sys_store_state(GV_STATE_FOG, GV_setting_int(GVS_FOG_STATE));
    GVI_sys_store_state(GV_STATE_TEXTURE, GV_setting_int(GVS_TEXTURE_STATE));
    GVI_sur_init();
    GVI_rdr_init();
    GVI_txr_init();
    GVI_fog_init();
    if (g_loop.preinit) g_loop.preinit();
    // The import requests queued by the start-up files, then the
    // application's own initialisation.
    GVI_imp_process_queue(nullptr);
    G_msg(stderr, G_MSG_SEV_INFO, 0, "initial import request processing complete\n");
    if (g_loop.init) g_loop.init();
    // Textures not yet defined are defined now.
    GVI_txr_define_pending();
    place_mouse_arena();
    GV_sys_set_run_state(GV_RUN_RUNNING);
    return 0;
}

int GV_sys_frame()
{
    // Count the frame, take a timing sample, compute the frame time.
    int frame = GVI_sys_next_frame();
    GVI_chn_invalidate_all();
    if (GVI_timing_sample(frame) == 0) GVI_timing_frame_time(frame);
    // Window messages, then scripted input as if it came from the window,
    // then the input devices.
    dispatch_window_messages();
    take_stop_request();
    GVI_auto_deliver_input(frame);
    read_input_devices();
    own_code_begins();
    if (g_loop.frame) g_loop.frame();
    g_loop.sim_calls = GVI_sim_pass();
    GVI_cam_frame();
    GVI_chn_frame();
    GVI_trail_frame();
    own_code_ends();
    draw_and_swap();
    GVI_auto_end_frame(frame);
    return 0;
}

int GV_sys_shutdown()
{
    GV_sys_set_run_state(GV_RUN_STOP);
    if (g_loop.shutdown) g_loop.shutdown();
    GVI_txr_shutdown();
    GVL_hw_shutdown();
    GVI_sys_release_all();
    GVP_console_restore();
    if (g_loop.keyboard_device >= 0) {
        close(g_loop.keyboard_device);
        g_loop.keyboard_device = -1;
    }
    GVI_sys_set_window_open(0);
    return 0;
}

void GVI_sys_release_all()
{
    GVI_fnt_shutdown();
    GVI_chn_init();
    GVI_fbf_init();
    GVI_scn_init();
    GVI_cam_init();
    GVI_fog_init();
    GVI_lsr_init(0);
}

int GV_sys_set_user_preinit(GV_UserRoutine routine) { g_loop.preinit = routine; return 0; }
int GV_sys_set_user_init(GV_UserRoutine routine) { g_loop.init = routine; return 0; }
int GV_sys_set_user_frame(GV_UserRoutine routine) { g_loop.frame = routine; return 0; }
int GV_sys_set_user_shutdown(GV_UserRoutine routine) { g_loop.shutdown = routine; return 0; }

int GV_sys_set_state(int id, int value)
{
    switch (id) {
    case GV_STATE_FOG:
        GVI_sys_store_state(id, value);
        return 0;
    case GV_STATE_TEXTURE:
        GVI_sys_store_state(id, value);
        GVI_txr_set_texturing(value);
        return 0;
    default:
        return GVI_refuse(__func__, "id is not a switch");
    }
}
