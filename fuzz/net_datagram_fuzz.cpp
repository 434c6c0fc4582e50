// The screens' datagram reader on any bytes: only whole datagrams with the
// magic are read, and a pose read back builds the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "devices/net_datagram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    NetDatagram d;
    NetVerdict verdict = NetRead({data, size}, &d);
    if (verdict != kNetAccepted) return 0;
    if (size != kNetDatagramSize || memcmp(data, "VARGO", 6) != 0) abort();
    NetPoseIsFinite(d.pose);
    // A pose or an acknowledgement built from what was read reads back the
    // same: the type and the pose bit for bit.
    if (d.type != kNetTypePose && d.type != kNetTypeAck) return 0;
    uint8_t again[kNetDatagramSize];
    if (d.type == kNetTypePose) NetBuildPose(d.pose, again);
    else NetBuildAck(again);
    if (memcmp(again + 12, data + 12, d.type == kNetTypePose ? 28 : 4) != 0) abort();
    NetDatagram back;
    if (NetRead(again, &back) != kNetAccepted || back.type != d.type) abort();
    return 0;
}
