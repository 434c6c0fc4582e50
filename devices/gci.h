// The arcade I/O board interface: the board on its serial line, or the same
// 14-byte reports made from the keyboard and a joystick when there is no
// board, handed to the game in order.
//
// Its files are read from the working directory: "config.dat" (the COM port
// and which emulations are on), "key.dat" (keys to report fields),
// "joy_map.dat" (the joystick to report fields) and "joy.cfg" (the
// joystick's range; the calibration writes it when it is missing).
//
// The board is used only when the environment variable GCI_GAMEFRAME exists
// (the cabinet). A board that cannot be opened, does not answer or runs
// another firmware leaves the emulations of "config.dat" in its place.
// COM1 and COM2 are the device paths of VOLO_COM1 and VOLO_COM2 (default
// /dev/ttyS0 and /dev/ttyS1).
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "devices/board_report.h"

struct GciConfig {
    int comPort = 0;
    int serialOn = 0;       // the board on its line
    int keyboardOn = 0;     // reports from the keyboard ("key.dat")
    int joystickOn = 0;     // reports from the joystick ("joy_map.dat", "joy.cfg")
    int appType = BOARD_APP_UNKNOWN;
};

// Opens the board, or the emulations. Returns 1 and fills `config`, or 0.
int gciOpen(GciConfig *config);
// Stops the line's reader and closes the line.
void gciClose();
// Reads what has arrived (or makes a report from the keyboard and the
// joystick), then calls `callback` for every queued report in order.
void gciPoll(void (*callback)(const BoardReport &report, void *context), void *context);
// Coins in reports the ring dropped because they were not polled in time
// (200 waiting), since the last call: the game counts them too.
int gciTakeDroppedCoins();
// The game window's keys for the keyboard emulation: an engine key code,
// pressed 1 or released 0. Each change queues a report, so that a key
// pressed and released between two polls is still seen.
void gciKeyEvent(int engineKey, int pressed);
// True once after the board's line failed during the game (it is then
// closed and the board is off), with what happened in `why`.
bool gciLineLost(std::string *why);

// The hardware query: does the board answer? 1 or 0.
int gciHardwareQuery();
// Sends bytes to the board whole. Returns 1 or 0.
int gciSerSendBytes(std::span<const uint8_t> bytes);

// The board's fatal conditions (a key map naming a key or field that does
// not exist) end the program through `routine` with status 1; by default
// std::exit.
void gciSetExitRoutine(void (*routine)(int status));
