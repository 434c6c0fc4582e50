// The board's bytes as tables: the commands, reports joined across reads,
// the ring of 200, the firmware check, reports made from keys and a
// joystick, the decoder with its coins and buttons, and the scan codes of
// the game window's keys.
#include "devices/board_report.h"

#include <gtest/gtest.h>

#include "devices/board_keys.h"

namespace {

// Copies a span into a vector, so that EXPECT_EQ can compare whole commands and print their bytes
// when a check fails.
std::vector<uint8_t> bytes_of(std::span<const uint8_t> s) { return {s.begin(), s.end()}; }

// Builds a report with byte 0 set to '0' and the listed (index, value) pairs written over zeros. A
// pair for index 0 replaces the '0', which the key and joystick checks below rely on with {0, 0}.
BoardReport report(std::initializer_list<std::pair<int, int>> bytes)
{
    BoardReport r{};
    r[0] = '0';
    for (auto [i, v] : bytes) r[(size_t)i] = (uint8_t)v;
    return r;
}

} // namespace

TEST(BoardReport, Commands)
{
    using B = std::vector<uint8_t>;
    // Each command starts with 255 and carries 13 after its text. The reset has four bytes, and
    // the version request is followed by two zero bytes after its 13.
    EXPECT_EQ(bytes_of(BoardCommandBytes(kBoardReset)), (B{255, 'X', '0', 13}));
    EXPECT_EQ(bytes_of(BoardCommandBytes(kBoardPrepareQuery)), (B{255, '1', '0', '0', 13}));
    EXPECT_EQ(bytes_of(BoardCommandBytes(kBoardQuery)), (B{255, '0', '0', '0', 13}));
    EXPECT_EQ(bytes_of(BoardCommandBytes(kBoardVersion)), (B{255, '3', 13, 0, 0}));
    EXPECT_EQ(bytes_of(BoardCommandBytes(kBoardStartReports)), (B{255, '1', '0', 'F', 13}));
    // A query for 0 is the plain query. 0xAB puts the upper-case hex digits 'A' and 'B' in the
    // last two text positions.
    auto q = BoardQueryBytes(0);
    EXPECT_EQ(B(q.begin(), q.end()), bytes_of(BoardCommandBytes(kBoardQuery)));
    q = BoardQueryBytes(0xAB);
    EXPECT_EQ(B(q.begin(), q.end()), (B{255, '0', 'A', 'B', 13}));

    // A simulator reads the texts back; the version request's zeros and
    // bytes outside a command are skipped, an endless text is cut.
    B stream = {7, 7};
    for (BoardCommand c : {kBoardReset, kBoardPrepareQuery, kBoardQuery, kBoardVersion, kBoardStartReports}) {
        auto b = BoardCommandBytes(c);
        stream.insert(stream.end(), b.begin(), b.end());
    }
    // A 255 followed by 40 'A' bytes and a 13 checks the cut: only 16 'A' characters come back.
    stream.push_back(255);
    stream.insert(stream.end(), 40, 'A');
    stream.push_back(13);
    std::vector<std::string> texts;
    BoardCommandReader reader;
    // Fed a byte at a time: a command split across reads is joined.
    for (uint8_t b : stream)
        reader.feed({&b, 1}, [](std::string_view t, void *c) { static_cast<std::vector<std::string> *>(c)->emplace_back(t); },
                    &texts);
    // Each text is the bytes between 255 and 13. The version request's zeros after its 13 yield
    // nothing, and the last text is cut to 16 characters.
    EXPECT_EQ(texts, (std::vector<std::string>{"X0", "100", "000", "3", "10F", std::string(16, 'A')}));
}

TEST(BoardReport, ReportsJoinedAcrossReads)
{
    // Three 14-byte reports whose bytes run 0 through 41, so report i begins with i*14 and the
    // last byte of the third is 41.
    std::vector<uint8_t> stream;
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 14; k++) stream.push_back((uint8_t)(i * 14 + k));
    stream.push_back(99);  // the start of a fourth
    struct Case {
        std::vector<size_t> reads;
    } cases[] = {{{43}}, {{1, 13, 14, 15}}, {{5, 9, 5, 9, 15}}, {{13, 1, 2, 27}}};
    for (const Case &c : cases) {
        BoardReportAssembler a;
        std::vector<BoardReport> got;
        size_t at = 0;
        for (size_t n : c.reads) {
            a.feed({stream.data() + at, n}, [&](const BoardReport &r) { got.push_back(r); });
            at += n;
        }
        // Whatever the split, exactly three reports come out. The trailing 99 stays in the
        // assembler as one pending byte.
        ASSERT_EQ(got.size(), 3u);
        for (int i = 0; i < 3; i++) EXPECT_EQ(got[(size_t)i][0], i * 14) << "report " << i;
        EXPECT_EQ(got[2][13], 41);
        EXPECT_EQ(a.pending(), 1u);
    }
}

TEST(BoardReport, FullRingDropsTheOldest)
{
    BoardReportRing ring;
    // Every tenth report carries a coin; the coins of the dropped ones are
    // kept count of.
    for (int i = 0; i < 250; i++) ring.push(report({{5, i}, {9, i % 10 ? 0 : 32}}));
    EXPECT_EQ(ring.size(), 200u);
    EXPECT_EQ(ring.dropped(), 50u);
    // Taking the dropped coins resets their count, so a second take gives 0.
    EXPECT_EQ(ring.take_dropped_coins(), 5);
    EXPECT_EQ(ring.take_dropped_coins(), 0);
    BoardReport r;
    // Pops come oldest first, so the 200 kept reports carry 50 through 249 in order.
    for (int i = 50; i < 250; i++) {
        ASSERT_TRUE(ring.pop(&r));
        EXPECT_EQ(r[5], i);
    }
    // An empty ring refuses to pop, and once emptied it takes and returns reports again.
    EXPECT_FALSE(ring.pop(&r));
    ring.push(report({{5, 1}}));
    ASSERT_TRUE(ring.pop(&r));
    EXPECT_EQ(r[5], 1);
}

TEST(BoardReport, Firmware)
{
    struct Case {
        const char *text;
        bool accepted;
        const char *shown;
    } cases[] = {
        {"Version 0.93", true, "Version 0.93"},   {"Version 0.92", true, "Version 0.92"},
        {"Version 0.91", true, "Version 0.91"},   {"Version 0.90", false, "Version 0.90"},
        {"Version 0.9", false, "Version 0.9"},    {"version 0.93", false, "version 0.93"},
        {"Vers\x1b[2Jon", false, "Vers?[2Jon"},
    };
    for (const Case &c : cases) {
        // Each text is wrapped in a version record, then checked for acceptance and for its shown
        // form. A control byte such as ESC is shown as '?'.
        BoardReport r = BoardVersionRecord(c.text);
        EXPECT_EQ(BoardFirmwareAccepted(r), c.accepted) << c.text;
        EXPECT_EQ(BoardFirmwareText(r), c.shown);
    }
    // "Version 0.93" is 12 characters (7 + 1 + 4), so a longer text with that prefix is still
    // accepted.
    BoardReport longer = BoardVersionRecord("Version 0.93b");
    EXPECT_TRUE(BoardFirmwareAccepted(longer)) << "compared on 12 characters";
}

TEST(BoardReport, Decoder)
{
    const BoardGameCalibration standard;
    BoardGameCalibration third;
    // With gains of 33, one count off rest gives 337 on a and b and -105 on z, the negative value
    // truncated toward zero.
    third.gain_z = third.gain_a = third.gain_b = 33;
    BoardGameCalibration wild;
    // Huge gains and a far-off middle push the products past 32 bits; the decoder holds them at
    // INT32_MIN and INT32_MAX.
    wild.gain_a = 2147483647;
    wild.gain_z = 2147483647;
    wild.joy_b_mid = -2147483647;
    struct Case {
        const char *what;
        BoardReport r;
        const BoardGameCalibration &cal;
        int32_t z, a, b;
        uint32_t buttons;
        bool coin;
    } cases[] = {
        {"at rest", report({{1, 19}, {3, 130}, {4, 121}}), standard, 0, 0, 0, 0, false},
        {"stick forward", report({{1, 19}, {3, 130}, {4, 0}}), standard, 0, 123904, 0, 0, false},
        {"stick back, right, full throttle", report({{1, 255}, {3, 255}, {4, 255}}), standard, -75520, -137216,
         128000, 0, false},
        {"all zero", report({}), standard, 6080, 123904, -133120, 0, false},
        {"gains of a third truncate toward zero", report({{1, 20}, {3, 131}, {4, 120}}), third, -105, 337, 337, 0,
         false},
        {"coin 1", report({{9, 32}}), standard, 6080, 123904, -133120, 0, true},
        {"coin 2", report({{9, 16}}), standard, 6080, 123904, -133120, 0, true},
        {"both coin bits: one coin", report({{9, 48}}), standard, 6080, 123904, -133120, 0, true},
        {"gun, missile, start", report({{9, 128}, {12, 3}}), standard, 6080, 123904, -133120, 0x403, false},
        {"start 2, C_1, tilt: none of the game's", report({{9, 64 | 8}, {12, 4}}), standard, 6080, 123904, -133120, 0,
         false},
        {"gains past 32 bits are held", report({{1, 255}, {3, 255}, {4, 0}}), wild, INT32_MIN, INT32_MAX, INT32_MAX, 0,
         false},
    };
    for (const Case &c : cases) {
        BoardControls got = BoardDecode(c.r, c.cal);
        EXPECT_EQ(got.z, c.z) << c.what;
        EXPECT_EQ(got.a, c.a) << c.what;
        EXPECT_EQ(got.b, c.b) << c.what;
        EXPECT_EQ(got.buttons, c.buttons) << c.what;
        EXPECT_EQ(got.coin, c.coin) << c.what;
    }
}

TEST(BoardReport, ReportsFromKeysAndJoystick)
{
    // The default key map: coins, starts, gun, missile, throttle on Shift.
    std::vector<BoardKeyMapping> keys;
    // The key map text is parsed into mappings; 0 means every line was understood.
    ASSERT_EQ(board_parse_key_map("KEY_5=GCI_COIN_1\nKEY_1=GCI_START_1\nKEY_SPACE=GCI_B_1\nKEY_LCTRL=GCI_A_1\n"
                                  "KEY_LSHIFT=GCI_RIGHT_1\n",
                                  &keys, nullptr),
              0);
    uint8_t state[256] = {};
    // The state array is indexed by scan code, and 255 marks a held key.
    state[6] = state[57] = state[42] = 255;  // 5, space, left Shift
    BoardReport r{};
    BoardApplyKeys(&r, keys, state);
    // Starting from all zeros, the coin key sets bit 32 of byte 9, Shift sets byte 1 to 255, and
    // space sets bit 2 of byte 12. Byte 0 stays 0 because nothing writes it.
    EXPECT_EQ(r, report({{0, 0}, {1, 255}, {9, 32}, {12, 2}}));
    BoardControls c = BoardDecode(r, BoardGameCalibration{});
    EXPECT_TRUE(c.coin);
    EXPECT_EQ(c.buttons, (uint32_t)kBoardButtonGun);

    struct Axis {
        unsigned count, min, max;
        int value;
    } axes[] = {{0, 0, 65535, 0},   {65535, 0, 65535, 255}, {32768, 0, 65535, 127}, {100, 200, 1000, 0},
                {2000, 200, 1000, 255}, {600, 200, 1000, 127}, {500, 500, 500, 0}, {9, 10, 5, 0}};
    for (const Axis &a : axes)
        EXPECT_EQ(BoardAxisValue(a.count, a.min, a.max), a.value) << a.count << " in " << a.min << ".." << a.max;

    BoardJoyMap map;
    ASSERT_EQ(board_parse_joy_map("button_A_1=GCI_B_1\nbutton_A_2=GCI_A_1\nbutton_B_1=GCI_START_1\n"
                                  "button_B_2=GCI_COIN_1\nx_axis=GCI_DOWN_1\ny_axis=GCI_UP_1\n",
                                  &map, nullptr),
              0);
    BoardJoyReading joy;
    joy.x = 65535, joy.y = 0;
    joy.buttons[0] = joy.buttons[2] = true;
    BoardReport j{};
    j[9] = 32;  // a coin from the keys is cleared by the joystick's button B_2, written after
    // A calibration spanning 0..65535 on both axes turns x = 65535 into 255 in byte 3 and y = 0
    // into 0 in byte 4.
    BoardApplyJoystick(&j, map, BoardJoyCalibration{0, 0, 65535, 65535}, joy);
    EXPECT_EQ(j, report({{0, 0}, {3, 255}, {4, 0}, {9, 128}, {12, 2}}));
}

TEST(BoardReport, ScanCodesOfTheWindowsKeys)
{
    struct Case {
        int engine, scan;
        const char *name;
    } cases[] = {
        {7, 1, "KEY_ESCAPE"},   {8, 2, "KEY_1"},       {23, 6, "KEY_5"},         {46, 11, "KEY_0"},
        {10, 16, "KEY_Q"},      {11, 30, "KEY_A"},     {20, 44, "KEY_Z"},        {3, 29, "KEY_LCTRL"},
        {6, 42, "KEY_LSHIFT"},  {5, 54, "KEY_RSHIFT"}, {83, 57, "KEY_SPACE"},    {146, 59, "KEY_F1"},
        {147, 60, "KEY_F2"},    {157, 88, "KEY_F12"},  {82, 156, "KEY_KEYPAD_ENTER"}, {145, 157, "KEY_RCTRL"},
        {81, 200, "KEY_UP"},    {80, 205, "KEY_RIGHT"}, {62, 211, "KEY_DELETE"},  {59, 82, "KEY_KEYPAD_0"},
        {53, 53, "KEY_/"},
    };
    // Extended keys get 128 added to their PC scan code: keypad Enter 28 becomes 156, and Up 72
    // becomes 200. The name lookup then runs from the scan code back to the key-map name.
    for (const Case &c : cases) {
        EXPECT_EQ(BoardScanCode(c.engine), c.scan) << c.name;
        EXPECT_STREQ(board_key_name(BoardScanCode(c.engine)), c.name);
    }
    // Engine codes with no key, negative codes and codes past the table all give scan code 0.
    for (int none : {0, 101, 102, 103, 513, -1, 255}) EXPECT_EQ(BoardScanCode(none), 0) << none;
}

TEST(BoardReport, JoystickCalibration)
{
    struct Reading {
        unsigned x, y;
        bool button;
    };
    struct Case {
        const char *what;
        std::vector<Reading> readings;
        int over_after;  // readings taken when it ends; -1: not over
        bool usable;
        BoardJoyCalibration range;
    } cases[] = {
        {"moved, then the trigger", {{500, 500, false}, {100, 900, false}, {900, 100, false}, {0, 0, true}}, 4, true,
         {100, 100, 900, 900}},
        {"the trigger held at the start is let go first",
         {{0, 0, true}, {0, 0, true}, {400, 300, false}, {600, 700, false}, {9, 9, true}}, 5, true,
         {400, 300, 600, 700}},
        {"pressed at once: nothing measured", {{5, 5, false}, {5, 5, true}}, 2, false, {}},
        {"only one axis moved", {{5, 5, false}, {50, 5, false}, {5, 5, true}}, 3, false, {}},
        {"still moving", {{5, 5, true}, {5, 5, false}, {50, 50, false}}, -1, true, {5, 5, 50, 50}},
    };
    for (const Case &c : cases) {
        BoardJoyCalibrator cal;
        int over = -1;
        // Readings stop at the first take() that returns true, and over counts readings up to and
        // including that one. Button 2 is the trigger.
        for (size_t i = 0; i < c.readings.size() && over < 0; i++) {
            BoardJoyReading r;
            r.x = c.readings[i].x, r.y = c.readings[i].y;
            r.buttons[2] = c.readings[i].button;
            // Only readings taken while the trigger is up, after any press held at the start has
            // been let go, widen the range. The trigger reading itself is left out, which is why
            // case one's range is 100..900 and not 0..900.
            if (cal.take(r)) over = (int)i + 1;
        }
        EXPECT_EQ(over, c.over_after) << c.what;
        // A range that is flat on either axis, as in the "pressed at once" and "one axis" cases,
        // is not usable. A calibration still running is usable with the range measured so far.
        EXPECT_EQ(cal.usable(), c.usable) << c.what;
        if (c.usable) {
            const BoardJoyCalibration &got = cal.range();
            EXPECT_EQ(board_write_joy_cfg(got), board_write_joy_cfg(c.range)) << c.what;
        }
    }
}
