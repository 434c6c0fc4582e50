// Control input: the response curve, the keyboard and stick readings, dead
// zones, calibration, gain and device switches, with the sticks replaced by
// the platform's virtual ones (read through the same conversion as real
// devices).
#include <gtest/gtest.h>

#include <SDL.h>

#include "game/flight/controls.h"
#include "game/flight/keyboard.h"
#include "game/shell/game_state.h"
#include "platform/joystick.h"

namespace {

class Controls : public testing::Test {
protected:
    void SetUp() override
    {
        game = GameState{};
        ControlReaderReset();
        KeyboardReset();
        for (int i = 0; i < GVP_JOY_VIRTUAL; i++) *GVP_joy_virtual(i) = GVP_JoyState{};
    }
    void TearDown() override
    {
        for (int i = 0; i < GVP_JOY_VIRTUAL; i++) *GVP_joy_virtual(i) = GVP_JoyState{};
    }
    // A stick at rest: SDL axis values 0, so positions 32768.
    static GVP_JoyState &stick(int index)
    {
        GVP_JoyState &s = *GVP_joy_virtual(index);
        s.present = true;
        return s;
    }
    static const ControlState &read()
    {
        ReadControls();
        return game.controls;
    }
};

// Engine key codes.
constexpr int kShift = 6, kZ = 20, kCtrl = 3, kSpace = 83, kUp = 81, kDown = 74, kLeft = 73, kRight = 80;

} // namespace

TEST(ResponseCurve, IntegerShapingInItsOrder)
{
    struct Case {
        int value, range, linear, result;
    } cases[] = {
        {0, 32700, 1, 0},
        {32700, 32700, 1, 32700},          // the full range still reaches the range
        {-32700, 32700, 1, -32700},
        {20000, 32700, 1, 12278},          // 200 + (200 * 20000 / 32700 = 122) * 99
        {-20000, 32700, 1, -12278},
        {150, 32700, 1, 1},                // (1 * 150 / 32700) truncates to 0
        {99, 32700, 1, 0},                 // 99 / 100 truncates first
        {-54000, 65000, 1, -44892},        // the keyboard's full throttle
        {-70778, 65000, 1, -76838},        // the stick's lever fully forward
        {1000, 1000, 50, 1000},
        {-500, 1000, 100, -500},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResponseCurve(c.value, c.range, c.linear), c.result) << c.value << " " << c.range << " " << c.linear;
}

TEST_F(Controls, KeyboardAxesAndButtons)
{
    struct Case {
        std::vector<int> held;
        int device;
        int rotX, rotY, transZ;
        uint32_t buttons;
    } cases[] = {
        {{}, kInputKeyboard, 0, 0, 0, 0},
        {{kUp}, kInputKeyboard, 20000, 0, 0, 0},
        {{kDown, kLeft}, kInputKeyboard, -20000, -20000, 0, 0},
        {{kUp, kDown, kLeft, kRight}, kInputKeyboard, -20000, 20000, 0, 0},  // later tests win
        {{kZ}, kInputKeyboard, 0, 0, 50000, 0},
        {{kShift}, kInputKeyboard, 0, 0, -50000, 0},
        {{kZ, kShift}, kInputKeyboard, 0, 0, -50000, 0},  // Shift is tested last
        {{kCtrl, kSpace}, kInputKeyboard, 0, 0, 0, kButtonGun | kButtonMissile},
        {{kUp, kRight}, kInputKeyboardReduced, 15000, 15000, 0, 0},
        {{kZ}, kInputKeyboardReduced, 0, 0, 13000, 0},
        {{kShift, kSpace}, kInputKeyboardReduced, 0, 0, -13000, kButtonGun},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "device " << c.device << ", keys held " << c.held.size());
        KeyboardReset();
        game.options.inputDevice = c.device;
        for (int key : c.held) KeyEvent(key, 1);
        const ControlState &s = read();
        EXPECT_EQ(s.rotX, c.rotX);
        EXPECT_EQ(s.rotY, c.rotY);
        EXPECT_EQ(s.transZ, c.transZ);
        EXPECT_EQ(s.transX | s.transY | s.rotZ, 0);
        EXPECT_EQ(s.buttons, c.buttons);
        for (int key : c.held) KeyEvent(key, 0);
        EXPECT_EQ(read().buttons, 0u) << "released keys clear their buttons";
    }
}

// The keyboard leaves the button bits it does not own as they were.
TEST_F(Controls, KeyboardKeepsOtherButtons)
{
    game.controls.buttons = kButtonZoomIn | kButtonMissile;
    KeyEvent(kSpace, 1);
    EXPECT_EQ(read().buttons, kButtonZoomIn | kButtonGun);
}

TEST_F(Controls, StickAxesThrottleHatAndBadReadings)
{
    game.options.inputDevice = kInputJoystick;
    GVP_JoyState &s = stick(0);
    s.axes[0] = 10000;    // X right
    s.axes[1] = -12000;   // Y pushed forward
    s.axes[2] = -32768;   // the lever fully forward
    s.buttons[1] = 1;
    s.hat = SDL_HAT_RIGHTDOWN;
    const ControlState &c = read();
    EXPECT_EQ(c.rotY, 10000 + 32768 - 32765);
    EXPECT_EQ(c.rotX, 32765 - (-12000 + 32768));
    EXPECT_EQ(c.transZ, -65536);
    EXPECT_EQ(c.transX | c.transY | c.rotZ, 0);
    EXPECT_EQ(c.buttons, kButtonMissile);
    EXPECT_EQ(c.hat, 3);

    // Shift on the keyboard is full throttle with the stick too.
    s.axes[2] = 32767;
    KeyEvent(kShift, 1);
    EXPECT_EQ(read().transZ, -50000);
    KeyEvent(kShift, 0);
    EXPECT_EQ(read().transZ, 0) << "the lever back reads -1, inside the dead zone";

    // A button word above 256 is a bad reading: everything stays but the hat.
    s.axes[0] = -30000;
    s.buttons[9] = 1;
    ControlState before = read();
    EXPECT_EQ(before.rotY, 10003);
    s.buttons[9] = s.buttons[1] = 0;
    s.buttons[8] = 1;  // 256: still a good reading
    EXPECT_EQ(read().rotY, -30000 + 3);
}

TEST_F(Controls, HatDirections)
{
    game.options.inputDevice = kInputJoystick;
    GVP_JoyState &s = stick(0);
    struct Case {
        int sdlHat, hat;
    } cases[] = {
        {SDL_HAT_CENTERED, 0}, {SDL_HAT_UP, 0},       {SDL_HAT_RIGHTUP, 1},  {SDL_HAT_RIGHT, 2},
        {SDL_HAT_RIGHTDOWN, 3}, {SDL_HAT_DOWN, 4},    {SDL_HAT_LEFTDOWN, 5}, {SDL_HAT_LEFT, 6},
        {SDL_HAT_LEFTUP, 7},
    };
    for (const Case &c : cases) {
        s.hat = c.sdlHat;
        EXPECT_EQ(GVP_joy_reading_of(s).pov, c.sdlHat == SDL_HAT_CENTERED ? 65535u : (uint32_t)c.hat * 4500u);
        EXPECT_EQ(read().hat, c.hat) << c.sdlHat;
    }
}

TEST_F(Controls, DeadZones)
{
    game.options.inputDevice = kInputSpaceball;
    GVP_JoyState &s = stick(1);
    // Positions are SDL values + 32768 and axes read position - 32765: an
    // SDL value of v reads v + 3.
    struct Case {
        int value, expected, expectedRoll;
    } cases[] = {
        {1299, 0, 0}, {-1299, 0, 0}, {1300, 1300, 0}, {-1300, -1300, 0},
        {1349, 1349, 0}, {-1349, -1349, 0}, {1350, 1350, 1350}, {-1350, -1350, -1350},
    };
    for (const Case &c : cases) {
        for (int a = 0; a < 6; a++) s.axes[a] = c.value - 3;
        const ControlState &r = read();
        SCOPED_TRACE(c.value);
        for (int v : {r.transX, r.transY, r.transZ, r.rotX, r.rotY}) EXPECT_EQ(v, c.expected);
        EXPECT_EQ(r.rotZ, c.expectedRoll);
    }
}

TEST_F(Controls, SpaceballFlip)
{
    game.options.inputDevice = kInputSpaceball;
    GVP_JoyState &s = stick(1);
    for (int a = 0; a < 6; a++) s.axes[a] = 10000 * (a + 1) / 2 - 3;
    game.options.spaceballFlip = 1;
    const ControlState &r = read();
    EXPECT_EQ(r.transX, -5000);
    EXPECT_EQ(r.transY, 10000);
    EXPECT_EQ(r.transZ, -15000);
    EXPECT_EQ(r.rotX, -20000);
    EXPECT_EQ(r.rotY, 25000);
    EXPECT_EQ(r.rotZ, -30000);
}

// The calibration button makes every axis read 0 for the ten reads after
// the press; the position of the tenth becomes the centre.
TEST_F(Controls, CalibrationCentresOnTheTenthRead)
{
    game.options.inputDevice = kInputSpaceball;
    GVP_JoyState &s = stick(1);
    for (int a = 0; a < 6; a++) s.axes[a] = 5000 - 3;
    s.buttons[5] = 1;  // zero calibration
    EXPECT_EQ(read().transX, 5000) << "the press itself reads as before";
    s.buttons[5] = 0;
    for (int n = 1; n <= 10; n++) {
        for (int a = 0; a < 6; a++) s.axes[a] = 2000 * n - 3;
        const ControlState &r = read();
        for (int v : {r.transX, r.transY, r.transZ, r.rotX, r.rotY, r.rotZ}) EXPECT_EQ(v, 0) << "read " << n;
    }
    for (int a = 0; a < 6; a++) s.axes[a] = 20000 - 3 + 4000;
    EXPECT_EQ(read().rotZ, 4000) << "centred on the tenth read's 20000";
    for (int a = 0; a < 6; a++) s.axes[a] = 20000 - 3;
    EXPECT_EQ(read().transX, 0);
}

// The gain doubles or halves on a change of the button word only; a device
// switch clears the calibration but keeps the gain.
TEST_F(Controls, GainOnButtonChangesAndDeviceSwitches)
{
    game.options.inputDevice = kInputSpaceball;
    GVP_JoyState &s = stick(1);
    EXPECT_EQ(ControlReaderState().translationGain, 40.0f);
    s.buttons[3] = 1;  // faster
    for (int n = 0; n < 5; n++) read();
    EXPECT_EQ(ControlReaderState().translationGain, 80.0f) << "held, it doubles once";
    s.buttons[0] = 1;  // another button while faster is held: a change of the word
    read();
    EXPECT_EQ(ControlReaderState().translationGain, 160.0f);
    s.buttons[0] = s.buttons[3] = 0;
    read();
    s.buttons[4] = 1;  // slower
    read();
    read();
    EXPECT_EQ(ControlReaderState().translationGain, 80.0f);
    s.buttons[4] = 0;

    // Calibrate at 3000, then switch to the stick and back.
    for (int a = 0; a < 6; a++) s.axes[a] = 3000 - 3;
    s.buttons[5] = 1;
    read();
    s.buttons[5] = 0;
    for (int n = 0; n < 10; n++) read();
    EXPECT_EQ(ControlReaderState().centreOffset[kAxisRotZ], 3000);
    SetInputDevice(kInputJoystick);
    stick(0);
    read();
    EXPECT_EQ(ControlReaderState().centreOffset[kAxisRotZ], 0);
    SetInputDevice(kInputSpaceball);
    EXPECT_EQ(read().rotZ, 3000) << "the offsets are gone";
    EXPECT_EQ(ControlReaderState().translationGain, 80.0f) << "the gain is kept";
}

// Without the chosen stick the controls read nothing and one line says why.
TEST_F(Controls, MissingStickReadsNothing)
{
    game.options.inputDevice = kInputJoystick;
    KeyEvent(kShift, 1);
    game.controls.rotY = 777;
    game.controls.buttons = kButtonGun;
    testing::internal::CaptureStdout();
    read();
    read();
    std::string out = testing::internal::GetCapturedStdout();
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real joystick is connected";
    EXPECT_EQ(out, "no joystick 0: the controls read nothing until one is connected\n");
    EXPECT_EQ(game.controls.rotY, 0);
    EXPECT_EQ(game.controls.transZ, 0);
    EXPECT_EQ(game.controls.buttons, 0u);
}
