// Scripted input (GV_ENV_INPUT_SCRIPT): lines "frame kind arguments" whose
// events are delivered at the start of that frame exactly as live input.
//   key CODE VALUE      key event in engine codes (mouse buttons 101..103 too)
//   vk VK VALUE [ext]   key event by virtual-key code, translated as live keys
//   char C              typed character: one character, or a decimal code
//   pointer X Y         pointer position, normalised -1..1
//   joyaxis N VALUE     joystick axis N, -32768..32767
//   joybutton N VALUE   joystick button N, 1 pressed, 0 released
// Blank lines and lines beginning with '#' are skipped. A script is read a
// bounded amount: lines longer than GVI_SCRIPT_MAX_LINE characters are
// skipped, and reading stops after GVI_SCRIPT_MAX_EVENTS events.
#pragma once
#include <cstddef>
#include <cstdio>
#include <vector>

inline constexpr size_t GVI_SCRIPT_MAX_LINE = 4096;
inline constexpr size_t GVI_SCRIPT_MAX_EVENTS = 1000000;

struct GVI_ScriptEvent {
    enum Kind { KEY, VK, CHAR, POINTER, JOY_AXIS, JOY_BUTTON };
    int frame;
    Kind kind;
    int a, b, c;   // code/vk/axis/button, value, extended flag
    float x, y;    // pointer
};

// Reads a script. Lines that cannot be read are reported on the error
// stream (with `name` and the line number) and skipped. Events are returned
// in frame order, lines of one frame in file order.
std::vector<GVI_ScriptEvent> GVI_input_script_read(FILE *in, const char *name);
