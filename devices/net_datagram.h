// The datagram the three screens exchange: always 512 bytes, little-endian.
//
//   offset  size  content
//        0     6  "VARGO" and a NUL byte
//        6     6  unused (sent as zeros, any value accepted)
//       12     4  type, signed 32-bit: 1 a pose from the centre, 0 an
//                 acknowledgement from a side screen
//       16    24  the pose: position x, y, z and angles pitch, heading, roll
//                 as 32-bit floats (a pose datagram only)
//       40   472  unused (zeros)
//
// Pure functions: building a datagram and reading one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr size_t kNetDatagramSize = 512;
inline constexpr size_t kNetMagicOffset = 0, kNetMagicSize = 6;
inline constexpr size_t kNetTypeOffset = 12;
inline constexpr size_t kNetPoseOffset = 16;
inline constexpr int32_t kNetTypeAck = 0;
inline constexpr int32_t kNetTypePose = 1;

struct NetPose {
    float position[3];
    float angles[3];  // pitch, heading, roll
};

// What a received datagram holds.
struct NetDatagram {
    int32_t type;
    NetPose pose;  // as sent; meaningful when type is not 0
};

// Why a datagram is not taken, or kNetAccepted.
enum NetVerdict { kNetAccepted, kNetWrongSize, kNetWrongMagic };

void NetBuildPose(const NetPose &pose, uint8_t out[kNetDatagramSize]);
void NetBuildAck(uint8_t out[kNetDatagramSize]);
// Reads `bytes` (the whole datagram as received): exactly 512 bytes that
// begin with the magic and its NUL.
NetVerdict NetRead(std::span<const uint8_t> bytes, NetDatagram *out);
// True when every value of the pose is a finite number.
bool NetPoseIsFinite(const NetPose &pose);
