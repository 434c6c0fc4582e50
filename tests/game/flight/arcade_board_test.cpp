// The board as the game's input device 5, against the simulator on a
// pseudo-terminal: the calibration file and its lines, coins counted from
// every report (both coin bits in one report are one coin; reports the
// ring dropped still count their coins), the stick,
// throttle and buttons in the controls, and a line hung up mid-game handing
// the controls to the keyboard with one message.
#include "game/flight/arcade_board.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

#include "devices/board_simulator.h"
#include "game/flight/controls.h"
#include "game/flight/keyboard.h"
#include "game/shell/game_state.h"
#include "tests/support/capture.h"

namespace fs = std::filesystem;

namespace {

class ArcadeBoard : public testing::Test {
protected:
    void SetUp() override
    {
        game = GameState{};
        game.options.inputDevice = kInputBoard;
        ControlReaderReset();
        KeyboardReset();
        dir = fs::path(testing::TempDir()) / ("arcade_board_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        home = fs::current_path();
        fs::current_path(dir);
        write("config.dat", "com_port=1\nkeyboard=1\njoystick=0\napp_type=WIN_CONSOLE_ONLY\n");
        write("key.dat", "KEY_5=GCI_COIN_1\n");
    }
    void TearDown() override
    {
        capture_output([] { GciStop(); });
        sim.stop();
        unsetenv("GCI_GAMEFRAME");
        unsetenv("VOLO_COM1");
        fs::current_path(home);
        fs::remove_all(dir);
    }
    static void write(const char *name, const std::string &text) { std::ofstream(name) << text; }
    std::string start_board()
    {
        BoardSimSettings s;
        s.rate = 0;
        EXPECT_EQ(sim.open(s), 0) << sim.error();
        EXPECT_EQ(sim.start(), 0);
        setenv("GCI_GAMEFRAME", "1", 1);
        setenv("VOLO_COM1", sim.path().c_str(), 1);
        return capture_output([] { GciStart(); }).out;
    }
    // Applies a command and reads the controls until `done` holds (a few
    // seconds at most). Returns what the reads printed.
    std::string until(const char *command, const std::function<bool()> &done)
    {
        std::string why;
        EXPECT_EQ(sim.apply(command, &why), 0) << why;
        std::string said;
        for (int i = 0; i < 300 && !done(); i++) {
            said += capture_output([] { ReadControls(); }).out;
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(done()) << command;
        return said;
    }

    fs::path dir, home;
    BoardSimulator sim;
};

} // namespace

TEST_F(ArcadeBoard, CalibrationFile)
{
    setenv("GCI_GAMEFRAME", "1", 1);
    struct Case {
        const char *joy_dat;  // null: no file
        const char *said;
        int price, time;
    } cases[] = {
        {"19 121 130 100 100 100 2 60\n",
         "GCI calibration OK;   JoyZmin=19  JoyAmid=121  JoyBmid=130\n"
         "                      GainZ=100    GainA=100    GainB=100\n"
         "\t               Coin=2     Time=60\n",
         2, 60},
        {nullptr, "joy.dat not found => assuming default GCI calibration\n", 4, 90},
        {"20 120\n",
         "GCI calibration OK;   JoyZmin=20  JoyAmid=120  JoyBmid=130\n"
         "                      GainZ=100    GainA=100    GainB=100\n"
         "\t               Coin=4     Time=90\n",
         4, 90},
        {"19 121 130 100 100 100 -1 0\n",
         "\t               Coin=-1     Time=0\n"
         "joy.dat: a game time of 0 s cannot be played; 90 s is used\n"
         "joy.dat: a coin price of -1 cannot be asked; 4 is used\n",
         4, 90},
    };
    for (const Case &c : cases) {
        if (c.joy_dat) write("joy.dat", c.joy_dat);
        else fs::remove("joy.dat");
        std::string said = start_board();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(game.cabinet.coinPrice, c.price);
        EXPECT_EQ(game.cabinet.gameTime, c.time);
        capture_output([] { GciStop(); });
        sim.stop();
    }
}

TEST_F(ArcadeBoard, ReportsBecomeCoinsAndControls)
{
    start_board();
    const ControlState &c = game.controls;
    std::string said = until("byte 9 48", [] { return game.cabinet.coins == 1; });
    EXPECT_EQ(said, "COIN detected: 1\n") << "both coin bits in one report: one coin";
    until("byte 9 0", [&] { return sim.counts().unsent == 0; });
    said = until("coin 3", [] { return game.cabinet.coins == 4; });
    EXPECT_EQ(said, "COIN detected: 2\nCOIN detected: 3\nCOIN detected: 4\n");

    // A frame late enough for the ring to overflow loses reports, not coins:
    // 250 coin reports while the game does not read, then one read.
    until("byte 9 32", [] { return game.cabinet.coins == 5; });
    ASSERT_EQ(sim.apply("burst 250"), 0);
    for (int i = 0; i < 300 && sim.counts().unsent > 0; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the line's reader takes the last bytes
    said = capture_output([] { ReadControls(); }).out;
    EXPECT_EQ(game.cabinet.coins, 255);
    EXPECT_EQ(said.substr(0, said.find('\n')), "COIN detected: 6");
    until("byte 9 0", [&] { return sim.counts().unsent == 0; });

    until("stick 130 0", [&] { return c.rotX == 123904; });
    until("stick 130 121", [&] { return c.rotX == 0; });
    until("stick 255 121", [&] { return c.rotY == 128000; });
    until("throttle 255", [&] { return c.transZ == -75520; });
    EXPECT_EQ(c.rotX, 0);
    EXPECT_EQ(c.transX, 0);
    until("press GCI_START_1", [&] { return c.buttons == kButtonStart; });
    until("press GCI_B_1", [&] { return c.buttons == (kButtonStart | kButtonGun); });
    // Nothing new arrived: the last report still holds.
    ReadControls();
    EXPECT_EQ(c.buttons, kButtonStart | kButtonGun);
    EXPECT_EQ(c.rotY, 128000);

    said = until("close", [] { return game.options.inputDevice == kInputKeyboard; });
    EXPECT_EQ(said, "GCI: the board's line COM1 (" + sim.path() +
                        "): the line was hung up; the keyboard flies the craft from now on\n");
    EXPECT_EQ(capture_output([] { ReadControls(); }).out, "");
}
