// The motion platform's message and its stream decoder.
#include "devices/motion_message.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t kMagic[4] = {'J', 'E', 'S', 'L'};

void put_u16(uint8_t *p, uint16_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

uint16_t get_u16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }

} // namespace

uint16_t MotionAngleCode(float radians)
{
    // In double the product is exact, and the wrap to 16 bits is done on the
    // whole number, so that an angle of any size keeps its low bits.
    double units = std::trunc((double)radians * (double)kMotionUnitsPerRadian);
    if (!std::isfinite(units)) return 0;
    double low = std::fmod(units, 65536.0);
    if (low < 0) low += 65536.0;
    return (uint16_t)low;
}

float MotionAngleOfCode(uint16_t code) { return (float)(int16_t)code / kMotionUnitsPerRadian; }

void MotionBuild(const MotionAngles &angles, uint8_t out[kMotionMessageSize])
{
    memcpy(out, kMagic, 4);
    put_u16(out + 4, MotionAngleCode(angles.pitch));
    put_u16(out + 6, MotionAngleCode(angles.heading));
    put_u16(out + 8, MotionAngleCode(angles.roll));
}

MotionAngles MotionNextAngles(const MotionAngles &stored, const MotionAngles &craft, bool inGame)
{
    if (inGame) return craft;
    return {stored.pitch * kMotionEasing, stored.heading * kMotionEasing, stored.roll * kMotionEasing};
}

void MotionStreamDecoder::flush_stray(void (*on_event)(const MotionStreamEvent &, void *), void *context)
{
    if (stray_ == 0) return;
    MotionStreamEvent e = {MotionStreamEvent::kStrayBytes, {}, {}, stray_};
    stray_ = 0;
    on_event(e, context);
}

void MotionStreamDecoder::feed(std::span<const uint8_t> bytes, void (*on_event)(const MotionStreamEvent &, void *),
                               void *context)
{
    for (uint8_t b : bytes) {
        held_[count_++] = b;
        // While the magic is being read, a byte that does not continue it
        // ends the attempt: the bytes held were stray, except a new start.
        if (count_ <= 4 && held_[count_ - 1] != kMagic[count_ - 1]) {
            size_t keep = b == kMagic[0] ? 1 : 0;
            stray_ += count_ - keep;
            count_ = keep;
            if (keep) held_[0] = b;
            continue;
        }
        if (count_ < kMotionMessageSize) continue;
        flush_stray(on_event, context);
        MotionStreamEvent e = {MotionStreamEvent::kMessage, {}, {}, kMotionMessageSize};
        for (int k = 0; k < 3; k++) e.codes[k] = get_u16(held_ + 4 + 2 * k);
        e.angles = {MotionAngleOfCode(e.codes[0]), MotionAngleOfCode(e.codes[1]), MotionAngleOfCode(e.codes[2])};
        count_ = 0;
        on_event(e, context);
    }
}

void MotionStreamDecoder::idle(void (*on_event)(const MotionStreamEvent &, void *), void *context)
{
    flush_stray(on_event, context);
    if (count_ == 0) return;
    MotionStreamEvent e = {MotionStreamEvent::kCutMessage, {}, {}, count_};
    count_ = 0;
    on_event(e, context);
}
