// The arcade I/O board's bytes, as pure functions: the commands the game
// sends, the 14-byte input reports the board answers with, the ring they
// wait in, the reports made from a keyboard and a joystick when there is no
// board, and what the game reads from a report.
//
// A command is the byte 255, its text and a carriage return:
//   "X0"   first command after opening the line
//   "100"  sent before the hardware query
//   "000"  the hardware query (format "%c0%02X%c" with the value 0)
//   "3"    the firmware version request, followed by two zero bytes
//   "10F"  the end of a successful open: the board starts reporting
// The board sends 14-byte records: input reports (beginning with the
// character '0'), and the answer to the version request, whose first 12
// characters are the version text.
//
// Report fields (names in formats/board.h): bytes 1, 3 and 4 carry the
// cabinet's throttle, stick x and stick y (0..255); byte 9 the coin and start
// switches; byte 12 the stick's buttons.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/board.h"

inline constexpr size_t kBoardReportSize = 14;
using BoardReport = std::array<uint8_t, kBoardReportSize>;

enum BoardCommand {
    kBoardReset,          // "X0"
    kBoardPrepareQuery,   // "100"
    kBoardQuery,          // "000"
    kBoardVersion,        // "3", 0, 0
    kBoardStartReports,   // "10F"
};
// The bytes of a command.
std::span<const uint8_t> BoardCommandBytes(BoardCommand command);
// The hardware query's bytes for `value` (0 to 255): 255, '0', two
// upper-case hexadecimal digits, 13.
std::array<uint8_t, 5> BoardQueryBytes(int value);

// Splits what the game sends into command texts (the bytes between a 255
// and the next carriage return), for simulators. Bytes outside a command
// (the version request's two zeros) are skipped; a text longer than 16
// bytes is cut there.
class BoardCommandReader {
public:
    void feed(std::span<const uint8_t> bytes, void (*on_command)(std::string_view text, void *), void *context);

private:
    bool inside_ = false;
    std::string text_;
};

// Joins the bytes of the line into whole reports: a report split across
// reads is completed by the next.
class BoardReportAssembler {
public:
    // Calls `on_report` for every report the bytes complete.
    template <class OnReport>
    void feed(std::span<const uint8_t> bytes, OnReport &&on_report)
    {
        for (uint8_t b : bytes) {
            partial_[have_++] = b;
            if (have_ == kBoardReportSize) {
                on_report(partial_);
                have_ = 0;
            }
        }
    }
    size_t pending() const { return have_; }
    void reset() { have_ = 0; }

private:
    BoardReport partial_{};
    size_t have_ = 0;
};

// First in, first out, 200 reports; a report added to a full ring drops the
// oldest. The coins of dropped reports are counted, so that a game that
// polls late loses no money.
class BoardReportRing {
public:
    static constexpr size_t kCapacity = 200;
    void push(const BoardReport &report);
    bool pop(BoardReport *report);
    void clear() { head_ = count_ = 0; }
    size_t size() const { return count_; }
    uint64_t dropped() const { return dropped_; }
    // Dropped reports with a coin since the last call.
    int take_dropped_coins();

private:
    std::array<BoardReport, kCapacity> slots_{};
    size_t head_ = 0, count_ = 0;
    uint64_t dropped_ = 0;
    int dropped_coins_ = 0;
};

// The version text of a record: its first 12 characters, up to a zero byte,
// with anything unprintable shown as '?'.
std::string BoardFirmwareText(const BoardReport &record);
// Firmware the game works with: "Version 0.91", "0.92" and "0.93".
bool BoardFirmwareAccepted(const BoardReport &record);
// The record a board with firmware `text` answers the version request with.
BoardReport BoardVersionRecord(std::string_view text);

// Sets `field`'s bits of the report from `value` under its mask.
void BoardSetField(BoardReport *report, int field, uint8_t value);
bool BoardFieldOn(const BoardReport &report, int field);

// Reports without a board. Key states are 256 bytes by set-1 scan code, 255
// for a key held; each mapped key sets its field from its state, in the
// map's order.
void BoardApplyKeys(BoardReport *report, const std::vector<BoardKeyMapping> &map, const uint8_t keyState[256]);

// A joystick measured as the board's driver sees it: positions in the
// counts of the calibration file and the four buttons.
struct BoardJoyReading {
    unsigned x = 0, y = 0;
    bool buttons[4] = {};  // button_A_1, button_A_2, button_B_1, button_B_2
};
// An axis position scaled by the calibration to 0..255 (an empty range reads 0).
uint8_t BoardAxisValue(unsigned count, unsigned minimum, unsigned maximum);
// Writes the axes and the buttons (255 held, 0 not) into their mapped fields.
void BoardApplyJoystick(BoardReport *report, const BoardJoyMap &map, const BoardJoyCalibration &calibration,
                        const BoardJoyReading &reading);

// The joystick's range as the player moves it through it: once every button
// has been let go, each reading widens the range, until a button is pressed.
class BoardJoyCalibrator {
public:
    // Takes one reading; true when the calibration is over.
    bool take(const BoardJoyReading &reading);
    bool released() const { return released_; }
    // Both axes moved: a range that can scale them.
    bool usable() const { return range_.x_max > range_.x_min && range_.y_max > range_.y_min; }
    const BoardJoyCalibration &range() const { return range_; }

private:
    bool released_ = false;
    BoardJoyCalibration range_{~0u, ~0u, 0, 0};
};

// The buttons word the game reads from a report.
enum BoardButton : uint32_t {
    kBoardButtonGun = 0x1,        // "GCI_B_1"
    kBoardButtonMissile = 0x2,    // "GCI_A_1"
    kBoardButtonStart = 0x400,    // "GCI_START_1"
};

// Either coin switch ("GCI_COIN_1", "GCI_COIN_2") is on.
bool BoardHasCoin(const BoardReport &report);

// What the game takes from one report with its calibration "joy.dat".
struct BoardControls {
    int32_t z = 0;          // throttle, from byte 1
    int32_t a = 0;          // pitch, from byte 4
    int32_t b = 0;          // turn, from byte 3
    uint32_t buttons = 0;   // BoardButton bits
    bool coin = false;      // either coin switch
};
// Z = -((r[1] - JoyZmin) x 320) x GainZ / 100, A = (r[4] - JoyAmid) x -1024 x
// GainA / 100, B = (r[3] - JoyBmid) x 1024 x GainB / 100, in integers
// truncated toward zero (held within 32 bits whatever the gains).
BoardControls BoardDecode(const BoardReport &report, const BoardGameCalibration &calibration);
