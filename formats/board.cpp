// The arcade I/O board's text files and name tables.
#include "formats/board.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Scans line by line and returns the first line that contains "key=" anywhere. The value is
// everything after that line's first '='.
bool board_find_value(std::string_view text, std::string_view key, std::string *value)
{
    std::string pattern = std::string(key) + "=";
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A last line without a newline runs to the end of the text. After it, pos passes the size
        // and the loop ends.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Lines are read up to 255 characters, like the board's own reader.
        if (line.size() > 255) line = line.substr(0, 255);
        if (line.find(pattern) != std::string_view::npos) {
            std::string_view v = line.substr(line.find('=') + 1);
            // Drops the carriage return left by files with CRLF line ends.
            if (!v.empty() && v.back() == '\r') v.remove_suffix(1);
            *value = std::string(v);
            return true;
        }
        pos = end + 1;
    }
    return false;
}

const std::vector<BoardField> &board_fields()
{
    // Built once, on the first call. The first nine entries are whole bytes with 255 as their
    // third value.
    static const std::vector<BoardField> fields = [] {
        std::vector<BoardField> f = {
            {"GCI_LEADING_BYTE", 0, 255}, {"GCI_RIGHT_1", 1, 255}, {"GCI_LEFT_1", 2, 255},
            {"GCI_DOWN_1", 3, 255},       {"GCI_UP_1", 4, 255},    {"GCI_RIGHT_2", 5, 255},
            {"GCI_LEFT_2", 6, 255},       {"GCI_DOWN_2", 7, 255},  {"GCI_UP_2", 8, 255},
        };
        static const char *bits[5][8] = {
            {"GCI_SERVICE_2", "GCI_SERVICE_1", "GCI_TEST", "GCI_TILT", "GCI_COIN_2", "GCI_COIN_1", "GCI_START_2",
             "GCI_START_1"},
            {"GCI_A_2", "GCI_B_2", "GCI_C_2", "GCI_D_2", "GCI_COIN_LOCKOUT_2", "GCI_COIN_COUNTER_2",
             "GCI_COIN_LOCKOUT_1", "GCI_COIN_COUNTER_1"},
            {"GCI_UP_4", "GCI_DOWN_4", "GCI_LEFT_4", "GCI_RIGHT_4", "GCI_A_3", "GCI_B_3", "GCI_C_3", "GCI_D_3"},
            {"GCI_A_1", "GCI_B_1", "GCI_C_1", "GCI_D_1", "GCI_A_4", "GCI_B_4", "GCI_C_4", "GCI_D_4"},
            {"GCI_UP_3", "GCI_DOWN_3", "GCI_LEFT_3", "GCI_RIGHT_3", "GCI_START_3", "GCI_START_4", "GCI_COIN_3",
             "GCI_COIN_4"},
        };
        // Entries from index 9 are single bits: row b gives second value 9 + b and column k gives
        // third value 1 << k. GCI_TEST, row 0 column 2, becomes entry 11 with values 9 and 4.
        for (int b = 0; b < 5; b++)
            for (int k = 0; k < 8; k++) f.push_back({bits[b][k], 9 + b, 1 << k});
        return f;
    }();
    return fields;
}

int board_field_index(std::string_view name)
{
    const auto &f = board_fields();
    // Starts at 1, so GCI_LEADING_BYTE can never be named and comes back as -1 like any unknown
    // name.
    for (size_t i = 1; i < f.size(); i++)
        if (name == f[i].name) return int(i);
    return -1;
}

const char *board_key_name(int code)
{
    static const char *names[BOARD_KEY_CODES] = {};
    // Fills the table once, on the first call.
    static bool filled = [] {
        const char *low[] = {"KEY_NOT_USED", "KEY_ESCAPE", "KEY_1", "KEY_2", "KEY_3", "KEY_4", "KEY_5", "KEY_6",
                             "KEY_7", "KEY_8", "KEY_9", "KEY_0", "KEY_-", "KEY_=", "KEY_BACKSPACE", "KEY_TAB",
                             "KEY_Q", "KEY_W", "KEY_E", "KEY_R", "KEY_T", "KEY_Y", "KEY_U", "KEY_I", "KEY_O",
                             "KEY_P", "KEY_[", "KEY_]", "KEY_ENTER", "KEY_LCTRL", "KEY_A", "KEY_S", "KEY_D",
                             "KEY_F", "KEY_G", "KEY_H", "KEY_J", "KEY_K", "KEY_L", "KEY_;", "KEY_'", "KEY_`",
                             "KEY_LSHIFT"};
        // Codes 0 to 42 come from this list.
        for (int i = 0; i < int(sizeof low / sizeof *low); i++) names[i] = low[i];
        const char *z[] = {"KEY_Z", "KEY_X", "KEY_C", "KEY_V", "KEY_B", "KEY_N", "KEY_M", "KEY_,", "KEY_.", "KEY_/",
                           "KEY_RSHIFT", "KEY_KEYPAD_*", "KEY_LALT", "KEY_SPACE", "KEY_CAPS", "KEY_F1", "KEY_F2",
                           "KEY_F3", "KEY_F4", "KEY_F5", "KEY_F6", "KEY_F7", "KEY_F8", "KEY_F9", "KEY_F10",
                           "KEY_NUMLOCK", "KEY_SCROLLLOCK", "KEY_KEYPAD_7", "KEY_KEYPAD_8", "KEY_KEYPAD_9",
                           "KEY_KEYPAD_-", "KEY_KEYPAD_4", "KEY_KEYPAD_5", "KEY_KEYPAD_6", "KEY_KEYPAD_+",
                           "KEY_KEYPAD_1", "KEY_KEYPAD_2", "KEY_KEYPAD_3", "KEY_KEYPAD_0", "KEY_KEYPAD_."};
        // Codes 44 to 83 come from this list, so code 43 and the codes between the lists and the
        // high entries stay null.
        for (int i = 0; i < int(sizeof z / sizeof *z); i++) names[44 + i] = z[i];
        struct { int code; const char *name; } high[] = {
            {87, "KEY_F11"}, {88, "KEY_F12"}, {156, "KEY_KEYPAD_ENTER"}, {157, "KEY_RCTRL"},
            {170, "KEY_PRNTSCREEN1"}, {181, "KEY_KEYPAD_/"}, {183, "KEY_PRNTSCREEN2"}, {184, "KEY_RALT"},
            {199, "KEY_HOME"}, {200, "KEY_UP"}, {201, "KEY_PAGEUP"}, {203, "KEY_LEFT"}, {205, "KEY_RIGHT"},
            {207, "KEY_END"}, {208, "KEY_DOWN"}, {209, "KEY_PAGEDOWN"}, {210, "KEY_INSERT"}, {211, "KEY_DELETE"},
            {239, "KEY_MACRO"}};
        for (auto &h : high) names[h.code] = h.name;
        return true;
    }();
    (void)filled;
    // Unnamed and out-of-range codes both give null, and callers use that to skip them.
    return code >= 0 && code < BOARD_KEY_CODES ? names[code] : nullptr;
}

// A decimal number filling the whole value (surrounding blanks allowed).
static bool parse_int(const std::string &s, int *v)
{
    const char *p = s.c_str();
    char *end;
    // Strtol skips leading blanks. Trailing blanks and tabs are allowed too, but any other
    // trailing text, like "12x", or an empty value fails.
    long x = strtol(p, &end, 10);
    if (end == p) return false;
    while (*end == ' ' || *end == '\t') end++;
    if (*end) return false;
    *v = int(x);
    return true;
}

static const char *APP_TYPES[] = {"UNKNOWN", "DOS_ONLY", "WIN_CONSOLE_ONLY", "WIN_HAS_OWN_WINDOWS"};

// Only com_port is required, and without it the call fails with -1. Keyboard and joystick fall
// back to 0 with a warning.
int board_parse_config(std::string_view text, BoardConfig *out, FmtMessages *messages)
{
    *out = BoardConfig{};
    std::string v;
    if (!board_find_value(text, "com_port", &v) || !parse_int(v, &out->com_port)) {
        fmt_message(messages, FMT_ERROR, "gciLoadConfig: Unable to read com_port number\n");
        return -1;
    }
    if (!board_find_value(text, "keyboard", &v) || !parse_int(v, &out->keyboard)) {
        fmt_message(messages, FMT_WARNING, "gciLoadConfig: Unable to read keyboard input\n");
        out->keyboard = 0;
    }
    if (!board_find_value(text, "joystick", &v) || !parse_int(v, &out->joystick)) {
        fmt_message(messages, FMT_WARNING, "gciLoadConfig: Unable to read joystick input\n");
        out->joystick = 0;
    }
    out->app_type = BOARD_APP_UNKNOWN;
    // Only entries 1 to 3 can match, and only exactly. "UNKNOWN" or any other text leaves the type
    // unknown and draws the warning.
    if (board_find_value(text, "app_type", &v))
        for (int i = 1; i < 4; i++)
            if (v == APP_TYPES[i]) out->app_type = i;
    if (out->app_type == BOARD_APP_UNKNOWN) fmt_message(messages, FMT_WARNING, "config.dat: application type unknown\n");
    return 0;
}

std::string board_write_config(const BoardConfig &c)
{
    // A type outside 0 to 3 is written as APP_TYPES[0].
    int app = c.app_type >= 0 && c.app_type < 4 ? c.app_type : 0;
    return "com_port=" + std::to_string(c.com_port) + "\nkeyboard=" + std::to_string(c.keyboard) +
           "\njoystick=" + std::to_string(c.joystick) + "\napp_type=" + APP_TYPES[app] + "\n";
}

int board_parse_key_map(std::string_view text, std::vector<BoardKeyMapping> *out, FmtMessages *messages)
{
    out->clear();
    // Looks each named key up in the text, so results come out in scan-code order whatever the
    // file's order. Each failure emits the two error messages and stops with -1.
    for (int code = 0; code < 254; code++) {
        const char *key = board_key_name(code);
        std::string v;
        if (!key || !board_find_value(text, key, &v)) continue;
        // KEY_NOT_USED appearing as a key is an error.
        if (code == 0) {
            fmt_message(messages, FMT_ERROR, "gciLoadKeyParams: Something is royally screwed if this is happens\n");
            fmt_message(messages, FMT_ERROR, "key.dat: \"%s\" names no key; remove its line\n", key);
            return -1;
        }
        // The value must name a field from index 1 up.
        int field = board_field_index(v);
        if (field < 0) {
            fmt_message(messages, FMT_ERROR, "gciLoadKeyParams: GciName is not on the list\n");
            fmt_message(messages, FMT_ERROR, "key.dat: %s=%.40s: no report field has that name\n", key, v.c_str());
            return -1;
        }
        out->push_back({code, field});
    }
    return 0;
}

std::string board_write_key_map(const std::vector<BoardKeyMapping> &mappings)
{
    std::string s;
    for (const BoardKeyMapping &m : mappings) {
        const char *key = board_key_name(m.scan_code);
        // Mappings with an unnamed scan code or a field outside 1 .. size - 1 are dropped
        // silently.
        if (!key || m.field < 1 || m.field >= int(board_fields().size())) continue;
        s += std::string(key) + "=" + board_fields()[size_t(m.field)].name + "\n";
    }
    return s;
}

const char *board_joy_key(int input)
{
    static const char *keys[] = {"button_A_1", "button_A_2", "button_B_1", "button_B_2", "x_axis", "y_axis"};
    // An input out of range gives an empty key.
    return input >= 0 && input < BOARD_JOY_INPUTS ? keys[input] : "";
}

int board_parse_joy_map(std::string_view text, BoardJoyMap *out, FmtMessages *messages)
{
    *out = BoardJoyMap{};
    // The warning text uses this list, indexed like the keys from board_joy_key.
    static const char *missing[] = {"button_A_1", "button_A_2", "button_B_1", "button_B_2", "direction_left",
                                    "direction_right"};
    for (int i = 0; i < BOARD_JOY_INPUTS; i++) {
        std::string v;
        if (!board_find_value(text, board_joy_key(i), &v)) {
            fmt_message(messages, FMT_WARNING, "gciLoadJoyParams: Unable to map input for %s\n", missing[i]);
            continue;
        }
        // An unknown field name is stored as -1 without a message. A missing key keeps the default
        // from BoardJoyMap{}.
        out->field[i] = board_field_index(v);
    }
    return 0;
}

std::string board_write_joy_map(const BoardJoyMap &map)
{
    std::string s;
    for (int i = 0; i < BOARD_JOY_INPUTS; i++) {
        int f = map.field[i];
        // Fields below 1, including the -1 of unknown names, are left out of the output.
        if (f < 1 || f >= int(board_fields().size())) continue;
        s += std::string(board_joy_key(i)) + "=" + board_fields()[size_t(f)].name + "\n";
    }
    return s;
}

int board_parse_joy_cfg(std::string_view text, BoardJoyCalibration *out)
{
    // Reads only the first line, at most 255 characters. When there is no newline, find gives npos
    // and the min cuts the text at 255.
    std::string line(text.substr(0, std::min<size_t>(text.find('\n'), 255)));
    unsigned v[4];
    // All four unsigned numbers are needed. Otherwise -1 is returned and out is untouched.
    if (sscanf(line.c_str(), "%u %u %u %u", &v[0], &v[1], &v[2], &v[3]) != 4) return -1;
    *out = {v[0], v[1], v[2], v[3]};
    return 0;
}

std::string board_write_joy_cfg(const BoardJoyCalibration &c)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%u %u %u %u\n", c.x_min, c.y_min, c.x_max, c.y_max);
    return buf;
}

int board_parse_joy_dat(std::string_view text, BoardGameCalibration *out)
{
    std::string line(text.substr(0, std::min<size_t>(text.find('\n'), 255)));
    // Numbers fill these fields in the file's order.
    int *fields[8] = {&out->joy_z_min, &out->joy_a_mid, &out->joy_b_mid, &out->gain_z,
                      &out->gain_a,    &out->gain_b,    &out->coin_price, &out->game_time};
    int v[8];
    int n = sscanf(line.c_str(), "%d %d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
    // Sscanf returns EOF (-1) for an empty line, which is treated as 0 fields read.
    if (n < 0) n = 0;
    // Only the first n fields are written, and the rest keep what the caller had. "10 20 30" sets
    // joy_z_min, joy_a_mid and joy_b_mid and returns 3.
    for (int i = 0; i < n; i++) *fields[i] = v[i];
    return n;
}

std::string board_write_joy_dat(const BoardGameCalibration &c)
{
    // Eight ints of at most 11 characters each, plus separators and the newline, fit within 128.
    char buf[128];
    snprintf(buf, sizeof buf, "%d %d %d %d %d %d %d %d\n", c.joy_z_min, c.joy_a_mid, c.joy_b_mid, c.gain_z, c.gain_a,
             c.gain_b, c.coin_price, c.game_time);
    return buf;
}
