// Owns the board's byte formats and the reading of a report.
#include "devices/board_report.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kCommandStart = 255;
constexpr uint8_t kCommandEnd = 13;
constexpr size_t kCommandTextMax = 16;
// Both the length compared against kAcceptedFirmware and the part of a record that holds the
// version text.
constexpr size_t kVersionTextSize = 12;

constexpr uint8_t kResetBytes[] = {kCommandStart, 'X', '0', kCommandEnd};
constexpr uint8_t kPrepareQueryBytes[] = {kCommandStart, '1', '0', '0', kCommandEnd};
constexpr uint8_t kQueryBytes[] = {kCommandStart, '0', '0', '0', kCommandEnd};
constexpr uint8_t kVersionBytes[] = {kCommandStart, '3', kCommandEnd, 0, 0};
constexpr uint8_t kStartReportsBytes[] = {kCommandStart, '1', '0', 'F', kCommandEnd};

const char *const kAcceptedFirmware[] = {"Version 0.91", "Version 0.92", "Version 0.93"};

// Field indices of the names the game reads, looked up once.
struct GameFields {
    int coin1, coin2, gun, missile, start;
};
const GameFields &game_fields()
{
    // Looked up on the first call only; a static local's initialisation runs once even across
    // threads. A name that is not found gives a negative index, which BoardSetField and
    // BoardFieldOn ignore.
    static const GameFields f = {board_field_index("GCI_COIN_1"), board_field_index("GCI_COIN_2"),
                                 board_field_index("GCI_B_1"), board_field_index("GCI_A_1"),
                                 board_field_index("GCI_START_1")};
    return f;
}

// The products of a byte, a calibration value and a gain read from a file
// need more than 64 bits at the extremes.
using Wide = __int128;
// Saturates instead of wrapping: a product beyond 32 bits becomes INT32_MAX or INT32_MIN.
int32_t clamp32(Wide v) { return (int32_t)std::clamp<Wide>(v, INT32_MIN, INT32_MAX); }

} // namespace

std::span<const uint8_t> BoardCommandBytes(BoardCommand command)
{
    switch (command) {
    case kBoardReset: return kResetBytes;
    case kBoardPrepareQuery: return kPrepareQueryBytes;
    case kBoardQuery: return kQueryBytes;
    case kBoardVersion: return kVersionBytes;
    case kBoardStartReports: return kStartReportsBytes;
    }
    // A value outside the enum gets an empty span.
    return {};
}

std::array<uint8_t, 5> BoardQueryBytes(int value)
{
    static const char kHex[] = "0123456789ABCDEF";
    // Only the low 8 bits are sent: 300 becomes 0x2C, sent as '2', 'C'.
    value &= 0xFF;
    return {kCommandStart, '0', (uint8_t)kHex[value >> 4], (uint8_t)kHex[value & 15], kCommandEnd};
}

void BoardCommandReader::feed(std::span<const uint8_t> bytes, void (*on_command)(std::string_view, void *),
                              void *context)
{
    for (uint8_t b : bytes) {
        // A 255 always restarts, even inside a command, so unfinished text is dropped.
        if (b == kCommandStart) {
            inside_ = true;
            text_.clear();
        } else if (!inside_) {
            continue;
        } else if (b == kCommandEnd) {
            inside_ = false;
            on_command(text_, context);
        } else if (text_.size() < kCommandTextMax) {
            text_ += (char)b;
        }
    }
}

void BoardReportRing::push(const BoardReport &report)
{
    // When the ring is full, the oldest slot is overwritten. Its coin is counted first so
    // take_dropped_coins can return it.
    if (count_ == kCapacity) {
        if (BoardHasCoin(slots_[head_])) dropped_coins_++;
        head_ = (head_ + 1) % kCapacity;
        count_--;
        dropped_++;
    }
    // The slot after the last one wraps around: with head_ 198 and count_ 5 it is (198 + 5) % 200
    // = 3.
    slots_[(head_ + count_) % kCapacity] = report;
    count_++;
}

int BoardReportRing::take_dropped_coins()
{
    int n = dropped_coins_;
    dropped_coins_ = 0;
    return n;
}

bool BoardReportRing::pop(BoardReport *report)
{
    if (count_ == 0) return false;
    *report = slots_[head_];
    head_ = (head_ + 1) % kCapacity;
    count_--;
    return true;
}

std::string BoardFirmwareText(const BoardReport &record)
{
    std::string text;
    // Stops at the first zero byte, so a short version text from BoardVersionRecord reads without
    // its padding.
    for (size_t i = 0; i < kVersionTextSize && record[i]; i++)
        text += record[i] >= 32 && record[i] < 127 ? (char)record[i] : '?';
    return text;
}

bool BoardFirmwareAccepted(const BoardReport &record)
{
    for (const char *accepted : kAcceptedFirmware)
        if (memcmp(record.data(), accepted, kVersionTextSize) == 0) return true;
    return false;
}

BoardReport BoardVersionRecord(std::string_view text)
{
    BoardReport record{};
    // Longer text is cut at 12 bytes; shorter text leaves zero bytes after it.
    memcpy(record.data(), text.data(), std::min(text.size(), kVersionTextSize));
    // The record ends in CR LF and is padded to the 14-byte length of a report.
    record[12] = '\r';
    record[13] = '\n';
    return record;
}

void BoardSetField(BoardReport *report, int field, uint8_t value)
{
    const auto &fields = board_fields();
    if (field < 0 || field >= (int)fields.size()) return;
    const BoardField &f = fields[(size_t)field];
    uint8_t &byte = (*report)[(size_t)f.byte];
    // Only the masked bits change: byte 0xA0 with mask 0x0F and value 255 becomes 0xAF.
    byte = (uint8_t)((byte & ~f.mask) | (value & f.mask));
}

bool BoardFieldOn(const BoardReport &report, int field)
{
    const auto &fields = board_fields();
    if (field < 0 || field >= (int)fields.size()) return false;
    const BoardField &f = fields[(size_t)field];
    return (report[(size_t)f.byte] & f.mask) != 0;
}

void BoardApplyKeys(BoardReport *report, const std::vector<BoardKeyMapping> &map, const uint8_t keyState[256])
{
    // The & 255 keeps the index inside keyState. Mappings to one field are applied in order, so
    // the last mapping wins.
    for (const BoardKeyMapping &m : map) BoardSetField(report, m.field, keyState[m.scan_code & 255]);
}

uint8_t BoardAxisValue(unsigned count, unsigned minimum, unsigned maximum)
{
    // Counts at or below the minimum read 0. For example, with minimum 100, maximum 300 and count
    // 200: 100 / 200 x 255 = 127.5, which reads 127. A count at or past the maximum reads 255.
    if (maximum <= minimum || count <= minimum) return 0;
    double v = (double)(count - minimum) / (double)(maximum - minimum) * 255.0;
    return v >= 255.0 ? 255 : (uint8_t)v;
}

void BoardApplyJoystick(BoardReport *report, const BoardJoyMap &map, const BoardJoyCalibration &calibration,
                        const BoardJoyReading &reading)
{
    BoardSetField(report, map.field[BOARD_JOY_X_AXIS],
                  BoardAxisValue(reading.x, calibration.x_min, calibration.x_max));
    BoardSetField(report, map.field[BOARD_JOY_Y_AXIS],
                  BoardAxisValue(reading.y, calibration.y_min, calibration.y_max));
    for (int b = 0; b < 4; b++)
        BoardSetField(report, map.field[BOARD_JOY_BUTTON_A_1 + b], reading.buttons[b] ? 255 : 0);
}

bool BoardJoyCalibrator::take(const BoardJoyReading &r)
{
    bool pressed = r.buttons[0] || r.buttons[1] || r.buttons[2] || r.buttons[3];
    // While a button is held, nothing is recorded. Before the first release this returns false
    // (waiting for the player to let go); after it, a press ends the calibration.
    if (pressed) return released_;
    released_ = true;
    // range_ starts with minimums at ~0u and maximums at 0, so the first released reading sets all
    // four bounds.
    range_.x_min = std::min(range_.x_min, r.x), range_.y_min = std::min(range_.y_min, r.y);
    range_.x_max = std::max(range_.x_max, r.x), range_.y_max = std::max(range_.y_max, r.y);
    return false;
}

bool BoardHasCoin(const BoardReport &r)
{
    const GameFields &f = game_fields();
    return BoardFieldOn(r, f.coin1) || BoardFieldOn(r, f.coin2);
}

BoardControls BoardDecode(const BoardReport &r, const BoardGameCalibration &cal)
{
    const GameFields &f = game_fields();
    BoardControls c;
    // For example, with r[1] = 100, joy_z_min = 19 and gain 100: -(81 x 320) x 100 / 100 = -25920.
    // At r[1] = joy_z_min the throttle is 0.
    c.z = clamp32(-(((Wide)r[1] - cal.joy_z_min) * 320) * cal.gain_z / 100);
    // The sign is reversed: a byte above joy_a_mid gives a negative a.
    c.a = clamp32(((Wide)r[4] - cal.joy_a_mid) * -1024 * cal.gain_a / 100);
    c.b = clamp32(((Wide)r[3] - cal.joy_b_mid) * 1024 * cal.gain_b / 100);
    c.coin = BoardHasCoin(r);
    if (BoardFieldOn(r, f.gun)) c.buttons |= kBoardButtonGun;
    if (BoardFieldOn(r, f.missile)) c.buttons |= kBoardButtonMissile;
    if (BoardFieldOn(r, f.start)) c.buttons |= kBoardButtonStart;
    return c;
}
