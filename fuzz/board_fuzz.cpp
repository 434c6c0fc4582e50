// The board's text files: every parser on the same text, and written files
// parse back to the same values.
#include "formats/board.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view text(reinterpret_cast<const char *>(data), size);
    FmtMessages m;
    BoardConfig config;
    board_parse_config(text, &config, &m);
    std::vector<BoardKeyMapping> keys;
    if (board_parse_key_map(text, &keys, &m) == 0) {
        std::vector<BoardKeyMapping> again;
        if (board_parse_key_map(board_write_key_map(keys), &again, nullptr) != 0 || again.size() != keys.size())
            abort();
    }
    BoardJoyMap joy;
    board_parse_joy_map(text, &joy, &m);
    BoardJoyCalibration cal;
    board_parse_joy_cfg(text, &cal);
    BoardGameCalibration game;
    board_parse_joy_dat(text, &game);
    BoardGameCalibration back;
    if (board_parse_joy_dat(board_write_joy_dat(game), &back) != 8 || back.game_time != game.game_time) abort();
    return 0;
}
