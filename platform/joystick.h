// System joysticks through SDL, read the way the game's control input reads
// them: six axis positions 0..65535, a button word and a point-of-view hat in
// hundredths of a degree. Virtual sticks stand in for joysticks 0 and 1 once
// something has moved them and are read through the same conversion as real
// ones; scripted input (GV_ENV_INPUT_SCRIPT) moves the first.
#pragma once
#include <cstdint>

inline constexpr int GVP_JOY_AXES = 8;
inline constexpr int GVP_JOY_BUTTONS = 32;

// Raw state in SDL's terms.
struct GVP_JoyState {
    bool present;                 // true once a script has moved it
    int axes[GVP_JOY_AXES];       // -32768..32767
    int buttons[GVP_JOY_BUTTONS]; // 0 or 1
    int hat;                      // SDL hat bits: 1 up, 2 right, 4 down, 8 left; 0 centred
};

// One reading. Axes X, Y, Z, R, U, V are SDL axes 0 to 5 moved to 0..65535
// (an axis the device lacks reads 32768, its centre); bit n of `buttons` is
// button n; `pov` is 0 straight ahead, clockwise in hundredths of a degree,
// 65535 when the hat is centred or the device has none.
struct GVP_JoyReading {
    uint32_t x, y, z, r, u, v;
    uint32_t buttons;
    uint32_t pov;
};
inline constexpr uint32_t GVP_JOY_POV_CENTRED = 65535;

// Reads system joystick `index` (0 the first). Returns 0, or -1 when there
// is no such joystick (the reading is then left as it was).
int GVP_joy_read(int index, GVP_JoyReading *reading);
// The reading of a raw state.
GVP_JoyReading GVP_joy_reading_of(const GVP_JoyState &state);

inline constexpr int GVP_JOY_VIRTUAL = 2;

// The first virtual stick, as scripted input moves it. Values are clamped to
// their ranges.
void GVP_joy_virtual_set_axis(int axis, int value);
void GVP_joy_virtual_set_button(int button, int pressed);
const GVP_JoyState &GVP_joy_virtual_state();
// Virtual stick `index` (0 or 1) to set directly, null for another index;
// it stands in for the real joystick while `present` is set.
GVP_JoyState *GVP_joy_virtual(int index);
