// Three screens in step over UDP. The centre broadcasts the craft's pose
// once a frame and, when its frame is drawn, waits for two datagrams from
// the side screens; a side screen waits for a pose, takes it as its own and
// acknowledges it. Every wait has a time-out: a centre whose side screens do
// not answer goes on alone (and keeps broadcasting), a side screen without
// a centre keeps its last pose; each says so once, and again when the
// others come back. Datagrams of the wrong size or magic, a program's own
// datagrams, and poses from a second centre are ignored.
//
// Configured from the environment when the network starts:
//   VOLO_NET_DESTINATION  address[:port] the datagrams go to and the port
//                         listened on (default 255.255.255.255:2700)
//   VOLO_NET_TIMEOUT      milliseconds a wait lasts at most (default 200)
#pragma once
#include <cstdint>

// Opens the sockets. Returns 0, or -1 after printing why; the screen then
// runs alone (every call below does nothing and returns -1).
int NetStart();
// Prints the exchange's totals and closes the sockets.
void NetStop();
bool NetIsOpen();

// Centre: broadcasts a pose datagram. Whatever arrived before it is stale
// and is dropped first, so that the wait that follows counts only answers
// to this frame. Returns 0, or -1.
int NetSendPose(const float position[3], const float angles[3]);
// Centre: counts datagrams with the magic, of any type, from any program
// but this one, until `count` have arrived or the time-out passes (no wait
// at all while the side screens are known to be away). Returns 0 when
// `count` came, else -1.
int NetWaitAcks(int count);

// Side screen: waits for a pose from the centre, taking the newest one when
// several are queued. Returns 0 with the pose in `position` and `angles`;
// on a time-out returns -1 with the last pose taken (before the first, the
// one the screen had at its first call).
int NetReceivePose(float position[3], float angles[3]);
// Side screen: broadcasts an acknowledgement. Returns 0, or -1.
int NetSendAck();

// What the exchange did since the start, for the shutdown line and tests.
struct NetStats {
    int posesSent = 0;
    int acksSent = 0;
    int posesTaken = 0;       // side: poses taken as its own
    int framesInStep = 0;     // centre: waits answered in full
    int framesAlone = 0;      // centre: waits that ended short
    int waitsTimedOut = 0;    // waits that lasted the whole time-out
    int ignored = 0;          // wrong size or magic, a second centre's, not a number
    int sendFailures = 0;
};
const NetStats &NetStatistics();
