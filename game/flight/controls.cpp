// Owns the reading of the control devices into the control record.
#include "game/flight/controls.h"

#include <cstddef>
#include <cstdio>

#include "game/flight/arcade_board.h"
#include "game/flight/keyboard.h"
#include "game/shell/game_state.h"
#include "platform/joystick.h"

namespace {

// The reader starts with zero offsets, no calibration pending, a translation gain of 40 and no
// buttons; lastDevice is -1, so the first read counts as a device change and clears the offsets.
constexpr ControlReader kStartReader = {{}, 0, 40.0f, 0, -1, 0};
ControlReader g_reader = kStartReader;

// System joysticks: the stick is the first, the six-axis device the second.
constexpr int kStickJoystick = 0;
constexpr int kSpaceballJoystick = 1;
// Positions 0..65535 are re-centred by this much.
constexpr int32_t kCentre = 32765;
// A button word above this is a bad reading of the stick.
constexpr uint32_t kMaxStickButtons = 256;
// Axis values of smaller magnitude than these read as 0 after the centre offset is taken off; roll
// has a slightly wider zone.
constexpr int32_t kDeadZone = 1300, kDeadZoneRoll = 1350;
// Pressing calibrate records the rest position over this many reads.
constexpr int kCalibrationReads = 10;

struct KeyboardStrength {
    int32_t look, forward, back;
};
// A negative transZ is forward thrust, which Shift gives; the reduced set weakens forward thrust
// and braking to about a quarter.
constexpr KeyboardStrength kFullStrength = {20000, -50000, 50000};
constexpr KeyboardStrength kReducedStrength = {15000, -13000, 13000};

int32_t *axis_slots(ControlState &c)
{
    // The static_assert checks only that rotZ sits five int32 slots after transX; callers index
    // this pointer in ControlAxis order.
    static_assert(offsetof(ControlState, rotZ) - offsetof(ControlState, transX) == 5 * sizeof(int32_t));
    return &c.transX;
}

void set_axes(ControlState &c, int32_t tx, int32_t ty, int32_t tz, int32_t rx, int32_t ry, int32_t rz)
{
    c.transX = tx, c.transY = ty, c.transZ = tz, c.rotX = rx, c.rotY = ry, c.rotZ = rz;
}

// One line when the chosen joystick is not there; the controls then read
// nothing (the craft coasts) until it is.
bool read_joystick(int index, GVP_JoyReading *r)
{
    // A zero result means a reading arrived; it clears missingReported, so a later loss is printed
    // again.
    if (GVP_joy_read(index, r) == 0) {
        g_reader.missingReported = 0;
        return true;
    }
    if (!g_reader.missingReported) {
        printf("no joystick %d: the controls read nothing until one is connected\n", index);
        g_reader.missingReported = 1;
    }
    // Zeroing prevents the last frame's values from driving the craft while the device is absent.
    set_axes(game.controls, 0, 0, 0, 0, 0, 0);
    game.controls.buttons = 0;
    return false;
}

int hat_of(uint32_t pov)
{
    // Only the eight directions, multiples of 4500 up to 31500, map to 0..7 (9000 gives 2);
    // centred or in-between readings give 0, the same value as straight up.
    if (pov == GVP_JOY_POV_CENTRED || pov % 4500 != 0 || pov > 31500) return 0;
    return (int)(pov / 4500);
}

void read_spaceball()
{
    GVP_JoyReading r;
    if (!read_joystick(kSpaceballJoystick, &r)) return;
    ControlState &c = game.controls;
    // Each raw 0..65535 is shifted by kCentre, so 0 gives -32765 and 65535 gives 32770.
    set_axes(c, (int32_t)r.x - kCentre, (int32_t)r.y - kCentre, (int32_t)r.z - kCentre, (int32_t)r.r - kCentre,
             (int32_t)r.u - kCentre, (int32_t)r.v - kCentre);
    c.buttons = r.buttons;
    // The flip negates sideways and forward translation and the pitch and roll axes; vertical
    // translation and yaw keep their sign.
    if (game.options.spaceballFlip) {
        c.transX = -c.transX, c.transZ = -c.transZ;
        c.rotX = -c.rotX, c.rotZ = -c.rotZ;
    }
}

// Returns false for a bad reading: the read is abandoned.
bool read_stick()
{
    GVP_JoyReading r;
    // A missing stick still counts as a completed read: the zeroed controls go through calibration
    // and the dead zones.
    if (!read_joystick(kStickJoystick, &r)) return true;
    // Returning false stops ReadControls before calibration, button edges and the dead zones, and
    // game.controls keeps the previous frame's axes and buttons.
    if (r.buttons > kMaxStickButtons) return false;
    ControlState &c = game.controls;
    // The lever never gives zero: 0 reads as -65536 and 65535 as -1. Shift replaces the lever with
    // full forward thrust.
    int32_t throttle = (int32_t)r.z - 65536;  // the lever: -65536 .. -1
    if (Keyboard().keyButtons & kKeyShift) throttle = kFullStrength.forward;
    // Pitch is inverted: a raw y of 0 gives +32765.
    set_axes(c, 0, 0, throttle, kCentre - (int32_t)r.y, (int32_t)r.x - kCentre, 0);
    c.buttons = r.buttons;
    c.hat = hat_of(r.pov);
    return true;
}

void read_keyboard(const KeyboardStrength &s)
{
    ControlState &c = game.controls;
    const KeyboardState &k = Keyboard();
    set_axes(c, 0, 0, 0, 0, 0, 0);
    // Later tests overwrite earlier ones: Down beats Up, Right beats Left, and Shift beats Brake.
    if (k.lookKeys & kLookUp) c.rotX = s.look;
    if (k.lookKeys & kLookDown) c.rotX = -s.look;
    if (k.lookKeys & kLookLeft) c.rotY = -s.look;
    if (k.lookKeys & kLookRight) c.rotY = s.look;
    if (k.keyButtons & kKeyBrake) c.transZ = s.back;
    if (k.keyButtons & kKeyShift) c.transZ = s.forward;
    uint32_t missile = k.keyButtons & kKeyCtrl ? kButtonMissile : 0u;
    uint32_t gun = k.keyButtons & kKeySpace ? kButtonGun : 0u;
    // Only the gun and missile bits are replaced; any other bits left from an earlier read stay
    // set.
    c.buttons = (c.buttons & ~(uint32_t)(kButtonGun | kButtonMissile)) | missile | gun;
}

// Returns false when the read was abandoned.
bool read_device(int device)
{
    switch (device) {
    case kInputSpaceball: read_spaceball(); return true;
    case kInputJoystick: return read_stick();
    case kInputBoard: GciPollControls(); return true;
    case kInputKeyboard: read_keyboard(kFullStrength); return true;
    case kInputKeyboardReduced: read_keyboard(kReducedStrength); return true;
    // For an unknown device nothing is read, and the old controls go through the rest of
    // ReadControls.
    default: return true;
    }
}

void apply_button_edges(uint32_t buttons)
{
    // The whole word is compared with the last read, so when any bit changes, every set zoom-out,
    // slower or calibrate bit applies again; holding ZoomOut while pressing the gun doubles the
    // gain a second time.
    if (buttons == g_reader.lastButtons) return;
    if (buttons & kButtonZoomOut) g_reader.translationGain *= 2.0f;
    if (buttons & kButtonSlower) g_reader.translationGain /= 2.0f;
    // A new press restarts the countdown at 10 reads.
    if (buttons & kButtonCalibrate) g_reader.calibrationCountdown = kCalibrationReads;
}

// The bounds are strict: with a zone of 1300, a value of 1299 reads as 0 and 1300 is kept.
int32_t dead_zone(int32_t v, int32_t zone) { return v > -zone && v < zone ? 0 : v; }

} // namespace

void ReadControls()
{
    ControlState &c = game.controls;
    int device = game.options.inputDevice;
    // The offsets calibrated for another device are dropped when the device changes.
    if (device != g_reader.lastDevice)
        for (int32_t &o : g_reader.centreOffset) o = 0;
    // The hat is cleared on every read; only read_stick sets it.
    c.hat = 0;
    // An abandoned read also leaves lastButtons and lastDevice unchanged.
    if (!read_device(device)) return;
    int32_t *axis = axis_slots(c);
    if (g_reader.calibrationCountdown != 0) {
        // While the countdown runs, each read overwrites the offsets with the raw axes, so the
        // last of the 10 reads becomes the rest position, and those reads come out as 0.
        for (int a = 0; a < kAxisCount; a++) g_reader.centreOffset[a] = axis[a];
        g_reader.calibrationCountdown--;
    }
    apply_button_edges(c.buttons);
    // This is stored after apply_button_edges, so the next read compares against this one.
    g_reader.lastButtons = c.buttons;
    g_reader.lastDevice = device;
    for (int a = 0; a < kAxisCount; a++) {
        // For example, a raw value of 2000 with offset 500 leaves 1500, which is kept; with offset
        // 900 it leaves 1100, which the dead zone turns into 0.
        axis[a] -= g_reader.centreOffset[a];
        axis[a] = dead_zone(axis[a], a == kAxisRotZ ? kDeadZoneRoll : kDeadZone);
    }
}

void SetInputDevice(int device)
{
    // Selecting the same device again does not clear missingReported, so a missing device is not
    // printed twice.
    if (device != game.options.inputDevice) g_reader.missingReported = 0;
    game.options.inputDevice = device;
}

int ResponseCurve(int value, int range, int linearPercent)
{
    // A zero range would divide by zero below, so only the linear part is returned.
    if (range == 0) return value * linearPercent / 100;
    int64_t v = value;
    int64_t linear = v * linearPercent / 100;
    // The int64 product keeps v*v from overflowing; for value = range = 32700 and 1 percent
    // linear, the curved part is 327*32700/32700*99 = 32373, and the linear part 327 brings the
    // total back to 32700.
    int64_t curved = ((v / 100) * v / range) * (100 - linearPercent);
    // The curved part is v squared and so always non-negative; it is subtracted for negative
    // values to keep the sign, so -32700 gives -32700.
    return (int)(value >= 0 ? linear + curved : linear - curved);
}

const ControlReader &ControlReaderState() { return g_reader; }

// Offsets, gain, buttons and the missing-device note all return to their start values.
void ControlReaderReset() { g_reader = kStartReader; }
