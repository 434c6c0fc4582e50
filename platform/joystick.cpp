// Owns the virtual stick and the SDL joysticks opened for reading.
#include "platform/joystick.h"

#include <SDL.h>

namespace {

// Joysticks 0 and 1 are the ones the game reads (the stick and the
// six-axis device).
constexpr int kOpenSlots = 2;

// A present virtual stick shadows the SDL device at the same index; open keeps SDL handles only
// for indices 0 and 1.
struct Joysticks {
    GVP_JoyState virtual_sticks[GVP_JOY_VIRTUAL] = {};
    // Makes starting the SDL joystick subsystem a one-shot: a failure is remembered and not
    // retried.
    bool sdl_tried = false;
    bool sdl_ready = false;
    SDL_Joystick *open[kOpenSlots] = {};
};
Joysticks g_joy;

bool sdl_joysticks_ready()
{
    if (!g_joy.sdl_tried) {
        g_joy.sdl_tried = true;
        g_joy.sdl_ready = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    }
    return g_joy.sdl_ready;
}

// The device at `index`, opened on first use and again after it was
// unplugged and plugged back.
SDL_Joystick *sdl_joystick(int index)
{
    if (index < 0 || index >= kOpenSlots || !sdl_joysticks_ready()) return nullptr;
    SDL_Joystick *&stick = g_joy.open[index];
    // A handle whose device was detached is closed, and the slot is opened again by device index
    // with whatever device SDL lists there now.
    if (stick && !SDL_JoystickGetAttached(stick)) {
        SDL_JoystickClose(stick);
        stick = nullptr;
    }
    if (!stick && index < SDL_NumJoysticks()) stick = SDL_JoystickOpen(index);
    return stick;
}

GVP_JoyState sdl_state(SDL_Joystick *stick)
{
    GVP_JoyState s = {};
    s.present = true;
    int axes = SDL_JoystickNumAxes(stick), buttons = SDL_JoystickNumButtons(stick);
    for (int a = 0; a < GVP_JOY_AXES && a < axes; a++) s.axes[a] = SDL_JoystickGetAxis(stick, a);
    for (int b = 0; b < GVP_JOY_BUTTONS && b < buttons; b++) s.buttons[b] = SDL_JoystickGetButton(stick, b);
    s.hat = SDL_JoystickNumHats(stick) > 0 ? SDL_JoystickGetHat(stick, 0) : 0;
    return s;
}

// Maps SDL's signed range -32768..32767 to 0..65535; for example, a centred 0 becomes 32768.
uint32_t position(int axis_value) { return (uint32_t)(axis_value + 32768); }

// Hat directions become hundredths of a degree clockwise from up; a centred hat or any other
// combination gives GVP_JOY_POV_CENTRED.
uint32_t pov_of(int hat)
{
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return GVP_JOY_POV_CENTRED;
    }
}

} // namespace

GVP_JoyReading GVP_joy_reading_of(const GVP_JoyState &s)
{
    GVP_JoyReading r;
    r.x = position(s.axes[0]);
    r.y = position(s.axes[1]);
    r.z = position(s.axes[2]);
    r.r = position(s.axes[3]);
    r.u = position(s.axes[4]);
    r.v = position(s.axes[5]);
    r.buttons = 0;
    for (int b = 0; b < GVP_JOY_BUTTONS; b++)
        if (s.buttons[b]) r.buttons |= 1u << b;
    r.pov = pov_of(s.hat);
    return r;
}

int GVP_joy_read(int index, GVP_JoyReading *reading)
{
    if (index >= 0 && index < GVP_JOY_VIRTUAL && g_joy.virtual_sticks[index].present) {
        *reading = GVP_joy_reading_of(g_joy.virtual_sticks[index]);
        return 0;
    }
    SDL_Joystick *stick = sdl_joystick(index);
    if (!stick) return -1;
    // Asks SDL to refresh the opened joysticks' axis and button values before they are read.
    SDL_JoystickUpdate();
    *reading = GVP_joy_reading_of(sdl_state(stick));
    return 0;
}

void GVP_joy_virtual_set_axis(int axis, int value)
{
    if (axis < 0 || axis >= GVP_JOY_AXES) return;
    // Clamped to SDL's axis range so that position() stays within 0..65535.
    if (value < -32768) value = -32768;
    if (value > 32767) value = 32767;
    // These setters touch only stick 0; the first call marks it present, and from then on
    // GVP_joy_read(0) ignores the real device until present is cleared through GVP_joy_virtual.
    g_joy.virtual_sticks[0].present = true;
    g_joy.virtual_sticks[0].axes[axis] = value;
}

void GVP_joy_virtual_set_button(int button, int pressed)
{
    if (button < 0 || button >= GVP_JOY_BUTTONS) return;
    g_joy.virtual_sticks[0].present = true;
    g_joy.virtual_sticks[0].buttons[button] = pressed ? 1 : 0;
}

const GVP_JoyState &GVP_joy_virtual_state() { return g_joy.virtual_sticks[0]; }

// Writable access to any virtual stick by index, and the only way here to fill sticks other than 0
// or to clear present; out of range gives null.
GVP_JoyState *GVP_joy_virtual(int index)
{
    return index >= 0 && index < GVP_JOY_VIRTUAL ? &g_joy.virtual_sticks[index] : nullptr;
}
