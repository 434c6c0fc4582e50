// Building and reading the screens' datagram.
#include "devices/net_datagram.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t kMagic[kNetMagicSize] = {'V', 'A', 'R', 'G', 'O', 0};

// Little-endian: 0x01020304 is written as 04 03 02 01.
void put_u32(uint8_t *p, uint32_t v)
{
    for (int k = 0; k < 4; k++) p[k] = (uint8_t)(v >> (8 * k));
}

// The top byte is widened to uint32_t before the shift by 24, so a byte of 0x80 or more does not
// shift into int's sign bit.
uint32_t get_u32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

// The float's bits travel unchanged, NaN and infinity included; NetPoseIsFinite is what rejects
// those on receipt.
void put_float(uint8_t *p, float f)
{
    uint32_t v;
    memcpy(&v, &f, 4);
    put_u32(p, v);
}

float get_float(const uint8_t *p)
{
    uint32_t v = get_u32(p);
    float f;
    memcpy(&f, &v, 4);
    return f;
}

void build(int32_t type, uint8_t out[kNetDatagramSize])
{
    // Zeroing first makes every unused byte, and an acknowledgement's pose, go out as zeros.
    memset(out, 0, kNetDatagramSize);
    memcpy(out + kNetMagicOffset, kMagic, kNetMagicSize);
    put_u32(out + kNetTypeOffset, (uint32_t)type);
}

} // namespace

void NetBuildPose(const NetPose &pose, uint8_t out[kNetDatagramSize])
{
    build(kNetTypePose, out);
    for (int k = 0; k < 3; k++) {
        put_float(out + kNetPoseOffset + 4 * k, pose.position[k]);
        put_float(out + kNetPoseOffset + 12 + 4 * k, pose.angles[k]);
    }
}

void NetBuildAck(uint8_t out[kNetDatagramSize]) { build(kNetTypeAck, out); }

NetVerdict NetRead(std::span<const uint8_t> bytes, NetDatagram *out)
{
    // The size is checked first, so the magic and the fixed offsets below are read within the 512
    // bytes.
    if (bytes.size() != kNetDatagramSize) return kNetWrongSize;
    if (memcmp(bytes.data() + kNetMagicOffset, kMagic, kNetMagicSize) != 0) return kNetWrongMagic;
    const uint8_t *p = bytes.data();
    // The type is not checked against the known ones, and the pose is decoded whatever the type.
    out->type = (int32_t)get_u32(p + kNetTypeOffset);
    for (int k = 0; k < 3; k++) {
        out->pose.position[k] = get_float(p + kNetPoseOffset + 4 * k);
        out->pose.angles[k] = get_float(p + kNetPoseOffset + 12 + 4 * k);
    }
    return kNetAccepted;
}

bool NetPoseIsFinite(const NetPose &pose)
{
    for (int k = 0; k < 3; k++)
        if (!std::isfinite(pose.position[k]) || !std::isfinite(pose.angles[k])) return false;
    return true;
}
