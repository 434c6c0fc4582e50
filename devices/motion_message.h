// The motion platform's message: 10 bytes, sent once a frame.
//
//   offset  size  content
//        0     4  'J', 'E', 'S', 'L'
//        4     2  pitch    \  each the low 16 bits of int(angle x 49152),
//        6     2  heading   > the angle in radians truncated toward zero,
//        8     2  roll     /  little-endian
//
// Pure functions: the angle codes, the message, the angles the platform is
// sent each frame (the craft's in a game, easing back to level outside
// one), and a decoder of the byte stream for simulators.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr size_t kMotionMessageSize = 10;
inline constexpr float kMotionUnitsPerRadian = 49152.0f;
inline constexpr float kMotionEasing = 0.98f;  // per frame outside a game

struct MotionAngles {
    float pitch = 0.0f, heading = 0.0f, roll = 0.0f;
};

// The low 16 bits of int(radians x 49152); a value that is not a number
// gives 0.
uint16_t MotionAngleCode(float radians);
// The angle a code stands for, read as a signed 16-bit number.
float MotionAngleOfCode(uint16_t code);
void MotionBuild(const MotionAngles &angles, uint8_t out[kMotionMessageSize]);
// The angles to send this frame: the craft's while `inGame`, else the
// stored ones eased toward level.
MotionAngles MotionNextAngles(const MotionAngles &stored, const MotionAngles &craft, bool inGame);

// Reads the byte stream of a line as the platform would: a message is the
// magic and six bytes. Bytes before a magic are reported as stray, and a
// message still unfinished when the line falls idle as cut.
struct MotionStreamEvent {
    enum Kind { kMessage, kStrayBytes, kCutMessage } kind;
    uint16_t codes[3];   // kMessage: pitch, heading, roll as sent
    MotionAngles angles; // kMessage: what the codes stand for
    size_t count;        // kStrayBytes, kCutMessage: how many bytes
};

class MotionStreamDecoder {
public:
    // Takes bytes as they arrive; calls `on_event(event, context)` for each
    // message found and each run of stray bytes.
    void feed(std::span<const uint8_t> bytes, void (*on_event)(const MotionStreamEvent &, void *), void *context);
    // The line fell idle: a message begun and not finished is reported cut
    // and dropped.
    void idle(void (*on_event)(const MotionStreamEvent &, void *), void *context);

private:
    uint8_t held_[kMotionMessageSize] = {};
    size_t count_ = 0;  // bytes of held_ in use
    size_t stray_ = 0;  // stray bytes not yet reported
    void flush_stray(void (*on_event)(const MotionStreamEvent &, void *), void *context);
};
