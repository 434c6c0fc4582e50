// The keyboard routine: held keys, mouse buttons, the text entry and the
// desk keys with their printed lines.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/sys.h"
#include "engine/render/hw.h"
#include "engine/scene/fog.h"
#include "game/flight/controls.h"
#include "game/flight/keyboard.h"
#include "game/shell/game_state.h"

namespace {

// Each test starts from a fresh GameState and a reset keyboard, so held keys, run toggles and text
// entry from one test never reach the next.
class Keys : public testing::Test {
protected:
    void SetUp() override
    {
        game = GameState{};
        KeyboardReset();
    }
    // The comma operator sends the press before the release, so a key is never left held after
    // this call.
    static void press(int code) { KeyEvent(code, 1), KeyEvent(code, 0); }
    // The lines printed while `codes` are pressed and released in turn.
    static std::string printed(std::initializer_list<int> codes)
    {
        // Output is captured only around the presses, so the expected strings hold exactly the
        // lines the keys print, and an empty string means nothing was printed.
        testing::internal::CaptureStdout();
        for (int code : codes) press(code);
        return testing::internal::GetCapturedStdout();
    }
    static GV_Fog *haze()
    {
        // The fog lives in a function-local static, so it is created once and outlives each test's
        // reset; any test that renames it must set "HAZE" back afterwards.
        static GV_Fog *fog = nullptr;
        if (!fog) {
            GV_fog_create(&fog);
            GV_fog_set_name(fog, "HAZE");
        }
        return fog;
    }
};

constexpr int kShiftLeft = 6, kShiftRight = 5, kCtrlRight = 145, kSlash = 53, kSpace = 83, kUp = 81, kRight = 80;
constexpr int kA = 11, kB = 36, kF = 19, kG = 26, kH = 27, kO = 41, kP = 48, kR = 24, kS = 12, kT = 25;
constexpr int kTab = 9, kF1 = 146, kF7 = 152, kF11 = 156, kF12 = 157, kBackspace = 61, kCharacter = 513;

} // namespace

TEST_F(Keys, HeldKeysFollowPressAndRelease)
{
    struct Case {
        int code;
        uint32_t look, buttons;
    } cases[] = {
        {3, 0, kKeyCtrl},        {kCtrlRight, 0, kKeyCtrl}, {kShiftLeft, 0, kKeyShift},
        {kShiftRight, 0, kKeyShift}, {20, 0, kKeyBrake},    {kSlash, 0, kKeyBrake},
        {kSpace, 0, kKeySpace},  {kUp, kLookUp, 0},          {74, kLookDown, 0},
        {73, kLookLeft, 0},      {kRight, kLookRight, 0},
    };
    // Each case holds one key alone, so after its release both masks must be zero; only the Shift
    // codes also set shiftHeld.
    for (const Case &c : cases) {
        KeyEvent(c.code, 1);
        EXPECT_EQ(Keyboard().lookKeys, c.look) << c.code;
        EXPECT_EQ(Keyboard().keyButtons, c.buttons) << c.code;
        EXPECT_EQ(Keyboard().shiftHeld, c.buttons == kKeyShift) << c.code;
        KeyEvent(c.code, 0);
        EXPECT_EQ(Keyboard().lookKeys | Keyboard().keyButtons, 0u) << c.code;
        EXPECT_EQ(Keyboard().shiftHeld, 0);
    }
    // Codes 103, 101 and 102 act as the left, right and middle mouse buttons; releasing 103 clears
    // only the left bit.
    KeyEvent(103, 1), KeyEvent(101, 1);
    EXPECT_EQ(Keyboard().mouseButtons, kMouseLeft | kMouseRight);
    KeyEvent(103, 0), KeyEvent(102, 1);
    EXPECT_EQ(Keyboard().mouseButtons, kMouseMiddle | kMouseRight);
}

TEST_F(Keys, FogRangeAndColour)
{
    GV_Fog *fog = haze();
    GV_fog_set_far(fog, 1100.0f);
    const float colour[4] = {0.99f, 0.01f, 0.5f, 1.0f};
    GV_fog_set_color(fog, colour);
    // F alone divides the far range by 1.1 (1100 to 1000); with Shift held it multiplies by 1.1
    // (1000, 1100, 1210).
    EXPECT_EQ(printed({kF}), "range=1000.000000\n");
    KeyEvent(kShiftLeft, 1);
    EXPECT_EQ(printed({kF, kF}), "range=1100.000000\nrange=1210.000000\n");
    // With Shift the components go down, held at 0.
    EXPECT_EQ(printed({kG}), "fog.r=0.990000 fog.g=0.000000 fog.b=0.500000\n");
    KeyEvent(kShiftLeft, 0);
    // Without it they go up, held at 1.
    EXPECT_EQ(printed({kR, kB}),
              "fog.r=1.000000 fog.g=0.000000 fog.b=0.500000\nfog.r=1.000000 fog.g=0.000000 fog.b=0.520000\n");
    float now[4], range;
    GV_fog_inq_color(fog, now);
    GV_fog_inq_far(fog, &range);
    EXPECT_FLOAT_EQ(now[2], 0.52f);
    EXPECT_FLOAT_EQ(range, 1210.0f);
    // Without a fog named "HAZE" the keys do nothing.
    GV_fog_set_name(fog, "MIST");
    EXPECT_EQ(printed({kF, kR}), "");
    GV_fog_set_name(fog, "HAZE");
}

TEST_F(Keys, BrightnessTogglesDevicesAndRestart)
{
    // Each A changes gamma by a factor of 1.02: down without Shift, up with it, so one step down
    // then two up ends at 1.7 × 1.02.
    press(kA);
    EXPECT_FLOAT_EQ(GVL_hw_inq_gamma(), 1.7f / 1.02f);
    KeyEvent(kShiftRight, 1);
    press(kA), press(kA);
    KeyEvent(kShiftRight, 0);
    EXPECT_FLOAT_EQ(GVL_hw_inq_gamma(), 1.7f * 1.02f);
    GVL_hw_set_gamma(1.0f);

    // Texturing is engine state outside GameState, so the test toggles it twice to leave it as it
    // found it.
    int texturing = 0;
    GV_sys_inq_state(GV_STATE_TEXTURE, &texturing);
    press(kT);
    int toggled = 0;
    GV_sys_inq_state(GV_STATE_TEXTURE, &toggled);
    EXPECT_EQ(toggled, !texturing);
    press(kT);

    struct Toggle {
        int code;
        // A pointer to member lets one loop check each run flag in the same way.
        int32_t RunState::*flag;
    } toggles[] = {{kTab, &RunState::statisticsOn}, {kF1, &RunState::helpOn},      {kH, &RunState::hudOn},
                   {kP, &RunState::freezeFlight},   {kO, &RunState::freezeThreats}};
    for (const Toggle &t : toggles) {
        press(t.code);
        EXPECT_EQ(game.run.*t.flag, 1) << t.code;
        KeyEvent(t.code, 0);  // a release does nothing
        EXPECT_EQ(game.run.*t.flag, 1) << t.code;
        press(t.code);
        EXPECT_EQ(game.run.*t.flag, 0) << t.code;
    }
    press(kF7);
    EXPECT_EQ(game.options.inputDevice, kInputJoystick);
    press(kF11);
    EXPECT_EQ(game.options.inputDevice, kInputSpaceball);
    press(kF12);
    EXPECT_EQ(game.options.inputDevice, kInputKeyboard);
    press(kS);
    EXPECT_EQ(game.run.restartRequested, 1);
}

// While text entry runs every press goes to the text; releases still clear
// held keys, and typed-character events are not keys.
TEST_F(Keys, TextEntry)
{
    // Space is held before entry starts, so its release during entry shows that releases still
    // clear held keys.
    KeyEvent(kSpace, 1);
    StartTextEntry();
    // During entry F1 and S only add text: help stays off and no restart is requested.
    for (int code : {kT, 46, 8, 47, 50, kSpace, kB, kF1, kS}) press(code);
    EXPECT_STREQ(Keyboard().textBuffer, "T01-\" BS");
    EXPECT_EQ(game.run.helpOn, 0);
    EXPECT_EQ(game.run.restartRequested, 0);
    EXPECT_EQ(Keyboard().keyButtons, 0u) << "the space bar's release cleared it";
    // A typed-character event adds nothing, so the two backspaces remove the S and then the B.
    KeyEvent(kCharacter, 'Q');
    press(kBackspace), press(kBackspace);
    EXPECT_STREQ(Keyboard().textBuffer, "T01-\" ");
    // The text stops growing at kTextEntryMax characters: the 6 already typed plus 10 of the 20
    // A's.
    for (int n = 0; n < 20; n++) press(kA);
    EXPECT_EQ(Keyboard().textLength, kTextEntryMax);
    EXPECT_STREQ(Keyboard().textBuffer, "T01-\" AAAAAAAAAA");
    // Backspace on an empty buffer leaves its length at 0.
    for (int n = 0; n < 20; n++) press(kBackspace);
    EXPECT_EQ(Keyboard().textLength, 0);
    EndTextEntry();
    press(kF1);
    EXPECT_EQ(game.run.helpOn, 1);
    // Starting entry again begins with an empty buffer.
    StartTextEntry();
    EXPECT_STREQ(Keyboard().textBuffer, "");
    EndTextEntry();
}
