// The board's byte stream as the game reads it: reports joined from reads
// of any size, each decoded with a calibration taken from the input (gains
// and rest positions of any value), the version text, the ring, and the
// commands a simulator reads from the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "devices/board_report.h"

namespace {

int32_t take_int(const uint8_t *&data, size_t &size)
{
    int32_t v = 0;
    if (size >= 4) {
        memcpy(&v, data, 4);
        data += 4;
        size -= 4;
    }
    return v;
}

void check(const BoardReport &r, const BoardGameCalibration &cal)
{
    BoardControls c = BoardDecode(r, cal);
    bool coin = (r[9] & 0x30) != 0;
    if (c.coin != coin) abort();
    if (c.buttons & ~(uint32_t)(kBoardButtonGun | kBoardButtonMissile | kBoardButtonStart)) abort();
    if (BoardDecode(r, BoardGameCalibration{}).a != (r[4] - 121) * -1024) abort();
    std::string text = BoardFirmwareText(r);
    if (text.size() > 12) abort();
    for (char ch : text)
        if (ch < 32 || ch > 126) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    BoardGameCalibration cal;
    if (size > 0 && data[0] & 1) {
        data++, size--;
        cal.joy_z_min = take_int(data, size), cal.joy_a_mid = take_int(data, size);
        cal.joy_b_mid = take_int(data, size), cal.gain_z = take_int(data, size);
        cal.gain_a = take_int(data, size), cal.gain_b = take_int(data, size);
    }
    // Reads of the sizes the bytes themselves suggest.
    BoardReportAssembler assembler;
    BoardReportRing ring;
    size_t total = 0;
    for (size_t at = 0; at < size;) {
        size_t n = std::min<size_t>(size - at, 1 + data[at] % 23);
        assembler.feed({data + at, n}, [&](const BoardReport &r) {
            check(r, cal);
            ring.push(r);
            total++;
        });
        at += n;
    }
    if (total != size / kBoardReportSize || assembler.pending() != size % kBoardReportSize) abort();
    if (ring.size() != std::min(total, BoardReportRing::kCapacity) || ring.dropped() != total - ring.size()) abort();
    BoardCommandReader commands;
    commands.feed({data, size}, [](std::string_view text, void *) {
        if (text.size() > 16) abort();
    }, nullptr);
    return 0;
}
