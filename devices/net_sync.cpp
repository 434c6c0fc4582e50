// Owns the screens' sockets, the handshake's waits and their time-outs.
//
// Two sockets: one bound to the shared port receives every datagram sent to
// it (by the other screens and, through the loop-back of a broadcast, by
// this one), the other sends. The sender's own address tells this program's
// datagrams from the others', even when three programs share one machine.
#include "devices/net_sync.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devices/net_datagram.h"
#include "engine/core/message.h"
#include "engine/core/sys.h"
#include "platform/clock.h"
#include "platform/signals.h"
#include "platform/udp.h"

namespace {

constexpr const char *kDefaultDestination = "255.255.255.255:2700";
constexpr int kDefaultPort = 2700;
constexpr int kDefaultTimeoutMs = 200;
constexpr int kMaxTimeoutMs = 60000;
constexpr int kPeerSlots = 4;
// Datagrams one send or wait reads at most: a flood from the network holds
// a frame no longer than this many reads (or the time-out).
constexpr int kReadsPerCall = 1024;

struct Peer {
    GVP_UdpAddress address;
    int64_t heardMs = -1;
};

struct Net {
    bool open = false;
    GVP_UdpSocket sender, receiver;
    GVP_UdpAddress destination, self;
    int timeoutMs = kDefaultTimeoutMs;
    bool sendFailed = false;       // the first failure was reported
    int readsLeft = 0;             // of this call's kReadsPerCall
    // Centre.
    bool alone = false;            // the side screens are away: no waiting
    Peer peers[kPeerSlots];        // who answered lately
    // Side screen.
    bool centreLost = false;
    bool following = false;        // `centre` is the one whose poses are taken
    GVP_UdpAddress centre;
    bool haveLast = false;
    NetPose last = {};
    NetStats stats;
    uint8_t out[kNetDatagramSize];
    uint8_t in[kNetDatagramSize + 1];  // one more: a longer datagram shows as one
};
Net g_net;

int64_t now_ms() { return GVP_clock_ticks_ms(); }

int frame_number()
{
    int frame = 0;
    GV_sys_inq_frame_number(&frame);
    return frame;
}

void read_settings()
{
    g_net.timeoutMs = kDefaultTimeoutMs;
    const char *timeout = getenv("VOLO_NET_TIMEOUT");
    if (timeout && *timeout) {
        char *end = nullptr;
        long ms = strtol(timeout, &end, 10);
        if (*end || ms < 1 || ms > kMaxTimeoutMs)
            printf("NET: VOLO_NET_TIMEOUT=%s is not a number of milliseconds from 1 to %d; %d is used\n", timeout,
                   kMaxTimeoutMs, kDefaultTimeoutMs);
        else
            g_net.timeoutMs = (int)ms;
    }
    std::string error;
    const char *destination = getenv("VOLO_NET_DESTINATION");
    if (destination && *destination &&
        GVP_udp_parse_address(destination, kDefaultPort, &g_net.destination, &error) == 0)
        return;
    if (destination && *destination)
        printf("NET: VOLO_NET_DESTINATION=%s: %s; %s is used\n", destination, error.c_str(), kDefaultDestination);
    GVP_udp_parse_address(kDefaultDestination, kDefaultPort, &g_net.destination, &error);
}

// The sockets, with the messages of a failed start.
int open_sockets()
{
    Net &n = g_net;
    if (n.receiver.open() != 0 || n.sender.open() != 0) {
        printf("ERROR: Can't open datagram socket\n");
        return -1;
    }
    if (n.sender.set_broadcast(true) != 0) {
        printf("ERROR: Failed to set BROADCAST socket option.\n");
        return -1;
    }
    if (n.receiver.bind(n.destination.port, true) != 0) {
        printf("ERROR:  can't bind local address\n");
        return -1;
    }
    if (n.sender.connect(n.destination) != 0) {
        printf("ERROR: Can't reach %s\n", GVP_udp_address_text(n.destination).c_str());
        return -1;
    }
    n.self = n.sender.local_address();
    return 0;
}

const std::string &socket_error()
{
    return !g_net.sender.error().empty() ? g_net.sender.error() : g_net.receiver.error();
}

// One datagram of the exchange that arrives before `deadline` (a time of
// now_ms()): the right size, the magic, not this program's own. This
// program's own come back from every broadcast and are passed over; others
// are counted. A signal does not end the wait, except a request to stop
// when `stop_ends_wait`. Returns 1, 0 when none came in time, -1 on an
// error.
int receive_one(int64_t deadline, NetDatagram *d, GVP_UdpAddress *from, bool stop_ends_wait = false)
{
    Net &n = g_net;
    for (; n.readsLeft > 0; n.readsLeft--) {
        int64_t left = deadline - now_ms();
        size_t size = 0;
        int r = n.receiver.receive(n.in, left > 0 ? (int)left : 0, &size, from);
        if (r < 0) return r;
        if (r == 0) {
            bool stop = stop_ends_wait && GVP_signals_stop_requested();
            if (left > 0 && now_ms() < deadline && !stop) continue;  // cut short by a signal
            return 0;
        }
        if (*from == n.self) continue;
        std::span<const uint8_t> bytes(n.in, size < sizeof n.in ? size : sizeof n.in);
        if (NetRead(bytes, d) != kNetAccepted) {
            n.stats.ignored++;
            continue;
        }
        n.readsLeft--;
        return 1;
    }
    return 0;
}

void note_peer(const GVP_UdpAddress &from, int64_t when)
{
    Peer *slot = &g_net.peers[0];
    for (Peer &p : g_net.peers) {
        if (p.heardMs >= 0 && p.address == from) {
            slot = &p;
            break;
        }
        if (p.heardMs < slot->heardMs) slot = &p;
    }
    slot->address = from;
    slot->heardMs = when;
}

// Programs heard within the last time-out.
int recent_peers(int64_t now)
{
    int count = 0;
    for (const Peer &p : g_net.peers)
        if (p.heardMs >= 0 && now - p.heardMs <= g_net.timeoutMs) count++;
    return count;
}

// What came before this frame's pose answers an earlier one: it only
// tells who is still there.
void drop_stale()
{
    NetDatagram d;
    GVP_UdpAddress from;
    int64_t now = now_ms();
    while (receive_one(now, &d, &from) == 1) note_peer(from, now);
}

int send_datagram()
{
    if (g_net.sender.send(g_net.out) == (int)kNetDatagramSize) return 0;
    g_net.stats.sendFailures++;
    if (!g_net.sendFailed)
        printf("NET: cannot send to %s: %s (further failures are only counted)\n",
               GVP_udp_address_text(g_net.destination).c_str(), g_net.sender.error().c_str());
    g_net.sendFailed = true;
    return -1;
}

void report_pose(const char *what, const NetPose &p)
{
    G_msg(stdout, G_MSG_SEV_DETAIL, G_MSG_FLAG_NONE, "net %d %s position %.9g %.9g %.9g angles %.9g %.9g %.9g\n",
          frame_number(), what, p.position[0], p.position[1], p.position[2], p.angles[0], p.angles[1],
          p.angles[2]);
}

NetPose pose_of(const float position[3], const float angles[3])
{
    NetPose p;
    memcpy(p.position, position, sizeof p.position);
    memcpy(p.angles, angles, sizeof p.angles);
    return p;
}

void copy_pose(const NetPose &from, float position[3], float angles[3])
{
    memcpy(position, from.position, sizeof from.position);
    memcpy(angles, from.angles, sizeof from.angles);
}

} // namespace

int NetStart()
{
    NetStop();
    g_net.stats = {};
    g_net.alone = g_net.centreLost = g_net.following = g_net.haveLast = g_net.sendFailed = false;
    for (Peer &p : g_net.peers) p = {};
    read_settings();
    if (open_sockets() != 0) {
        printf("NET: %s; this screen runs alone\n", socket_error().c_str());
        g_net.sender.close();
        g_net.receiver.close();
        return -1;
    }
    g_net.open = true;
    printf("NET: screens in step through %s, this screen sends from %s, waits at most %d ms\n",
           GVP_udp_address_text(g_net.destination).c_str(), GVP_udp_address_text(g_net.self).c_str(),
           g_net.timeoutMs);
    return 0;
}

void NetStop()
{
    if (!g_net.open) return;
    const NetStats &s = g_net.stats;
    printf("NET: %d poses sent, %d acknowledgements sent, %d poses taken; %d frames in step, %d alone, "
           "%d waits timed out; %d datagrams ignored, %d sends failed\n",
           s.posesSent, s.acksSent, s.posesTaken, s.framesInStep, s.framesAlone, s.waitsTimedOut, s.ignored,
           s.sendFailures);
    g_net.sender.close();
    g_net.receiver.close();
    g_net.open = false;
}

bool NetIsOpen() { return g_net.open; }

const NetStats &NetStatistics() { return g_net.stats; }

int NetSendPose(const float position[3], const float angles[3])
{
    if (!g_net.open) return -1;
    g_net.readsLeft = kReadsPerCall;
    drop_stale();
    NetPose pose = pose_of(position, angles);
    NetBuildPose(pose, g_net.out);
    report_pose("sent", pose);
    if (send_datagram() != 0) return -1;
    g_net.stats.posesSent++;
    return 0;
}

int NetWaitAcks(int count)
{
    Net &n = g_net;
    if (!n.open) return -1;
    n.readsLeft = kReadsPerCall;
    int64_t deadline = now_ms() + (n.alone ? 0 : n.timeoutMs);
    int counted = 0;
    NetDatagram d;
    GVP_UdpAddress from;
    while (counted < count && receive_one(deadline, &d, &from) == 1) {
        counted++;
        note_peer(from, now_ms());
    }
    bool answered = counted >= count;
    answered ? n.stats.framesInStep++ : n.stats.framesAlone++;
    if (!answered && !n.alone) {
        n.stats.waitsTimedOut++;
        n.alone = true;
        printf("NET: %d of %d acknowledgements came within %d ms; the centre goes on alone\n", counted, count,
               n.timeoutMs);
    } else if (n.alone && (answered || recent_peers(now_ms()) >= count)) {
        // Every side screen answered this frame, if not all in time: the
        // next frames wait for them again.
        n.alone = false;
        printf("NET: the side screens answer again; the screens are in step\n");
    }
    return answered ? 0 : -1;
}

int NetReceivePose(float position[3], float angles[3])
{
    Net &n = g_net;
    if (!n.open) return -1;
    if (!n.haveLast) {
        n.last = pose_of(position, angles);
        n.haveLast = true;
    }
    n.readsLeft = kReadsPerCall;
    int64_t deadline = now_ms() + n.timeoutMs;
    bool took = false;
    NetDatagram d;
    GVP_UdpAddress from;
    // The first pose may be waited for (not when the program is to stop:
    // the centre may be gone); any queued behind it are newer.
    while (receive_one(took ? now_ms() : deadline, &d, &from, true) == 1) {
        if (d.type == kNetTypeAck) continue;
        bool other_centre = n.following && !(from == n.centre) && !n.centreLost;
        if (other_centre || !NetPoseIsFinite(d.pose)) {
            n.stats.ignored++;
            continue;
        }
        n.last = d.pose;
        n.centre = from;
        n.following = took = true;
    }
    copy_pose(n.last, position, angles);
    if (!took && GVP_signals_stop_requested()) return -1;
    if (!took) {
        if (!n.centreLost) {
            n.stats.waitsTimedOut++;
            n.centreLost = true;
            printf("NET: no pose from the centre within %d ms; this screen keeps its last view\n", n.timeoutMs);
        }
        return -1;
    }
    if (n.centreLost) {
        n.centreLost = false;
        printf("NET: poses from the centre again; this screen follows it\n");
    }
    n.stats.posesTaken++;
    report_pose("took", n.last);
    return 0;
}

int NetSendAck()
{
    if (!g_net.open) return -1;
    NetBuildAck(g_net.out);
    if (send_datagram() != 0) return -1;
    g_net.stats.acksSent++;
    return 0;
}
