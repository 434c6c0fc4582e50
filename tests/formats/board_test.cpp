// The arcade I/O board's text files.
#include "formats/board.h"

#include <gtest/gtest.h>

// board_find_value matches a key anywhere in a line, not only at its start, and reads from just
// after the '=' up to the line end. The '\r' of a CRLF line is not part of the value, so the first
// match here gives "3".
TEST(Board, ValuesAreFoundAnywhereInALine)
{
    std::string v;
    const char *text = "# comment\r\nxcom_port=3\r\ncom_port=9\nkeyboard=1 \napp_type=WIN_CONSOLE_ONLY";
    EXPECT_TRUE(board_find_value(text, "com_port", &v));
    EXPECT_EQ(v, "3");                      // the first line that contains "com_port="
    EXPECT_TRUE(board_find_value(text, "keyboard", &v));
    // Values are not trimmed, so the space before the newline is kept.
    EXPECT_EQ(v, "1 ");
    EXPECT_TRUE(board_find_value(text, "app_type", &v));
    EXPECT_EQ(v, "WIN_CONSOLE_ONLY");       // last line without a newline
    // When no line contains the key followed by '=', the call returns false.
    EXPECT_FALSE(board_find_value(text, "joystick", &v));
    // Only the first '=' after the key splits the line, so the rest of the line, "b=c", comes back
    // with its own '=' intact.
    EXPECT_TRUE(board_find_value("a=b=c\n", "a", &v));
    EXPECT_EQ(v, "b=c");
}

// board_parse_config wants com_port and tolerates a missing keyboard or joystick line. Missing
// optional keys and an unknown application type only add messages and still return 0. A missing
// com_port returns -1.
TEST(Board, ConfigFile)
{
    BoardConfig c;
    FmtMessages m;
    ASSERT_EQ(board_parse_config("com_port=1\nkeyboard=1\njoystick=1\napp_type=WIN_CONSOLE_ONLY\n", &c, &m), 0);
    // A file with all four keys produces no messages at all.
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(c.com_port, 1);
    EXPECT_EQ(c.keyboard, 1);
    EXPECT_EQ(c.app_type, BOARD_APP_WIN_CONSOLE_ONLY);
    // The writer emits the four keys in a fixed order, one per line, each ending in '\n'. A
    // complete file therefore comes back byte for byte.
    EXPECT_EQ(board_write_config(c), "com_port=1\nkeyboard=1\njoystick=1\napp_type=WIN_CONSOLE_ONLY\n");
    // The same BoardConfig is reused. The keyboard value of 1 left by the previous parse does not
    // survive, as the check below shows.
    ASSERT_EQ(board_parse_config("com_port=2\napp_type=UNKNOWN\n", &c, &m), 0);
    EXPECT_TRUE(fmt_messages_contain(m, "gciLoadConfig: Unable to read keyboard input"));
    EXPECT_TRUE(fmt_messages_contain(m, "gciLoadConfig: Unable to read joystick input"));
    EXPECT_TRUE(fmt_messages_contain(m, "config.dat: application type unknown"));
    EXPECT_EQ(c.keyboard, 0);
    // The messages are cleared so that the next check sees only what the com_port failure adds.
    m.clear();
    EXPECT_EQ(board_parse_config("keyboard=1\n", &c, &m), -1);
    EXPECT_TRUE(fmt_messages_contain(m, "gciLoadConfig: Unable to read com_port number"));
}

// board_fields is a name table in which each input name carries a byte position and a bit mask.
// board_key_name maps scan codes to key names and gives nullptr for codes it has no name for.
TEST(Board, KeyMapAndNameTables)
{
    // The table has exactly 49 entries.
    EXPECT_EQ(board_fields().size(), 49u);
    // Names that are not in the table give -1, and this name is not among them.
    EXPECT_EQ(board_field_index("GCI_LEADING_BYTE"), -1);
    int coin = board_field_index("GCI_COIN_1");
    // The ASSERT stops the test before a missing name could be used as an index below.
    ASSERT_GT(coin, 0);
    EXPECT_EQ(board_fields()[size_t(coin)].byte, 9);
    // A mask of 32 selects a single bit, bit 5, of byte 9.
    EXPECT_EQ(board_fields()[size_t(coin)].mask, 32);
    EXPECT_EQ(board_fields()[size_t(board_field_index("GCI_D_4"))].mask, 128);
    EXPECT_STREQ(board_key_name(57), "KEY_SPACE");
    // Scan code 0 has its own name, which the key-map parser refuses further down.
    EXPECT_STREQ(board_key_name(0), "KEY_NOT_USED");
    EXPECT_STREQ(board_key_name(83), "KEY_KEYPAD_.");
    EXPECT_STREQ(board_key_name(239), "KEY_MACRO");
    // Code 43 has no name, so the lookup yields nullptr rather than an empty string.
    EXPECT_EQ(board_key_name(43), nullptr);

    // There are nine mappings, listed in an order that differs from scan-code order. KEY_5 comes
    // first in the text, but KEY_1 has the lowest code.
    const char *keys = "KEY_5=GCI_COIN_1\nKEY_6=GCI_COIN_2\nKEY_1=GCI_START_1\nKEY_2=GCI_START_2\n"
                       "KEY_SPACE=GCI_B_1\nKEY_LCTRL=GCI_A_1\nKEY_LSHIFT=GCI_RIGHT_1\nKEY_F2=GCI_TEST\n"
                       "KEY_F3=GCI_SERVICE_1\n";
    std::vector<BoardKeyMapping> map;
    FmtMessages m;
    // The parser sorts the mappings, so the result does not keep the order of the text.
    ASSERT_EQ(board_parse_key_map(keys, &map, &m), 0);
    ASSERT_EQ(map.size(), 9u);
    EXPECT_EQ(map[0].scan_code, 2);          // scan-code order: KEY_1 first
    EXPECT_EQ(map[0].field, board_field_index("GCI_START_1"));
    std::vector<BoardKeyMapping> again;
    // The written map parses again to the same number of entries. A null message list is accepted.
    ASSERT_EQ(board_parse_key_map(board_write_key_map(map), &again, nullptr), 0);
    EXPECT_EQ(again.size(), map.size());
    // A single line naming KEY_NOT_USED rejects the whole file with -1.
    EXPECT_EQ(board_parse_key_map("KEY_NOT_USED=GCI_COIN_1\n", &map, &m), -1);
    EXPECT_TRUE(fmt_messages_contain(m, "gciLoadKeyParams: Something is royally screwed if this is happens"));
    // An input name that is not in the field table also fails the whole parse.
    EXPECT_EQ(board_parse_key_map("KEY_A=GCI_NOTHING\n", &map, &m), -1);
    EXPECT_TRUE(fmt_messages_contain(m, "gciLoadKeyParams: GciName is not on the list"));
}

// board_parse_joy_map keeps going on bad lines. A slot whose name is not known holds -1, and a
// slot missing from the text gets a message, here button_B_1.
TEST(Board, JoystickFiles)
{
    BoardJoyMap jm;
    FmtMessages m;
    board_parse_joy_map("button_A_1=GCI_B_1\nbutton_A_2=GCI_A_1\nx_axis=GCI_DOWN_1\ny_axis=GCI_BOGUS\n", &jm, &m);
    EXPECT_EQ(jm.field[BOARD_JOY_BUTTON_A_1], board_field_index("GCI_B_1"));
    EXPECT_EQ(jm.field[BOARD_JOY_X_AXIS], board_field_index("GCI_DOWN_1"));
    EXPECT_EQ(jm.field[BOARD_JOY_Y_AXIS], -1);
    EXPECT_TRUE(fmt_messages_contain(m, "gciLoadJoyParams: Unable to map input for button_B_1\n"));
    // The writer leaves out every slot that holds -1, so y_axis does not appear in the output.
    EXPECT_EQ(board_write_joy_map(jm), "button_A_1=GCI_B_1\nbutton_A_2=GCI_A_1\nx_axis=GCI_DOWN_1\n");

    BoardJoyCalibration cal;
    // The calibration is four whitespace-separated numbers. Three numbers are not enough and give
    // -1.
    ASSERT_EQ(board_parse_joy_cfg("0 0 65535 65535\n", &cal), 0);
    EXPECT_EQ(cal.x_max, 65535u);
    EXPECT_EQ(board_write_joy_cfg(cal), "0 0 65535 65535\n");
    EXPECT_EQ(board_parse_joy_cfg("1 2 3\n", &cal), -1);

    BoardGameCalibration game;
    // A default-constructed game calibration writes eight numbers on a single line.
    EXPECT_EQ(board_write_joy_dat(game), "19 121 130 100 100 100 4 90\n");
    // The return value is how many numbers were read, here 3. The fields after the last number
    // read keep the values they had.
    EXPECT_EQ(board_parse_joy_dat("20 120 131\n", &game), 3);
    EXPECT_EQ(game.joy_b_mid, 131);
    EXPECT_EQ(game.game_time, 90);          // values not present keep their defaults
    // An empty text reads nothing and returns 0, which is not an error.
    EXPECT_EQ(board_parse_joy_dat("", &game), 0);
}
