// The screens' datagram byte for byte: where each field lies, its size and
// byte order, and which datagrams a reader refuses.
#include "devices/net_datagram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The bytes are read little-endian. The top byte is cast before the shift by 24 so that it does
// not shift into the sign bit of an int.
uint32_t u32_at(const uint8_t *d, size_t at) { return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | (uint32_t)d[at + 3] << 24; }

// The float's bit pattern is compared, so a field must match exactly.
uint32_t bits(float f)
{
    uint32_t v;
    memcpy(&v, &f, 4);
    return v;
}

} // namespace

TEST(NetDatagram, PoseLayout)
{
    const NetPose pose = {{30400.5f, -779.25f, 1195.0f}, {0.125f, 1.62f, -0.5f}};
    uint8_t d[kNetDatagramSize];
    // Filling with 0xAA shows which bytes the builder writes. The zero checks below prove that it
    // clears the unused ones.
    memset(d, 0xAA, sizeof d);
    NetBuildPose(pose, d);
    // The six-byte magic is "VARGO" plus a NUL, bytes 6–11 are unused, the type is a 32-bit value
    // at 12, position is at 16–27 and angles are at 28–39.
    EXPECT_EQ(memcmp(d, "VARGO\0", 6), 0);
    struct Field {
        size_t offset;
        uint32_t value;
        const char *what;
    } fields[] = {
        {12, 1, "type: a pose"},
        {16, bits(30400.5f), "x"},
        {20, bits(-779.25f), "y"},
        {24, bits(1195.0f), "z"},
        {28, bits(0.125f), "pitch"},
        {32, bits(1.62f), "heading"},
        {36, bits(-0.5f), "roll"},
    };
    for (const Field &f : fields) EXPECT_EQ(u32_at(d, f.offset), f.value) << f.what;
    // Little-endian on the wire: the type's low byte first.
    EXPECT_EQ(d[12], 1);
    EXPECT_EQ(d[15], 0);
    EXPECT_EQ(d[16], (uint8_t)bits(30400.5f));
    // Offset 511 is the last byte of the 512-byte datagram.
    for (size_t at : {6u, 7u, 8u, 9u, 10u, 11u, 40u, 200u, 511u}) EXPECT_EQ(d[at], 0) << "unused byte " << at;
}

TEST(NetDatagram, AckLayout)
{
    uint8_t d[kNetDatagramSize];
    memset(d, 0xAA, sizeof d);
    // An ack is the magic with type 0 and nothing else.
    NetBuildAck(d);
    EXPECT_EQ(memcmp(d, "VARGO\0", 6), 0);
    EXPECT_EQ(u32_at(d, 12), 0u);
    for (size_t at = 16; at < kNetDatagramSize; at++) ASSERT_EQ(d[at], 0) << at;
}

TEST(NetDatagram, ReadAcceptsOnlyWholeDatagramsWithTheMagic)
{
    uint8_t pose[kNetDatagramSize];
    NetBuildPose({{1, 2, 3}, {0.1f, 0.2f, 0.3f}}, pose);
    // This copies the built pose, resized to size (truncated or zero-padded), and overwrites one
    // byte when at lies inside. An at of 600 leaves the bytes unchanged.
    auto with = [&](size_t size, size_t at, uint8_t value) {
        std::vector<uint8_t> d(pose, pose + kNetDatagramSize);
        d.resize(size, 0);
        if (at < size) d[at] = value;
        return d;
    };
    struct Case {
        std::vector<uint8_t> bytes;
        NetVerdict verdict;
        const char *what;
    } cases[] = {
        {with(512, 600, 0), kNetAccepted, "as built"},
        {with(512, 6, 0x55), kNetAccepted, "unused bytes hold anything"},
        {with(512, 12, 2), kNetAccepted, "any type is read"},
        {with(511, 600, 0), kNetWrongSize, "one byte short"},
        {with(513, 600, 0), kNetWrongSize, "one byte long"},
        {with(16, 600, 0), kNetWrongSize, "only the header"},
        {with(0, 600, 0), kNetWrongSize, "empty"},
        {with(512, 0, 'v'), kNetWrongMagic, "lower-case v"},
        {with(512, 4, 'X'), kNetWrongMagic, "VARGX"},
        {with(512, 5, 'S'), kNetWrongMagic, "no NUL after the magic"},
    };
    for (const Case &c : cases) {
        NetDatagram d = {};
        EXPECT_EQ(NetRead(c.bytes, &d), c.verdict) << c.what;
    }
    NetDatagram d = {};
    // An unknown type such as 0xFF is accepted and stored as it came.
    ASSERT_EQ(NetRead(with(512, 12, 0xFF), &d), kNetAccepted);
    EXPECT_EQ(d.type, 0xFF);
    ASSERT_EQ(NetRead(with(512, 600, 0), &d), kNetAccepted);
    EXPECT_EQ(d.type, kNetTypePose);
    EXPECT_EQ(d.pose.position[2], 3.0f);
    EXPECT_EQ(d.pose.angles[1], 0.2f);
    EXPECT_TRUE(NetPoseIsFinite(d.pose));
    // One NaN angle or one infinite coordinate is enough to make the pose not finite.
    d.pose.angles[2] = std::nanf("");
    EXPECT_FALSE(NetPoseIsFinite(d.pose));
    d.pose.angles[2] = 0.0f;
    d.pose.position[0] = INFINITY;
    EXPECT_FALSE(NetPoseIsFinite(d.pose));
}
