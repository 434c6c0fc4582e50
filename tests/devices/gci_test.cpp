// The board interface over the real serial layer against the simulator on a
// pseudo-terminal: the open sequence byte for byte, the firmware check, a
// board that does not answer, reports split across reads, a ring overrun,
// a line hung up mid-game; and the configuration files, with the keyboard
// emulation that stands in for the board.
#include "devices/gci.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "devices/board_simulator.h"
#include "platform/joystick.h"
#include "tests/support/capture.h"

namespace fs = std::filesystem;

namespace {

// Serial line on COM1, keyboard emulation on, joystick off.
const char kConfig[] = "com_port=1\nkeyboard=1\njoystick=0\napp_type=WIN_CONSOLE_ONLY\n";
const char kKeys[] = "KEY_5=GCI_COIN_1\nKEY_1=GCI_START_1\nKEY_SPACE=GCI_B_1\nKEY_LSHIFT=GCI_RIGHT_1\n";

// Engine key codes of the window's keys.
constexpr int kKey5 = 23, kKeySpace = 83, kKeyShift = 6;

struct Exit {
    int status;
};
// Installed as the interface's exit routine, so that a fatal configuration error throws into the
// test instead of ending the test program.
[[noreturn]] void throw_exit(int status) { throw Exit{status}; }

class Gci : public testing::Test {
protected:
    void SetUp() override
    {
        // Each process gets its own directory, which becomes the current one; gciOpen finds the
        // config.dat and key.dat written there.
        dir = fs::path(testing::TempDir()) / ("gci_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        home = fs::current_path();
        fs::current_path(dir);
        write("config.dat", kConfig);
        write("key.dat", kKeys);
        gciSetExitRoutine(throw_exit);
    }
    void TearDown() override
    {
        // The interface is closed before the simulator stops, with its output captured so that it
        // stays out of the test log.
        capture_output([] { gciClose(); });
        sim.stop();
        // Without these variables cleared, the next test would find a cabinet and a COM1 left from
        // this one.
        unsetenv("GCI_GAMEFRAME");
        unsetenv("VOLO_COM1");
        fs::current_path(home);
        fs::remove_all(dir);
        gciSetExitRoutine(nullptr);
    }
    static void write(const char *name, const std::string &text) { std::ofstream(name) << text; }

    // The simulator serving COM1 of a cabinet.
    void board(BoardSimSettings settings = {})
    {
        // The ASSERTs return only from this helper, so callers go on after a failure here.
        ASSERT_EQ(sim.open(settings), 0) << sim.error();
        ASSERT_EQ(sim.start(), 0);
        // GCI_GAMEFRAME marks a cabinet: without it the serial line is never opened, as the "desk"
        // case shows. VOLO_COM1 points COM1 at the simulator's pseudo-terminal.
        setenv("GCI_GAMEFRAME", "1", 1);
        setenv("VOLO_COM1", sim.path().c_str(), 1);
    }
    // Opens the interface; returns what it printed.
    std::string open(int expected = 1)
    {
        int r = -1;
        // Only the captured standard output is returned; it holds the interface's messages.
        std::string said = capture_output([&] { r = gciOpen(&config); }).out;
        EXPECT_EQ(r, expected) << said;
        return said;
    }
    std::vector<BoardReport> poll()
    {
        std::vector<BoardReport> got;
        gciPoll([](const BoardReport &r, void *c) { static_cast<std::vector<BoardReport> *>(c)->push_back(r); },
                &got);
        return got;
    }
    // Polls until `count` reports have come, for a few seconds at most.
    std::vector<BoardReport> poll_for(size_t count)
    {
        std::vector<BoardReport> got;
        // 500 rounds with 10 ms sleeps give about five seconds before the reports gathered so far
        // are returned.
        for (int i = 0; i < 500 && got.size() < count; i++) {
            std::vector<BoardReport> more = poll();
            got.insert(got.end(), more.begin(), more.end());
            if (got.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return got;
    }
    void apply(const char *command)
    {
        std::string why;
        ASSERT_EQ(sim.apply(command, &why), 0) << why;
    }

    fs::path dir, home;
    BoardSimulator sim;
    GciConfig config;
};

BoardSimSettings on_changes()
{
    BoardSimSettings s;
    // A rate of 0 makes the simulator send a report at the start and then one per change; the
    // tests count reports on that basis.
    s.rate = 0;
    return s;
}

} // namespace

TEST_F(Gci, OpenSequenceByteForByte)
{
    board(on_changes());
    std::string said = open();
    EXPECT_NE(said.find("gciSerInit: COM1 (" + sim.path() + ") at 19200 baud, 8N1\n"), std::string::npos) << said;
    EXPECT_NE(said.find("Using GCI firmware Version 0.93\n"), std::string::npos) << said;
    EXPECT_EQ(config.serialOn, 1);
    EXPECT_EQ(config.keyboardOn, 0) << "the board replaces the emulations";
    EXPECT_EQ(config.comPort, 1);
    EXPECT_EQ(config.appType, BOARD_APP_WIN_CONSOLE_ONLY);

    // "X0", "100", the query, the version request, "10F": nothing else.
    std::vector<uint8_t> expected = {255, 'X', '0', 13, 255, '1', '0', '0', 13, 255, '0', '0', '0', 13,
                                     255, '3', 13,  0,  0,   255, '1', '0', 'F', 13};
    // Waits up to about one second for all 24 bytes, since the simulator reads on its own thread.
    for (int i = 0; i < 100 && sim.received().size() < expected.size(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(sim.received(), expected);

    // Reports flow once started: the state at the start, then each change.
    apply("stick 255 0");
    apply("press GCI_B_1");
    // Three reports: the state at the start (byte 3 at rest, 130), the stick move, and the gun
    // press (byte 12 = 2) with byte 3 at 255 and byte 4 at 0.
    std::vector<BoardReport> got = poll_for(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0][3], 130);
    EXPECT_EQ(got[2][0], '0');
    EXPECT_EQ(got[2][3], 255);
    EXPECT_EQ(got[2][4], 0);
    EXPECT_EQ(got[2][12], 2);
}

TEST_F(Gci, BoardsTheGameDoesNotWorkWith)
{
    struct Case {
        const char *what;
        const char *firmware;
        bool answers;
        std::vector<const char *> lines;
    } cases[] = {
        {"firmware 0.91", "Version 0.91", true, {"Using GCI firmware Version 0.91"}},
        {"firmware 0.90", "Version 0.90", true,
         {"Using GCI firmware Version 0.90", "Unable to work with GCI firmware"}},
        {"no answer", "Version 0.93", false,
         {"gci_hardware_query failed: timeout no response", "gciDetermineConfig: gciHardwareQuery failed"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BoardSimSettings s = on_changes();
        s.firmware = c.firmware;
        s.answers = c.answers;
        board(s);
        auto began = std::chrono::steady_clock::now();
        std::string said = open();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        size_t at = 0;
        for (const char *line : c.lines) {
            // Lines are searched from the last match on, so they must appear in the listed order.
            at = said.find(std::string(line) + "\n", at);
            EXPECT_NE(at, std::string::npos) << line << " in\n" << said;
        }
        // Only the accepted firmware expects a single line, so one line means the board is in use.
        // Otherwise the keyboard emulation of config.dat must be on.
        bool works = c.lines.size() == 1;
        EXPECT_EQ(config.serialOn, works);
        EXPECT_EQ(config.keyboardOn, !works) << "the keyboard of config.dat takes over";
        // 200 ms before the query and 1000 ms for its answer, with room
        // for a busy machine.
        if (!c.answers) {
            EXPECT_LT(seconds, 5.0);
        }
        // The simulator reads on its own thread: it has the bytes soon after.
        std::vector<uint8_t> start = {255, '1', '0', 'F', 13};
        bool started = false;
        for (int i = 0; i < 30 && !started; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::vector<uint8_t> sent = sim.received();
            started = std::search(sent.begin(), sent.end(), start.begin(), start.end()) != sent.end();
        }
        EXPECT_EQ(started, works);
        // board() opens the simulator again on the next round, so each case closes the interface
        // and stops the simulator.
        capture_output([] { gciClose(); });
        sim.stop();
    }
}

TEST_F(Gci, SplitReportsJoinedAndAFullRingDropsTheOldest)
{
    board(on_changes());
    open();
    // The first report is the state sent when reports start; it is taken out so that the split
    // report is the next one.
    ASSERT_EQ(poll_for(1).size(), 1u);  // the state sent when the reports start

    // A report in two writes, the line read in between.
    apply("raw 30 13 00 82 79");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // After 100 ms the half report still yields nothing: the assembler keeps the bytes until the
    // rest arrives.
    EXPECT_TRUE(poll().empty());
    apply("raw 00 00 00 00 09 20 00 00 02");
    std::vector<BoardReport> got = poll_for(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (BoardReport{0x30, 0x13, 0x00, 0x82, 0x79, 0, 0, 0, 0, 0x09, 0x20, 0, 0, 0x02}));

    // 300 reports while the game does not poll: the last 200 are kept.
    apply("burst 300");
    for (int i = 0; i < 300 && sim.counts().unsent > 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    got = poll();
    ASSERT_EQ(got.size(), 200u);
    // Bytes 5 and 6 read as a little-endian counter: the kept reports count 100 through 299, the
    // oldest 100 dropped.
    for (size_t i = 0; i < got.size(); i++) ASSERT_EQ(got[i][5] | got[i][6] << 8, (int)(100 + i)) << i;
}

TEST_F(Gci, LineHungUpMidGame)
{
    // Default settings keep reports coming, so poll_for(2) sees some before the hang-up.
    board();
    open();
    EXPECT_FALSE(poll_for(2).empty());
    std::string why;
    EXPECT_FALSE(gciLineLost(&why));
    apply("close");
    bool lost = false;
    // Polls for up to about three seconds until the loss is reported.
    for (int i = 0; i < 300 && !lost; i++) {
        poll();
        lost = gciLineLost(&why);
        if (!lost) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(lost);
    EXPECT_EQ(why, "COM1 (" + sim.path() + "): the line was hung up");
    // The loss is reported once, and later polls return nothing without failing.
    EXPECT_FALSE(gciLineLost(&why)) << "said once";
    EXPECT_TRUE(poll().empty()) << "nothing more comes, and nothing fails";
}

TEST_F(Gci, ConfigurationFiles)
{
    struct Case {
        const char *what;
        bool cabinet;
        const char *config;         // null: no file
        const char *com1;           // VOLO_COM1, null: the simulator
        int opened;
        GciConfig expected;
        std::vector<const char *> lines;
    } cases[] = {
        {"desk: the line is never opened", false, kConfig, nullptr, 1, {1, 0, 1, 0, 2}, {}},
        {"COM3", true, "com_port=3\nkeyboard=1\njoystick=0\napp_type=DOS_ONLY\n", nullptr, 1, {3, 0, 1, 0, 1},
         {"gciSerInit: unsupported/unknown comport specified", "gciDetermineConfig: Unable to initialize serial port"}},
        {"a port that cannot be opened", true, kConfig, "/nonexistent/ttyS0", 1, {1, 0, 1, 0, 2},
         {"Bad Com Handle in gciSerInit 2", "gciSerInit: COM1 is /nonexistent/ttyS0: cannot open: No such file or directory",
          "gciDetermineConfig: Unable to initialize serial port"}},
        {"a file that is no serial line", true, kConfig, "/dev/null", 1, {1, 0, 1, 0, 2},
         {"bad value returned from GetCommState() 25", "gciSerInit: COM1 is /dev/null: not a serial device",
          "gciDetermineConfig: Unable to initialize serial port"}},
        {"no config.dat", true, nullptr, nullptr, 0, {},
         {"gciLoadConfig: Unable to open file", "gciDetermineConfig: Unable to load Game Params",
          "gciOpen: gciDetermineConfig failed"}},
        {"a port that is no number", true, "com_port=one\nkeyboard=1\n", nullptr, 0, {},
         {"gciLoadConfig: Unable to read com_port number", "gciDetermineConfig: Unable to load Game Params",
          "gciOpen: gciDetermineConfig failed"}},
        {"bad values", false, "com_port=2\nkeyboard=yes\njoystick=\napp_type=WINDOWS\n", nullptr, 0, {},
         {"gciLoadConfig: Unable to read keyboard input", "gciLoadConfig: Unable to read joystick input",
          "config.dat: application type unknown", "gciDeterminConfig: No input is being mapped to gci",
          "gciOpen: gciDetermineConfig failed"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A null config removes the file from an earlier case, so that case tests a missing
        // config.dat.
        if (c.config) write("config.dat", c.config);
        else fs::remove("config.dat");
        board(on_changes());
        if (!c.cabinet) unsetenv("GCI_GAMEFRAME");
        if (c.com1) setenv("VOLO_COM1", c.com1, 1);
        // Reset so that values from the previous case cannot pass a check.
        config = GciConfig{};
        std::string said = open(c.opened);
        size_t at = 0;
        for (const char *line : c.lines) {
            at = said.find(std::string(line) + "\n", at);
            EXPECT_NE(at, std::string::npos) << line << " in\n" << said;
        }
        // Only cases where gciOpen returned 1 have a configuration to compare. In those, the
        // serial line is off and the keyboard emulation is on.
        if (c.opened) {
            EXPECT_EQ(config.comPort, c.expected.comPort);
            EXPECT_EQ(config.serialOn, c.expected.serialOn);
            EXPECT_EQ(config.keyboardOn, c.expected.keyboardOn);
            EXPECT_EQ(config.joystickOn, c.expected.joystickOn);
            EXPECT_EQ(config.appType, c.expected.appType);
        }
        // After 20 ms, no byte has reached the simulator in any case. Not even a failed serial
        // set-up sends anything.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(sim.received().empty()) << "nothing reached the board";
        capture_output([] { gciClose(); });
        sim.stop();
    }
}

TEST_F(Gci, KeyboardEmulation)
{
    // No board() call, so there is no cabinet variable and the keyboard emulation of kConfig is
    // used.
    open();
    ASSERT_EQ(config.keyboardOn, 1);
    // The coin key tapped between two polls: the press queues the keys as
    // they were, the release the key held, the poll the keys now.
    gciKeyEvent(kKey5, 1);
    gciKeyEvent(kKey5, 0);
    gciKeyEvent(kKeySpace, 1);
    gciKeyEvent(kKeyShift, 1);
    // Four key events each queue one report, and the poll adds one for the keys now: five in all.
    // The tapped coin shows in exactly one of them.
    std::vector<BoardReport> got = poll();
    ASSERT_EQ(got.size(), 5u);
    int coins = 0;
    for (const BoardReport &r : got) coins += BoardDecode(r, BoardGameCalibration{}).coin;
    EXPECT_EQ(coins, 1);
    EXPECT_EQ(got[4][1], 255) << "Shift held: full throttle";
    EXPECT_EQ(got[4][12], 2) << "space held: the gun";
    gciKeyEvent(kKeySpace, 0);
    gciKeyEvent(kKeyShift, 0);
    gciKeyEvent(kKeyShift, 0);  // a release without a press queues nothing
    // Two releases queue two reports and the poll adds the third. With no key held, it is all
    // zero, byte 0 included.
    got = poll();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2], BoardReport{});

    // A key map naming a field that does not exist ends the program.
    write("key.dat", "KEY_A=GCI_START_9\n");
    int status = 0;
    // A key map naming an unknown field reaches the exit routine, which throws here with status 1.
    std::string said = capture_output([&] {
        try {
            gciOpen(&config);
        } catch (const Exit &e) {
            status = e.status;
        }
    }).out;
    EXPECT_EQ(status, 1);
    EXPECT_NE(said.find("gciLoadKeyParams: GciName is not on the list\nkey.dat: KEY_A=GCI_START_9: no report field "
                        "has that name\n"),
              std::string::npos)
        << said;

    fs::remove("key.dat");
    // No key.dat while the keyboard is on makes gciOpen return 0 with the two messages below.
    write("config.dat", "com_port=1\nkeyboard=1\njoystick=0\n");
    said = open(0);
    EXPECT_NE(said.find("gciLoadKeyParams: Unable to load key file key.dat\ngciDetermineConfig: gciLoadKeyParams Failed\n"),
              std::string::npos)
        << said;

    capture_output([] { gciClose(); });
    // Once closed, a hardware query only prints that gciOpen must come first.
    EXPECT_EQ(capture_output([] { gciHardwareQuery(); }).out, "gci_hardware_query: gciOpen must be called first\n");
}

TEST_F(Gci, JoystickEmulation)
{
    write("config.dat", "com_port=1\nkeyboard=0\njoystick=1\napp_type=WIN_CONSOLE_ONLY\n");
    // The map names no button_B_1; the interface says so and still opens.
    write("joy_map.dat", "button_A_1=GCI_B_1\nbutton_A_2=GCI_A_1\nx_axis=GCI_DOWN_1\ny_axis=GCI_UP_1\n");
    // x spans 16384..49151 and y 0..65535. Taking each SDL value plus 32768 fits the cases below:
    // x = 0 gives 32768, the middle, so 127; x = -16384 gives 16384, the minimum, so 0.
    write("joy.cfg", "16384 0 49151 65535\n");
    // Virtual joystick 0 stands in for a stick, marked present with all axes and buttons at zero.
    GVP_JoyState &stick = *GVP_joy_virtual(0);
    stick = GVP_JoyState{};
    stick.present = true;
    std::string said = open();
    EXPECT_NE(said.find("gciLoadJoyParams: Unable to map input for button_B_1\n"), std::string::npos) << said;
    ASSERT_EQ(config.joystickOn, 1);
    struct Case {
        int x, y;      // SDL axis values
        bool trigger;  // button 0
        uint8_t turn, pitch, buttons;
    } cases[] = {
        {0, 0, false, 127, 127, 0},
        {32767, -32768, true, 255, 0, 2},
        {-16384, 32767, false, 0, 255, 0},
    };
    for (const Case &c : cases) {
        stick.axes[0] = c.x, stick.axes[1] = c.y;
        stick.buttons[0] = c.trigger;
        std::vector<BoardReport> got = poll();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0][3], c.turn) << c.x;
        EXPECT_EQ(got[0][4], c.pitch) << c.y;
        EXPECT_EQ(got[0][12], c.buttons);
    }
    // The virtual stick is cleared so that later tests do not find it present.
    stick = GVP_JoyState{};
}
