#include "platform/joystick.h"

namespace {
GVP_JoyState g_virtual_joy = {};
}

void GVP_joy_virtual_set_axis(int axis, int value)
{
    if (axis < 0 || axis >= GVP_JOY_AXES) return;
    if (value < -32768) value = -32768;
    if (value > 32767) value = 32767;
    g_virtual_joy.present = true;
    g_virtual_joy.axes[axis] = value;
}

void GVP_joy_virtual_set_button(int button, int pressed)
{
    if (button < 0 || button >= GVP_JOY_BUTTONS) return;
    g_virtual_joy.present = true;
    g_virtual_joy.buttons[button] = pressed ? 1 : 0;
}

const GVP_JoyState &GVP_joy_virtual_state() { return g_virtual_joy; }
