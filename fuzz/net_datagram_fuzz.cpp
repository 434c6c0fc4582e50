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
    uint8_t again[kNetDatagramSize];
    if (d.type == kNetTypePose) {
        NetBuildPose(d.pose, again);
        if (memcmp(again + 12, data + 12, 28) != 0) abort();  // type and pose, bit for bit
    } else if (d.type == kNetTypeAck) {
        NetBuildAck(again);
        if (memcmp(again + 12, data + 12, 4) != 0) abort();
    }
    NetDatagram back;
    if (NetRead(again, &back) != kNetAccepted) abort();
    return 0;
}
