// The motion platform's message: the angle codes (truncation, the wrap to
// 16 bits), the bytes of a message, the easing back to level after a game,
// and the stream decoder the simulator uses.
#include "devices/motion_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// MotionAngleCode multiplies radians by 49152, truncates toward zero and keeps the low 16 bits.
// For example, 6.2831855 gives 308831, and 308831 − 4·65536 = 46687 = 0xB65F. Likewise −1.0 gives
// −49152, which wraps to 16384 = 0x4000. NaN and infinity give level, 0.
TEST(MotionMessage, AngleCodes)
{
    struct Case {
        float radians;
        uint16_t code;
    } cases[] = {
        {0.5f, 0x6000},                  // 24576
        {-1.0f, 0x4000},                 // -49152 keeps its low 16 bits
        {0.0f, 0x0000},
        {1.0f / 49152.0f, 0x0001},
        {-1.0f / 49152.0f, 0xFFFF},
        {1.9f / 49152.0f, 0x0001},       // toward zero
        {-1.9f / 49152.0f, 0xFFFF},      // toward zero: -1
        {0.6666f, 0x7FFC},               // 32764.7 -> 32764
        {-0.6666f, 0x8004},
        {1.0f, 0xC000},                  // 49152
        {6.2831855f, 0xB65F},            // 308831
        {-6.2831855f, 0x49A1},
        {std::nanf(""), 0x0000},         // not a number: level
        {INFINITY, 0x0000},
    };
    // The radians are streamed into the failure message so that a failing row can be told apart.
    for (const Case &c : cases) EXPECT_EQ(MotionAngleCode(c.radians), c.code) << c.radians;
    EXPECT_FLOAT_EQ(MotionAngleOfCode(0x6000), 0.5f);
    // The code is read back as a signed 16-bit value over 49152, so 0x4000 is +16384/49152 and
    // −1.0 does not survive the round trip.
    EXPECT_FLOAT_EQ(MotionAngleOfCode(0x4000), 16384.0f / 49152.0f) << "what the platform makes of -1.0";
    // Read as signed, 0xFFFF is −1.
    EXPECT_FLOAT_EQ(MotionAngleOfCode(0xFFFF), -1.0f / 49152.0f);
}

TEST(MotionMessage, Bytes)
{
    uint8_t m[kMotionMessageSize];
    // The message is the four bytes "JESL" followed by pitch, heading and roll codes, each low
    // byte first. For example, 0.25 gives 12288 = 0x3000, which becomes the bytes 0x00, 0x30.
    MotionBuild({0.5f, -1.0f, 0.25f}, m);
    const uint8_t expected[kMotionMessageSize] = {'J', 'E', 'S', 'L', 0x00, 0x60, 0x00, 0x40, 0x00, 0x30};
    EXPECT_EQ(std::vector<uint8_t>(m, m + 10), std::vector<uint8_t>(expected, expected + 10));
}

TEST(MotionMessage, AnglesEaseToLevelAfterTheGame)
{
    MotionAngles stored;
    // During the game the stored angles become the craft's angles unchanged.
    stored = MotionNextAngles(stored, {0.5f, -1.0f, 0.2f}, true);
    EXPECT_EQ(stored.pitch, 0.5f);
    EXPECT_EQ(stored.heading, -1.0f);
    EXPECT_EQ(stored.roll, 0.2f);
    MotionAngles craft = {0.3f, 0.3f, 0.3f};  // ignored outside the game
    for (int frame = 1; frame <= 50; frame++) {
        // Outside the game each stored angle is multiplied by 0.98 every frame and the craft's
        // angles are not used. After 50 frames pitch is 0.5·0.98^50 ≈ 0.182.
        MotionAngles next = MotionNextAngles(stored, craft, false);
        EXPECT_FLOAT_EQ(next.pitch, stored.pitch * 0.98f) << frame;
        EXPECT_FLOAT_EQ(next.heading, stored.heading * 0.98f) << frame;
        EXPECT_FLOAT_EQ(next.roll, stored.roll * 0.98f) << frame;
        stored = next;
    }
    EXPECT_NEAR(stored.pitch, 0.5f * std::pow(0.98f, 50.0f), 1e-5f);
    // Before any game the stored angles are level and stay so.
    MotionAngles start = MotionNextAngles({}, craft, false);
    EXPECT_EQ(start.pitch, 0.0f);
    EXPECT_EQ(start.roll, 0.0f);
}

namespace {

// What the decoder reports for `chunks` fed one after the other, then an
// idle line: "m:PPPP,HHHH,RRRR" per message, "stray:N", "cut:N".
std::string decode(const std::vector<std::vector<uint8_t>> &chunks)
{
    // Each event appends its text and a trailing space, which is why every expected string ends in
    // a space.
    std::string out;
    auto on = [](const MotionStreamEvent &e, void *context) {
        // The output string reaches the callback through the context pointer, not by capture.
        std::string &s = *static_cast<std::string *>(context);
        char text[48];
        if (e.kind == MotionStreamEvent::kMessage)
            snprintf(text, sizeof text, "m:%04X,%04X,%04X ", e.codes[0], e.codes[1], e.codes[2]);
        else
            snprintf(text, sizeof text, "%s:%zu ", e.kind == MotionStreamEvent::kStrayBytes ? "stray" : "cut", e.count);
        s += text;
    };
    MotionStreamDecoder d;
    for (const auto &c : chunks) d.feed(c, on, &out);
    // idle is called last so that bytes left in a partial message are reported as "cut".
    d.idle(on, &out);
    return out;
}

std::vector<uint8_t> message(float p, float h, float r)
{
    std::vector<uint8_t> m(kMotionMessageSize);
    MotionBuild({p, h, r}, m.data());
    return m;
}

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto &p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<uint8_t> text(const char *s) { return std::vector<uint8_t>(s, s + strlen(s)); }

} // namespace

TEST(MotionMessage, StreamDecoder)
{
    // In "a magic begun again", the first "JES" is stray, and "JESL" plus six zero bytes then
    // forms a whole message with all codes zero.
    auto a = message(0.5f, -1.0f, 0.0f), b = message(0.0f, 0.0f, -0.25f);
    struct Case {
        std::vector<std::vector<uint8_t>> chunks;
        const char *reported;
        const char *what;
    } cases[] = {
        {{cat({a, b})}, "m:6000,4000,0000 m:0000,0000,D000 ", "two messages"},
        {{{a.begin(), a.begin() + 3}, {a.begin() + 3, a.end()}, b}, "m:6000,4000,0000 m:0000,0000,D000 ",
         "split across reads"},
        {{cat({text("xyz"), a})}, "stray:3 m:6000,4000,0000 ", "bytes before the magic"},
        {{cat({text("JJE"), a})}, "stray:3 m:6000,4000,0000 ", "false starts of the magic"},
        {{cat({text("JESJESL"), {0, 0, 0, 0, 0, 0}})}, "stray:3 m:0000,0000,0000 ", "a magic begun again"},
        {{cat({a, {a.begin(), a.begin() + 6}})}, "m:6000,4000,0000 cut:6 ", "a message cut by silence"},
        {{text("JES")}, "cut:3 ", "only part of the magic"},
        {{text("hello")}, "stray:5 ", "no magic at all"},
        {{}, "", "nothing"},
    };
    for (const Case &c : cases) EXPECT_EQ(decode(c.chunks), c.reported) << c.what;
}
