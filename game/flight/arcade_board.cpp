// Owns the board's calibration and the controls last read from it.
#include "game/flight/arcade_board.h"

#include <cstdio>
#include <string>
#include <vector>

#include "devices/gci.h"
#include "engine/core/keyboard.h"
#include "formats/file.h"
#include "game/flight/controls.h"
#include "game/shell/fatal_error.h"
#include "game/shell/game_state.h"

namespace {

// The one instance, g_board, is shared by the key hook, the report callback and the per-frame
// poll.
struct ArcadeBoard {
    BoardGameCalibration calibration;
    BoardControls last;                    // from the last report read
    GV_KeyboardRoutine gameKeys = nullptr; // the game's own keyboard routine
};
ArcadeBoard g_board;

// The game window's keys go to the board's keyboard emulation, then on to
// the game as before.
void board_then_game_keys(int code, int value)
{
    // Character events skip the board's emulation, but every event still reaches the game's own
    // routine when one was installed.
    if (code != GV_KEY_CHARACTER) gciKeyEvent(code, value);
    if (g_board.gameKeys) g_board.gameKeys(code, value);
}

void hook_keyboard()
{
    GV_KeyboardRoutine current = GV_sys_inq_user_keyboard();
    // A second call would otherwise store board_then_game_keys as gameKeys, and the routine would
    // then call itself.
    if (current == board_then_game_keys) return;
    g_board.gameKeys = current;
    GV_sys_set_user_keyboard(board_then_game_keys);
}

void read_calibration()
{
    BoardGameCalibration &c = g_board.calibration;
    // The struct is reset to its defaults first, so those values stand when joy.dat cannot be
    // read.
    c = BoardGameCalibration{};
    std::vector<uint8_t> bytes;
    // Any nonzero result from the read is taken as the file being absent.
    if (fmt_read_file("joy.dat", &bytes) != 0) {
        printf("joy.dat not found => assuming default GCI calibration\n");
    } else {
        board_parse_joy_dat(std::string(bytes.begin(), bytes.end()), &c);
        printf("GCI calibration OK;   JoyZmin=%d  JoyAmid=%d  JoyBmid=%d\n", c.joy_z_min, c.joy_a_mid, c.joy_b_mid);
        printf("                      GainZ=%d    GainA=%d    GainB=%d\n", c.gain_z, c.gain_a, c.gain_b);
        printf("\t               Coin=%d     Time=%d\n", c.coin_price, c.game_time);
    }
    // A game needs time on its clock; a price below nothing would pay the
    // player.
    const BoardGameCalibration defaults;
    // A time of 0 s or less would end a game at once, so the default replaces it with a printed
    // note.
    if (c.game_time <= 0) {
        printf("joy.dat: a game time of %d s cannot be played; %d s is used\n", c.game_time, defaults.game_time);
        c.game_time = defaults.game_time;
    }
    if (c.coin_price < 0) {
        printf("joy.dat: a coin price of %d cannot be asked; %d is used\n", c.coin_price, defaults.coin_price);
        c.coin_price = defaults.coin_price;
    }
    // Only the checked values reach the cabinet record.
    game.cabinet.coinPrice = c.coin_price;
    game.cabinet.gameTime = c.game_time;
}

void count_coin()
{
    game.cabinet.coins++;
    printf("COIN detected: %d\n", game.cabinet.coins);
}

void take_report(const BoardReport &report, void *)
{
    // Each report is decoded with the current calibration, and a coin in any report is counted,
    // but only the last report's controls are kept.
    BoardControls c = BoardDecode(report, g_board.calibration);
    if (c.coin) count_coin();
    g_board.last = c;
}

} // namespace

void GciStart()
{
    gciSetExitRoutine(ExitProgram);
    GciConfig config;
    if (!gciOpen(&config)) {
        printf("GCI failed to init.\n");
        // The program ends with status 1 before the keyboard is hooked or the calibration is read.
        ExitProgram(1);
    }
    hook_keyboard();
    // The controls are cleared, so a poll before the first report yields zeroed axes and buttons.
    g_board.last = BoardControls{};
    read_calibration();
}

void GciPollControls()
{
    // Each coin is counted one at a time, so each gets its own increment and log line.
    for (int n = gciTakeDroppedCoins(); n > 0; n--) count_coin();
    gciPoll(take_report, nullptr);
    ControlState &c = game.controls;
    const BoardControls &b = g_board.last;
    // The board gives no sideways or vertical translation and no roll; the z, a and b values come
    // from the newest report, which is the previous poll's when none arrived.
    c.transX = c.transY = c.rotZ = 0;
    c.transZ = b.z;
    c.rotX = b.a;
    c.rotY = b.b;
    c.buttons = b.buttons;
    std::string why;
    // SetInputDevice moves the device to the keyboard, so read_device stops calling this function
    // and the message is printed once.
    if (gciLineLost(&why)) {
        printf("GCI: the board's line %s; the keyboard flies the craft from now on\n", why.c_str());
        SetInputDevice(kInputKeyboard);
    }
}

void GciStop() { gciClose(); }

const BoardGameCalibration &GciCalibration() { return g_board.calibration; }
