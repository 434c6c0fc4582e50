// The command line: option words and their effects, and the screen roles'
// view offsets. The usage text is checked on the real program
// (tests/game/program_test.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/channel.h"
#include "game/shell/game_init.h"
#include "game/shell/game_state.h"
#include "game/shell/options.h"

namespace {

// Resets the options to their defaults before each parse, so no case sees what an earlier one set,
// and returns a copy of the options as the parser left them.
GameOptions parse(std::vector<std::string> args)
{
    game.options = GameOptions{};
    game.options.soundOn = game.options.cdOn = 1;  // the parser clears both first
    std::vector<char *> argv = {(char *)"volo"};
    // Each argv entry points into a string of the local copy `args`; taking it by value gives
    // writable characters that stay alive through the ParseOptions call.
    for (std::string &a : args) argv.push_back(a.data());
    // The count includes the program name, so {"-p"} gives an argc of 2.
    EXPECT_EQ(ParseOptions((int)argv.size(), argv.data()), 0);
    return game.options;
}

} // namespace

TEST(Options, WordsAndTheirEffects)
{
    // Each check is a lambda with no captures, so it converts to a plain function pointer and the
    // table can be an array of structs.
    struct Case {
        std::vector<std::string> args;
        void (*check)(const GameOptions &);
    } cases[] = {
        {{}, [](const GameOptions &o) {
             EXPECT_EQ(o.world, kPrairie);
             EXPECT_EQ(o.complexity, 1);
             // Both read 0 although parse set them to 1, so an empty command line turns sound and
             // CD off.
             EXPECT_EQ(o.soundOn, 0);
             EXPECT_EQ(o.cdOn, 0);
             EXPECT_EQ(o.screenRole, kScreenSingle);
             EXPECT_EQ(o.inputDevice, kInputKeyboard);
             EXPECT_EQ(o.screenSize, 0);
             EXPECT_EQ(o.viewAngle, 30.0f);
             EXPECT_EQ(o.motionPort, 0x3F8);
         }},
        {{"-p", "-h"}, [](const GameOptions &o) { EXPECT_EQ(o.world, kChicago); }},
        {{"-h", "-p"}, [](const GameOptions &o) { EXPECT_EQ(o.world, kPrairie); }},
        {{"-c", "-5", "-3"}, [](const GameOptions &o) {
             EXPECT_EQ(o.world, kCanyon);
             EXPECT_EQ(o.complexity, 3);
         }},
        // Whole words, case-sensitive; other arguments and unknown words are ignored.
        {{"-playx", "-PLAY", "play", "-ross", "-", "--p", "-w"}, [](const GameOptions &o) {
             EXPECT_EQ(o.playNow, 0);
             EXPECT_EQ(o.world, kWater);
         }},
        {{"-play", "-snd", "-cd", "-buoy", "-wide", "-god", "-sissy", "-sbflip", "-vcrp", "-ridoda"},
         [](const GameOptions &o) {
             EXPECT_EQ(o.playNow, 1);
             EXPECT_EQ(o.soundOn, 1);
             EXPECT_EQ(o.cdOn, 1);
             EXPECT_EQ(o.buoysOn, 1);
             EXPECT_EQ(o.viewAngle, 50.0f);
             EXPECT_EQ(o.godMode, 1);
             EXPECT_EQ(o.sissyMode, 1);
             EXPECT_EQ(o.spaceballFlip, 1);
             EXPECT_EQ(o.vcrMode, 1);
             EXPECT_EQ(o.motionBase, 1);
         }},
        // The parser leaves the input device of a side screen to start-up.
        {{"-left"}, [](const GameOptions &o) {
             EXPECT_EQ(o.screenRole, kScreenLeft);
             EXPECT_EQ(o.inputDevice, kInputKeyboard);
         }},
        {{"-gci", "-right"}, [](const GameOptions &o) {
             EXPECT_EQ(o.inputDevice, kInputBoard);
             EXPECT_EQ(o.screenRole, kScreenRight);
         }},
        {{"-cinema"}, [](const GameOptions &o) { EXPECT_EQ(o.screenSize, 1); }},
        {{"-scr1/4"}, [](const GameOptions &o) { EXPECT_EQ(o.screenSize, 2); }},
        {{"-scr1/16"}, [](const GameOptions &o) { EXPECT_EQ(o.screenSize, 3); }},
        {{"-com2"}, [](const GameOptions &o) { EXPECT_EQ(o.motionPort, 0x2F8); }},
        {{"-com3", "-com1"}, [](const GameOptions &o) { EXPECT_EQ(o.motionPort, 0x3F8); }},
        {{"-animal"}, [](const GameOptions &o) { EXPECT_EQ(o.billboard, 1); }},
        {{"-mmx", "-intel"}, [](const GameOptions &o) { EXPECT_EQ(o.billboard, 2); }},
        // "-3dfx" takes the next argument as a signed decimal count, whatever it is.
        {{"-3dfx", "120", "-t"}, [](const GameOptions &o) {
             // "120" is used up as the count, so "-t" after it is still read as a world word.
             EXPECT_EQ(o.billboard, 4);
             EXPECT_EQ(o.billboardFrames, 120);
             EXPECT_EQ(o.world, kTunnel);
         }},
        {{"-3dfx", " -7x"}, [](const GameOptions &o) { EXPECT_EQ(o.billboardFrames, -7); }},
        {{"-3dfx", "-c"}, [](const GameOptions &o) {
             // "-c" is used up as the count and reads as 0, so the world stays the default
             // prairie.
             EXPECT_EQ(o.billboardFrames, 0);
             EXPECT_EQ(o.world, kPrairie);
         }},
        {{"-3dfx", "99999999999"}, [](const GameOptions &o) { EXPECT_EQ(o.billboardFrames, 0x7fffffff); }},
        {{"-c", "-3dfx"}, [](const GameOptions &o) {
             // With nothing after "-3dfx" the count is 0, and the "-c" before it still applies.
             EXPECT_EQ(o.billboard, 4);
             EXPECT_EQ(o.billboardFrames, 0);
             EXPECT_EQ(o.world, kCanyon);
         }},
    };
    for (const Case &c : cases) {
        std::string shown;
        // Quoting each argument makes empty or space-led words such as " -7x" visible in a
        // failure's trace.
        for (const std::string &a : c.args) shown += "'" + a + "' ";
        SCOPED_TRACE(shown);
        c.check(parse(c.args));
    }
}

TEST(Options, UsageEndsTheProgramWhereverItStands)
{
    // EXPECT_EXIT runs the parse in a child process, so "-?" can end it with code 0 before "-t" is
    // reached without ending the test.
    EXPECT_EXIT(parse({"-c", "-?", "-t"}), testing::ExitedWithCode(0), "");
}

// A side screen is steered by the centre and looks 0.6981311 rad to its side:
// the direction a craft with that heading flies (-sin h, 0, -cos h) is
// straight ahead in the channel's view.
TEST(Options, SideScreensLookToTheirSide)
{
    struct Case {
        int role;
        float heading;
        // The input device that ApplyScreenRole is expected to choose for this role.
        int device;
    } cases[] = {
        {kScreenLeft, 0.6981311f, kInputKeyboardReduced},
        {kScreenRight, -0.6981311f, kInputKeyboardReduced},
        {kScreenCentre, 0.0f, kInputKeyboardReduced},
        {kScreenSingle, 0.0f, kInputKeyboard},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role);
        // Only the role differs from the defaults, and the channel is created on each pass before
        // ApplyScreenRole sets its view.
        game.options = GameOptions{};
        game.options.screenRole = c.role;
        GV_chn_create(&game.view.channel);
        ApplyScreenRole();
        EXPECT_EQ(game.options.inputDevice, c.device);
        float view[16];
        ASSERT_EQ(GV_chn_inq_view_matrix(game.view.channel, 1, view), 0);
        const float d[3] = {-std::sin(c.heading), 0.0f, -std::cos(c.heading)};
        float eye[3];
        // Multiplies the direction by the upper 3×3 of the view matrix, leaving out translation;
        // for the left screen d = (-0.643, 0, -0.766) must come out as (0, 0, -1).
        for (int j = 0; j < 3; j++) eye[j] = d[0] * view[j] + d[1] * view[4 + j] + d[2] * view[8 + j];
        EXPECT_NEAR(eye[0], 0.0f, 1e-5f);
        EXPECT_NEAR(eye[1], 0.0f, 1e-5f);
        // The channel's view looks down -Z, so a straight-ahead direction ends as (0, 0, -1).
        EXPECT_NEAR(eye[2], -1.0f, 1e-5f);
    }
}
