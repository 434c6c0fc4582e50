#include "engine/core/sys.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "engine/cmd/cms.h"
#include "engine/cmd/import.h"
#include "engine/core/automation.h"
#include "engine/core/env.h"
#include "engine/core/message.h"
#include "engine/core/simlist.h"
#include "engine/core/surface.h"
#include "engine/readers/readers.h"
#include "engine/core/timing.h"
#include "engine/media/font.h"
#include "engine/media/material.h"
#include "engine/media/texture.h"
#include "engine/media/trail.h"
#include "engine/scene/camera.h"
#include "engine/scene/channel.h"
#include "engine/scene/fbf.h"
#include "engine/scene/fog.h"
#include "engine/scene/geometry.h"
#include "engine/scene/light.h"
#include "engine/scene/scene.h"
#include "engine/render/hw.h"
#include "engine/render/sgl.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fpu.h"
#include "platform/window.h"

namespace {

struct SysState {
    const GV_Application *app = nullptr;
    int run_state = 0;
    GV_UserRoutine preinit = nullptr;
    GV_UserRoutine init = nullptr;
    GV_UserRoutine frame = nullptr;
    GV_UserRoutine shutdown = nullptr;
    int frame_number = 0;
    int fog_state = 1;
    int texture_state = 1;
    int stats[GV_STAT_COUNT] = {};
    int sim_calls = 0;  // routines run by this frame's sim pass
    int last_stats[GV_STAT_COUNT] = {};
    float pointer[2] = {0, 0};
    int window_open = 0;
    bool console_keyboard = false;
    int keyboard_device = -1;   // descriptor of GV_ENV_DEV_KEYBOARD, -1 when none
    bool region_update = false;
    bool cursor_shown = false;
    bool swap_after_draw = true;
    // Mouse-input arena inside the window, in pixels; width 0 = whole window.
    int arena[4] = {0, 0, 0, 0};
};
SysState g_sys;

void engine_preinit() {}

// Initialisation step 10: the keyboard device and the console keyboard.
void init_keyboard()
{
    if (const char *dev = getenv("GV_ENV_DEV_KEYBOARD")) {
        // Any byte stream serves as a keyboard device: each byte is a key code.
        g_sys.keyboard_device = open(dev, O_RDONLY | O_NONBLOCK);
        if (g_sys.keyboard_device < 0) fprintf(stderr, "GV_ENV_DEV_KEYBOARD: cannot open %s\n", dev);
    }
    g_sys.console_keyboard = true;
    GVI_key_table_init();
}

// Step 15: the mouse-input arena from its three variables.
void place_mouse_arena()
{
    const char *arena = getenv("GV_ENV_MOUSE_ARENA");
    const char *pos = getenv("GV_ENV_CHN_MA_POSITION");
    const char *size = getenv("GV_ENV_CHN_MA_SIZE");
    g_sys.arena[2] = g_sys.arena[3] = 0;
    if (arena && (!strcmp(arena, "full") || !strcmp(arena, "default") || !strcmp(arena, "SST_DUALHEAD")))
        return;  // the whole window
    int x = 0, y = 0, w = 0, h = 0;
    if (size && strcmp(size, "default") && strcmp(size, "full") && GVL_hw_parse_resolution(size, &w, &h) == 0) {
        const GVL_HwInfo &hw = GVL_hw_inq_info();
        x = (hw.width - w) / 2;  // centred unless placed
        y = (hw.height - h) / 2;
        if (pos && strcmp(pos, "default")) {
            char *end;
            long px = strtol(pos, &end, 0);
            if (end != pos && (*end == ',' || *end == ':' || *end == 'x')) {
                x = (int)px;
                y = (int)strtol(end + 1, nullptr, 0);
            }
        }
        g_sys.arena[0] = x;
        g_sys.arena[1] = y;
        g_sys.arena[2] = w;
        g_sys.arena[3] = h;
    }
}

void store_pointer(int px, int py)
{
    int x0 = 0, y0 = 0, w, h;
    GVP_win_inq_size(&w, &h);
    if (g_sys.arena[2] > 0) {
        x0 = g_sys.arena[0];
        y0 = g_sys.arena[1];
        w = g_sys.arena[2];
        h = g_sys.arena[3];
    }
    if (w <= 0 || h <= 0) return;
    g_sys.pointer[0] = 2.0f * (px - x0) / w - 1.0f;
    g_sys.pointer[1] = 1.0f - 2.0f * (py - y0) / h;
}

// Frame step 3: every pending window message.
void dispatch_window_messages()
{
    GVP_WindowEvent e;
    while (GVP_win_poll(&e)) {
        switch (e.kind) {
        case GVP_WindowEvent::QUIT:
            g_sys.run_state = 2;
            return;
        case GVP_WindowEvent::KEY: GVI_key_deliver_key(e.vk, e.extended, e.pressed); break;
        case GVP_WindowEvent::CHAR: GVI_key_deliver_char(e.ch, 1); break;
        case GVP_WindowEvent::MOUSE_BUTTON: GVI_key_deliver_mouse_button(e.button, e.pressed); break;
        case GVP_WindowEvent::MOUSE_MOTION: store_pointer(e.x, e.y); break;
        case GVP_WindowEvent::WINDOW_SHOWN: g_sys.window_open = 1; break;
        case GVP_WindowEvent::WINDOW_CLOSED: g_sys.window_open = 0; break;
        default: break;
        }
    }
}

// Frame step 4: the keyboard device, then one console character.
void read_input_devices()
{
    if (g_sys.keyboard_device >= 0) {
        unsigned char buf[64];
        ssize_t n;
        while ((n = read(g_sys.keyboard_device, buf, sizeof buf)) > 0)
            for (ssize_t i = 0; i < n; i++) GVI_key_deliver_char(buf[i] & 127, 1);
    }
    if (g_sys.console_keyboard && !g_sys.window_open) {
        if (!GVP_console_enabled()) GVP_console_enable();
        if (GVP_console_key_waiting()) {
            int c = GVP_console_read_char();
            if (c >= 0) GVI_key_deliver_char(c, 1);
        }
    }
}

void capture_before_swap() { GVI_auto_before_swap(g_sys.frame_number, g_sys.run_state == 2); }

// Frame step 11: draw every board that has channels and swap its buffers.
// The frame's counters as the last frame drawn left them.
void keep_statistics()
{
    GVL_SglCounters sent = GVL_sgl_inq_counters();
    g_sys.stats[GV_STAT_VERTICES] = sent.vertices;
    g_sys.stats[GV_STAT_PRIMITIVES] = sent.primitives;
    memcpy(g_sys.last_stats, g_sys.stats, sizeof g_sys.stats);
}

void draw_and_swap()
{
    memset(g_sys.stats, 0, sizeof g_sys.stats);
    g_sys.stats[GV_STAT_SIM_CALLS] = g_sys.sim_calls;
    GVL_sgl_reset_counters();
    if (!GVL_hw_context_open()) return;
    if (GVI_fbf_count() > 0) {
        GVI_fbf_draw_all(g_sys.swap_after_draw, capture_before_swap);
        keep_statistics();
        return;
    }
    // No frame-buffer format exists: the default board shows an erased
    // picture so that the window stays alive and a screenshot is possible.
    sgl::glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    sgl::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (g_sys.swap_after_draw) {
        capture_before_swap();
        GVL_hw_swap();
        g_sys.stats[GV_STAT_SWAPS]++;
    }
    keep_statistics();
}

} // namespace

void GV_sys_set_application(const GV_Application *app)
{
    g_sys.app = app;
    GV_sys_set_user_keyboard(app ? app->keyboard : nullptr);
}

int GV_sys_run(int argc, char **argv)
{
    const GV_Application *app = g_sys.app;
    if (app && app->parse_options) app->parse_options(argc, argv);
    GV_sys_set_user_init(app ? app->init : nullptr);
    GV_sys_set_user_preinit(engine_preinit);
    GV_sys_set_user_frame(app ? app->frame : nullptr);
    GV_sys_set_user_shutdown(app ? app->shutdown : nullptr);
    GV_sys_init();
    g_sys.run_state = 1;
    while (g_sys.run_state == 1) GV_sys_frame();
    if (g_sys.run_state == 2) GV_sys_shutdown();
    return 0;
}

int GV_sys_init()
{
    // Standard output is line buffered before anything (the start-up files
    // included) can print on it.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // 1: render layer set-up (vertex pooling is read when the context opens).
    // 2: frame timing.
    g_sys.frame_number = 0;
    GVI_timing_init(GVI_auto_clock_step());
    // 3: the start-up command files, before any engine variable is read, so
    // that they may define them; their import requests wait for step 13.
    GVI_cms_init();
    // 4: environment.
    g_sys.run_state = 0;
    GVP_fpu_set_traps(GV_env_begins_with("GV_ENV_TRAP_FP", '1'));
    GVI_env_init();
    GVI_auto_init();
    const GVL_HwInfo &hw = GVL_hw_inq_info();
    G_msg(stderr, G_MSG_SEV_INFO, 0, "Environment - %s, %s, %s\n", hw.vendor, hw.renderer, hw.version);
    g_sys.window_open = GVP_win_is_open() && !GVP_win_is_headless();
    // 5: frame-buffer formats. 6: channels.
    GVI_fbf_init();
    GVI_chn_init();
    g_sys.region_update = GV_env_begins_with("GV_ENV_REGION_UPDATE", '1');
    const char *cursor = getenv("GV_ENV_CURSOR_STATE");
    g_sys.cursor_shown = cursor && cursor[0] != '0';
    GVP_win_show_cursor(g_sys.cursor_shown);
    g_sys.swap_after_draw = true;
    memset(g_sys.pointer, 0, sizeof g_sys.pointer);
    // 7: fonts.
    GVI_fnt_init();
    // 8-9: mesh switches, materials, lights, scenes, cameras, object templates.
    GVI_mtl_init();
    GVI_lsr_init(hw.max_lights);
    GVI_scn_init();
    GVI_cam_init();
    GVI_geo_init();
    GV_geo_set_lighting_allowed(GV_env_read("GV_ENV_LIGHTING_STATE", 1));
    // 10: keyboard.
    init_keyboard();
    // 11: surfaces, textures and fog lists; the fog switch.
    g_sys.fog_state = GV_env_read("GV_ENV_FOG_STATE", 1);
    g_sys.texture_state = GV_env_read("GV_ENV_TEXTURE_STATE", 1);
    GVI_sur_init();
    GVI_rdr_init();
    GVI_txr_init();
    GVI_fog_init();
    // 12: the pre-init routine.
    if (g_sys.preinit) g_sys.preinit();
    // 13: queued import requests.
    GVI_imp_process_queue(nullptr);
    G_msg(stderr, G_MSG_SEV_INFO, 0, "initial import request processing complete\n");
    // 14: the init routine.
    if (g_sys.init) g_sys.init();
    // 15: closing steps: textures not yet defined are defined now.
    GVI_txr_define_pending();
    place_mouse_arena();
    // 16.
    g_sys.run_state = 1;
    return 0;
}

int GV_sys_frame()
{
    // 1-2: count the frame, take a timing sample, compute the frame time.
    g_sys.frame_number++;
    GVI_chn_invalidate_all();
    if (GVI_timing_sample(g_sys.frame_number) == 0) GVI_timing_frame_time(g_sys.frame_number);
    // 3: window messages, then scripted input as if it came from the window.
    dispatch_window_messages();
    GVI_auto_deliver_input(g_sys.frame_number);
    // 4: input devices.
    read_input_devices();
    // 5: the frame routine.
    if (g_sys.frame) g_sys.frame();
    // 6: simulation pass.
    g_sys.sim_calls = GVI_sim_pass();
    // 7: animation paths.
    // 8: cameras.
    GVI_cam_frame();
    // 9: channel routines.
    GVI_chn_frame();
    // 10: trails.
    GVI_trail_frame();
    // 11: drawing and swap.
    draw_and_swap();
    GVI_auto_end_frame(g_sys.frame_number);
    return 0;
}

int GV_sys_shutdown()
{
    g_sys.run_state = 2;
    if (g_sys.shutdown) g_sys.shutdown();
    GVI_txr_shutdown();
    GVL_hw_shutdown();
    GVI_sys_release_all();
    GVP_console_restore();
    if (g_sys.keyboard_device >= 0) {
        close(g_sys.keyboard_device);
        g_sys.keyboard_device = -1;
    }
    g_sys.window_open = 0;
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

int GV_sys_set_run_state(int state)
{
    g_sys.run_state = state;
    return 0;
}

int GV_sys_inq_run_state(int *state)
{
    if (!state) return -1;
    *state = g_sys.run_state;
    return 0;
}

int GV_sys_set_user_preinit(GV_UserRoutine routine) { g_sys.preinit = routine; return 0; }
int GV_sys_set_user_init(GV_UserRoutine routine) { g_sys.init = routine; return 0; }
int GV_sys_set_user_frame(GV_UserRoutine routine) { g_sys.frame = routine; return 0; }
int GV_sys_set_user_shutdown(GV_UserRoutine routine) { g_sys.shutdown = routine; return 0; }

int GV_sys_set_state(int id, int value)
{
    switch (id) {
    case GV_STATE_FOG:
        g_sys.fog_state = value;
        return 0;
    case GV_STATE_TEXTURE:
        g_sys.texture_state = value;
        GVI_txr_set_texturing(value);
        return 0;
    default:
        return -1;
    }
}

int GV_sys_inq_state(int id, int *value)
{
    if (!value) return -1;
    switch (id) {
    case GV_STATE_FOG: *value = g_sys.fog_state; return 0;
    case GV_STATE_TEXTURE: *value = g_sys.texture_state; return 0;
    default: *value = 0; return -1;
    }
}

int GV_sys_inq_frame_time(float *seconds)
{
    if (!seconds) return -1;
    *seconds = GVI_timing_frame_time(g_sys.frame_number);
    return 0;
}

int GV_sys_inq_frame_rate(float *rate)
{
    if (!rate) return -1;
    float t = GVI_timing_frame_time(g_sys.frame_number);
    *rate = t > 0.0f ? 1.0f / t : 0.0f;
    return 0;
}

int GV_sys_inq_time(int64_t *millis)
{
    if (!millis) return -1;
    *millis = GVP_clock_ticks_ms();
    return 0;
}

int GV_sys_inq_clock(double *seconds)
{
    if (!seconds) return -1;
    *seconds = GVI_timing_clock();
    return 0;
}

int GV_sys_inq_frame_number(int *frame)
{
    if (!frame) return -1;
    *frame = g_sys.frame_number;
    return 0;
}

int GV_sys_inq_statistics(int counters[GV_STAT_COUNT])
{
    if (!counters) return -1;
    memcpy(counters, g_sys.last_stats, sizeof g_sys.last_stats);
    return 0;
}

int *GVI_sys_statistics() { return g_sys.stats; }

void GVI_sys_inq_pointer(float xy[2])
{
    xy[0] = g_sys.pointer[0];
    xy[1] = g_sys.pointer[1];
}

void GVI_sys_set_pointer(float x, float y)
{
    g_sys.pointer[0] = x;
    g_sys.pointer[1] = y;
}

int GVI_sys_inq_window_open() { return g_sys.window_open; }
