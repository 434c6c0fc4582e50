// Joystick state fed by scripted input (GV_ENV_INPUT_SCRIPT): axes and
// buttons of a virtual device that the control input reads like a real one.
#pragma once

inline constexpr int GVP_JOY_AXES = 8;
inline constexpr int GVP_JOY_BUTTONS = 32;

struct GVP_JoyState {
    bool present;                 // true once a script has moved it
    int axes[GVP_JOY_AXES];       // -32768..32767
    int buttons[GVP_JOY_BUTTONS]; // 0 or 1
};

void GVP_joy_virtual_set_axis(int axis, int value);
void GVP_joy_virtual_set_button(int button, int pressed);
const GVP_JoyState &GVP_joy_virtual_state();
