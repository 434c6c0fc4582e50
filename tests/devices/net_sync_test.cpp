// The screens' handshake over real sockets on loopback, against test peers
// that play the other screens: what the centre's wait counts, what a side
// screen takes as its pose, the time-outs with their messages and the
// return to step, and a start that fails.
#include "devices/net_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

#include "devices/net_datagram.h"
#include "platform/udp.h"
#include "tests/support/capture.h"

namespace {

constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFF;

uint16_t test_port() { return (uint16_t)(20000 + getpid() % 10000); }

// Another screen: it listens on the shared port and broadcasts to it.
struct Peer {
    GVP_UdpSocket out, in;
    explicit Peer(uint16_t port)
    {
        EXPECT_EQ(out.open(), 0);
        EXPECT_EQ(out.set_broadcast(true), 0);
        EXPECT_EQ(out.connect({kLoopbackBroadcast, port}), 0);
        EXPECT_EQ(in.open(), 0);
        EXPECT_EQ(in.bind(port, true), 0);
    }
    void send(std::vector<uint8_t> d) { ASSERT_EQ(out.send(d), (int)d.size()) << out.error(); }
    // The next datagram from someone else, or an empty one.
    std::vector<uint8_t> receive(int timeout_ms = 2000)
    {
        std::vector<uint8_t> d(600);
        size_t size = 0;
        GVP_UdpAddress from;
        while (in.receive(d, timeout_ms, &size, &from) == 1) {
            if (from == out.local_address()) continue;
            d.resize(size);
            return d;
        }
        return {};
    }
};

std::vector<uint8_t> ack()
{
    std::vector<uint8_t> d(kNetDatagramSize);
    NetBuildAck(d.data());
    return d;
}

std::vector<uint8_t> pose(float x, float heading = 0.5f)
{
    std::vector<uint8_t> d(kNetDatagramSize);
    NetBuildPose({{x, 2.0f, 3.0f}, {0.1f, heading, -0.2f}}, d.data());
    return d;
}

std::vector<uint8_t> changed(std::vector<uint8_t> d, size_t at, uint8_t value)
{
    d[at] = value;
    return d;
}

std::vector<uint8_t> resized(std::vector<uint8_t> d, size_t size)
{
    d.resize(size, 0);
    return d;
}

class NetSync : public testing::Test {
protected:
    void SetUp() override
    {
        std::string destination = "127.255.255.255:" + std::to_string(port);
        setenv("VOLO_NET_DESTINATION", destination.c_str(), 1);
        set_timeout(3000);
    }
    void TearDown() override
    {
        capture_output([] { NetStop(); });
        unsetenv("VOLO_NET_DESTINATION");
        unsetenv("VOLO_NET_TIMEOUT");
    }
    void set_timeout(int ms) { setenv("VOLO_NET_TIMEOUT", std::to_string(ms).c_str(), 1); }
    std::string start()
    {
        int r = -1;
        std::string out = capture_output([&] { r = NetStart(); }).out;
        EXPECT_EQ(r, 0) << out;
        return out;
    }
    // The centre's frame: its pose goes out, then its wait.
    int centre_frame(const std::function<void()> &answers, std::string *out = nullptr)
    {
        const float p[3] = {1, 2, 3}, a[3] = {0, 0, 0};
        int r = -2;
        std::string said = capture_output([&] {
            NetSendPose(p, a);
            answers();
            r = NetWaitAcks(2);
        }).out;
        if (out) *out = said;
        return r;
    }
    uint16_t port = test_port();
};

} // namespace

// Each case starts the centre afresh: some datagrams arrive before its
// frame, some after, and the wait for two either completes or times out.
TEST_F(NetSync, CentreCountsTwoDatagramsWithTheMagicAfterItsFrame)
{
    set_timeout(150);
    struct Case {
        std::vector<std::vector<uint8_t>> before, after;  // sent by peer 0 and 1 in turn
        int result;
        const char *what;
    } cases[] = {
        {{}, {ack(), ack()}, 0, "both side screens"},
        {{}, {pose(5), ack()}, 0, "any type counts"},
        {{}, {changed(ack(), 12, 7), changed(ack(), 12, 0xFF)}, 0, "unknown types count"},
        {{ack(), ack()}, {ack()}, -1, "answers from before the frame do not count"},
        {{}, {changed(ack(), 0, 'W'), changed(ack(), 5, '!'), ack()}, -1, "wrong magic is not counted"},
        {{}, {resized(ack(), 511), resized(ack(), 513), ack()}, -1, "wrong size is not counted"},
        {{}, {ack()}, -1, "one is not enough"},
    };
    Peer peers[2] = {Peer(port), Peer(port)};
    for (const Case &c : cases) {
        start();
        for (size_t i = 0; i < c.before.size(); i++) peers[i % 2].send(c.before[i]);
        usleep(20000);
        int r = centre_frame([&] {
            for (size_t i = 0; i < c.after.size(); i++) peers[i % 2].send(c.after[i]);
        });
        EXPECT_EQ(r, c.result) << c.what;
        capture_output([] { NetStop(); });
    }
}

TEST_F(NetSync, CentreIgnoresItsOwnBroadcast)
{
    set_timeout(150);
    start();
    Peer peer(port);
    EXPECT_EQ(centre_frame([&] { peer.send(ack()); }), -1) << "its own pose counted as an answer";
    std::vector<uint8_t> got = peer.receive();
    NetDatagram d;
    ASSERT_EQ(NetRead(got, &d), kNetAccepted) << "the pose went out, " << got.size() << " bytes";
    EXPECT_EQ(d.type, kNetTypePose);
    EXPECT_EQ(d.pose.position[2], 3.0f);
}

// No side screen answers: one wait of the time-out, said once; the frames
// after it do not wait. Both answer again (late at first): said once more,
// and the wait is back.
TEST_F(NetSync, CentreGoesOnAloneAndBackInStep)
{
    set_timeout(150);
    start();
    std::string said;
    EXPECT_EQ(centre_frame([] {}, &said), -1);
    EXPECT_EQ(said, "NET: 0 of 2 acknowledgements came within 150 ms; the centre goes on alone\n");
    Peer left(port), right(port);
    for (int frame = 0; frame < 5; frame++) {
        EXPECT_EQ(centre_frame([&] { left.send(ack()); }, &said), -1);
        EXPECT_EQ(said, "") << "one side screen only: still alone, nothing more said";
    }
    EXPECT_EQ(NetStatistics().waitsTimedOut, 1) << "alone, the centre does not wait";
    EXPECT_EQ(NetStatistics().framesAlone, 6);

    // Both answer after the centre has looked: the next frame sees them.
    EXPECT_EQ(centre_frame([] {}, &said), -1);
    left.send(ack());
    right.send(ack());
    usleep(20000);
    EXPECT_EQ(centre_frame([] {}, &said), -1);
    EXPECT_EQ(said, "NET: the side screens answer again; the screens are in step\n");
    for (int frame = 0; frame < 3; frame++) {
        EXPECT_EQ(centre_frame([&] {
            left.send(ack());
            right.send(ack());
        }, &said), 0);
        EXPECT_EQ(said, "");
    }
    EXPECT_EQ(NetStatistics().framesInStep, 3);
    EXPECT_EQ(NetStatistics().waitsTimedOut, 1);
}

TEST_F(NetSync, SideTakesTheNewestPoseAndAcknowledges)
{
    start();
    Peer centre(port), other_side(port);
    centre.send(changed(pose(9), 1, 'X'));       // wrong magic
    centre.send(resized(pose(9), 100));          // short
    other_side.send(ack());                      // not a pose
    std::vector<uint8_t> nan_pose = pose(9);
    float nan = std::nanf("");
    memcpy(&nan_pose[28], &nan, 4);
    centre.send(nan_pose);                       // not a number
    centre.send(pose(10));
    centre.send(pose(11, 1.25f));                // the newest
    usleep(20000);
    float position[3] = {}, angles[3] = {};
    ASSERT_EQ(NetReceivePose(position, angles), 0);
    EXPECT_EQ(position[0], 11.0f);
    EXPECT_EQ(position[1], 2.0f);
    EXPECT_EQ(angles[1], 1.25f);
    EXPECT_EQ(angles[2], -0.2f);
    EXPECT_EQ(NetStatistics().ignored, 3);
    ASSERT_EQ(NetSendAck(), 0);
    std::vector<uint8_t> got = centre.receive();
    NetDatagram d;
    ASSERT_EQ(NetRead(got, &d), kNetAccepted) << got.size() << " bytes";
    EXPECT_EQ(d.type, kNetTypeAck);
}

// Without a centre the side screen keeps its last pose, says so once, and
// follows the centre again when poses come back; a second centre is not
// followed while the first is there.
TEST_F(NetSync, SideKeepsItsLastPoseWithoutACentre)
{
    set_timeout(100);
    start();
    float position[3] = {7, 8, 9}, angles[3] = {0.1f, 0.2f, 0.3f};
    std::string said = capture_output([&] { EXPECT_EQ(NetReceivePose(position, angles), -1); }).out;
    EXPECT_EQ(said, "NET: no pose from the centre within 100 ms; this screen keeps its last view\n");
    EXPECT_EQ(position[0], 7.0f) << "before any pose: where it was";

    Peer centre(port), intruder(port);
    centre.send(pose(20));
    said = capture_output([&] { EXPECT_EQ(NetReceivePose(position, angles), 0); }).out;
    EXPECT_EQ(said, "NET: poses from the centre again; this screen follows it\n");
    EXPECT_EQ(position[0], 20.0f);

    intruder.send(pose(666));
    centre.send(pose(21));
    said = capture_output([&] { EXPECT_EQ(NetReceivePose(position, angles), 0); }).out;
    EXPECT_EQ(position[0], 21.0f) << "the second centre is not followed";
    EXPECT_EQ(said, "");

    position[0] = -1.0f;  // moved by the screen's own flight
    said = capture_output([&] {
        EXPECT_EQ(NetReceivePose(position, angles), -1);
        EXPECT_EQ(NetReceivePose(position, angles), -1);
    }).out;
    EXPECT_EQ(position[0], 21.0f) << "the last pose is kept";
    EXPECT_EQ(said, "NET: no pose from the centre within 100 ms; this screen keeps its last view\n");
    EXPECT_EQ(NetStatistics().waitsTimedOut, 2);

    // The first centre gone, another one is followed.
    intruder.send(pose(30));
    capture_output([&] { EXPECT_EQ(NetReceivePose(position, angles), 0); });
    EXPECT_EQ(position[0], 30.0f);
}

// Junk arriving without pause does not hold a wait: each ends once its
// time-out or its share of reads is spent.
TEST_F(NetSync, FloodOfJunkDoesNotHoldTheWaits)
{
    set_timeout(100);
    start();
    std::atomic<bool> flooding = true;
    std::thread flood([&] {
        Peer junk(port);
        std::vector<uint8_t> d = changed(pose(1), 0, 'X');
        while (flooding) junk.out.send(d);
    });
    usleep(50000);
    float position[3] = {}, angles[3] = {};
    capture_output([&] {
        EXPECT_EQ(NetReceivePose(position, angles), -1);
        EXPECT_EQ(centre_frame([] {}), -1);
        EXPECT_EQ(centre_frame([] {}), -1);
    }).out;
    flooding = false;
    flood.join();
    EXPECT_GT(NetStatistics().ignored, 100);
}

TEST_F(NetSync, FailedStartRunsAlone)
{
    GVP_UdpSocket holder;  // the port held by a program that does not share it
    ASSERT_EQ(holder.open(), 0);
    ASSERT_EQ(holder.bind(port, false), 0);
    int r = 0;
    std::string said = capture_output([&] { r = NetStart(); }).out;
    EXPECT_EQ(r, -1);
    EXPECT_EQ(said.substr(0, said.find('\n') + 1), "ERROR:  can't bind local address\n");
    EXPECT_NE(said.find("; this screen runs alone\n"), std::string::npos) << said;
    EXPECT_FALSE(NetIsOpen());
    const float p[3] = {1, 2, 3};
    float q[3] = {1, 2, 3};
    EXPECT_EQ(NetSendPose(p, p), -1);
    EXPECT_EQ(NetWaitAcks(2), -1);
    EXPECT_EQ(NetReceivePose(q, q), -1);
    EXPECT_EQ(NetSendAck(), -1);
    EXPECT_EQ(capture_output([] { NetStop(); }).out, "");
}

TEST_F(NetSync, BadSettingsAreNamedAndDefaultsUsed)
{
    setenv("VOLO_NET_TIMEOUT", "fast", 1);
    std::string said = start();
    EXPECT_NE(said.find("NET: VOLO_NET_TIMEOUT=fast is not a number of milliseconds from 1 to 60000; 200 is used\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("waits at most 200 ms"), std::string::npos) << said;
    capture_output([] { NetStop(); });
    // The default destination may have no route on a machine without a
    // network: only the warning is looked at.
    setenv("VOLO_NET_DESTINATION", "127.255.255.255:99999", 1);
    said = capture_output([] { NetStart(); }).out;
    EXPECT_NE(said.find("NET: VOLO_NET_DESTINATION=127.255.255.255:99999: \"127.255.255.255:99999\": the port is not "
                        "a number from 1 to 65535; 255.255.255.255:2700 is used\n"),
              std::string::npos)
        << said;
}
