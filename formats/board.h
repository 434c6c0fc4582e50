// The arcade I/O board's text files: "config.dat", "key.dat",
// "joy_map.dat", "joy.cfg" and "joy.dat". A value for a key is taken from
// the first line that contains key + "=" anywhere; it is the rest of that line
// after its first "=" (a trailing carriage return is not part of it).
// Also the two name tables the files use: report fields and key names.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/messages.h"

// Finds the value of `key` in a file's text. Returns true when a line has it.
bool board_find_value(std::string_view text, std::string_view key, std::string *value);

// A named input of the 14-byte input report: byte index and bit mask.
struct BoardField {
    const char *name;
    int byte;
    int mask;
};
// The 49 report field names in the board's search order ("GCI_LEADING_BYTE",
// "GCI_RIGHT_1", ... then bytes 9 to 13, masks 1 to 128).
const std::vector<BoardField> &board_fields();
// Looks a field name up; "GCI_LEADING_BYTE" and unknown names give -1, else
// the index into board_fields().
int board_field_index(std::string_view name);

// Key names by scan code (set-1 make codes, +128 for extended keys);
// nullptr for a code without a name. Index 0 is "KEY_NOT_USED".
const char *board_key_name(int scan_code);
constexpr int BOARD_KEY_CODES = 256;

enum BoardAppType {
    BOARD_APP_UNKNOWN = 0,
    BOARD_APP_DOS_ONLY = 1,
    BOARD_APP_WIN_CONSOLE_ONLY = 2,
    BOARD_APP_WIN_HAS_OWN_WINDOWS = 3,
};

struct BoardConfig {
    int com_port = 1;
    int keyboard = 0;
    int joystick = 0;
    int app_type = BOARD_APP_UNKNOWN;
};

// Parses "config.dat". Returns 0, or -1 when "com_port" is missing or not a
// number ("gciLoadConfig: Unable to read com_port number"); a missing
// keyboard or joystick value is reported and read as 0, an unknown
// application type is reported ("config.dat: application type unknown").
int board_parse_config(std::string_view text, BoardConfig *out, FmtMessages *messages);
std::string board_write_config(const BoardConfig &config);

struct BoardKeyMapping {
    int scan_code = 0;
    int field = -1;                    // index into board_fields()
};

// Parses "key.dat": for every key name in scan-code order that has a line,
// its value must be a report field name. Returns 0, or -1 with the board's
// message for a line naming "KEY_NOT_USED" or an unknown field (both fatal
// to the board).
int board_parse_key_map(std::string_view text, std::vector<BoardKeyMapping> *out,
                        FmtMessages *messages);
std::string board_write_key_map(const std::vector<BoardKeyMapping> &mappings);

// The six joystick map keys in order.
enum BoardJoyInput {
    BOARD_JOY_BUTTON_A_1,
    BOARD_JOY_BUTTON_A_2,
    BOARD_JOY_BUTTON_B_1,
    BOARD_JOY_BUTTON_B_2,
    BOARD_JOY_X_AXIS,
    BOARD_JOY_Y_AXIS,
    BOARD_JOY_INPUTS,
};
const char *board_joy_key(int input);

struct BoardJoyMap {
    int field[BOARD_JOY_INPUTS] = {-1, -1, -1, -1, -1, -1};  // index into board_fields() or -1
};

// Parses "joy_map.dat"; missing keys are reported with the board's messages
// and unknown field names leave the input unused. Always returns 0.
int board_parse_joy_map(std::string_view text, BoardJoyMap *out, FmtMessages *messages);
std::string board_write_joy_map(const BoardJoyMap &map);

struct BoardJoyCalibration {
    unsigned x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};
// Parses "joy.cfg" ("%u %u %u %u"). Returns 0, or -1 when fewer than four numbers.
int board_parse_joy_cfg(std::string_view text, BoardJoyCalibration *out);
std::string board_write_joy_cfg(const BoardJoyCalibration &cal);

// The game's calibration "joy.dat": eight integers on one line, each keeping
// its default when absent.
struct BoardGameCalibration {
    int joy_z_min = 19, joy_a_mid = 121, joy_b_mid = 130;
    int gain_z = 100, gain_a = 100, gain_b = 100;
    int coin_price = 4, game_time = 90;
};
// Returns how many values were read (0..8).
int board_parse_joy_dat(std::string_view text, BoardGameCalibration *out);
std::string board_write_joy_dat(const BoardGameCalibration &cal);
