/*
 * Drives scripted and recorded runs frame by frame. GVI_auto_init loads the settings and the input
 * script into one shared state. Each frame, GVI_auto_deliver_input feeds the due events and
 * GVI_auto_before_swap reads the picture back into a PNG when a shot is due. GVI_auto_end_frame
 * then stops the run at the frame limit.
 */
#include "engine/run/automation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/core/keyboard.h"
#include "engine/core/settings.h"
#include "engine/core/sys.h"
#include "engine/render/hw.h"
#include "engine/run/input_script.h"
#include "formats/png.h"
#include "platform/joystick.h"
#include "platform/window.h"

namespace {

struct AutomationState {
    int frame_limit = 0;
    std::string screenshot;
    bool per_frame = false;  // the path holds %d
    // Per-frame shots are taken only on frames divisible by this.
    int every = 1;
    std::vector<GVI_ScriptEvent> script;
    size_t next_event = 0;
    // A read-back buffer kept between shots, four bytes per pixel.
    std::vector<unsigned char> pixels;
};
AutomationState g_auto;

// Only a regular file is read (a FIFO or a device could block the start or
// never end); the reader bounds what it keeps.
void load_script(const char *path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; the type check then rejects
    // it.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "GV_ENV_INPUT_SCRIPT: cannot open %s: %s\n", path, strerror(errno));
        return;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fprintf(stderr, "GV_ENV_INPUT_SCRIPT: %s is not a regular file\n", path);
        close(fd);
        return;
    }
    // The stream takes over fd, so fclose closes it.
    FILE *in = fdopen(fd, "r");
    g_auto.script = GVI_input_script_read(in, path);
    fclose(in);
}

void deliver(const GVI_ScriptEvent &e)
{
    switch (e.kind) {
    case GVI_ScriptEvent::KEY: GVI_key_deliver_code(e.a, e.b); break;
    case GVI_ScriptEvent::VK: GVI_key_deliver_key(e.a, e.c, e.b); break;
    case GVI_ScriptEvent::CHAR: GVI_key_deliver_char(e.a, 1); break;
    case GVI_ScriptEvent::POINTER: GVI_sys_set_pointer(e.x, e.y); break;
    case GVI_ScriptEvent::JOY_AXIS: GVP_joy_virtual_set_axis(e.a, e.b); break;
    case GVI_ScriptEvent::JOY_BUTTON: GVP_joy_virtual_set_button(e.a, e.b); break;
    }
}

void write_screenshot(const std::string &path)
{
    GVL_hw_finish_picture();  // the picture as shown, gamma included
    const GVL_HwInfo &hw = GVL_hw_inq_info();
    g_auto.pixels.resize((size_t)hw.width * hw.height * 4);
    GVL_hw_read_back(g_auto.pixels.data(), hw.width, hw.height);
    png_write_rgba(path, hw.width, hw.height, g_auto.pixels.data());
}

} // namespace

void GVI_auto_init()
{
    // Starts from defaults, so a second init drops the old script and its position.
    g_auto = AutomationState();
    g_auto.frame_limit = GV_setting_int(GVS_FRAME_LIMIT);
    if (const char *shot = GV_setting_text(GVS_SCREENSHOT); shot && *shot) {
        g_auto.screenshot = shot;
        g_auto.per_frame = g_auto.screenshot.find("%d") != std::string::npos;
        g_auto.every = GV_setting_int(GVS_SCREENSHOT_EVERY);
    }
    if (const char *script = GV_setting_text(GVS_INPUT_SCRIPT); script && *script) load_script(script);
}

void GVI_auto_deliver_input(int frame)
{
    // Delivers every event at or before frame, so events of a skipped frame still arrive late. The
    // script is sorted, so the first later event ends the loop.
    while (g_auto.next_event < g_auto.script.size() && g_auto.script[g_auto.next_event].frame <= frame)
        deliver(g_auto.script[g_auto.next_event++]);
}

void GVI_auto_before_swap(int frame, bool last)
{
    if (g_auto.screenshot.empty()) return;
    // Reaching the limit counts as last, so a single-file shot is taken on the limit frame.
    if (g_auto.frame_limit > 0 && frame >= g_auto.frame_limit) last = true;
    if (g_auto.per_frame) {
        if (frame % g_auto.every != 0) return;
        std::string path = g_auto.screenshot;
        // Only the first %d is replaced: "shot%d.png" at frame 120 becomes "shot120.png".
        path.replace(path.find("%d"), 2, std::to_string(frame));
        write_screenshot(path);
    } else if (last) {
        write_screenshot(g_auto.screenshot);
    }
}

void GVI_auto_end_frame(int frame)
{
    // A limit of 0 or less never stops the run.
    if (g_auto.frame_limit > 0 && frame >= g_auto.frame_limit) GV_sys_set_run_state(GV_RUN_STOP);
}
