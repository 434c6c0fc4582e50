// The datagram layer on loopback: addresses read from text, a broadcast
// received by every program sharing the port with its sender, datagrams
// longer than the buffer measured whole, and receives that time out.
#include "platform/udp.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFF;  // 127.255.255.255
constexpr uint32_t kLoopback = 0x7F000001;

// A port from 30000 to 49999 taken from the process id, so concurrent runs usually differ; the
// second test uses the next one up.
uint16_t test_port() { return (uint16_t)(30000 + getpid() % 20000); }

} // namespace

TEST(UdpAddress, ParsedFromText)
{
    struct Case {
        const char *text;
        int ok;
        uint32_t host;
        uint16_t port;
        const char *error;
    } cases[] = {
        {"255.255.255.255", 0, 0xFFFFFFFF, 2700, ""},
        {"127.255.255.255:2701", 0, kLoopbackBroadcast, 2701, ""},
        {"192.168.1.20:65535", 0, 0xC0A80114, 65535, ""},
        {"localhost:9", 0, kLoopback, 9, ""},
        {"10.0.0.1:0", -1, 0, 0, "\"10.0.0.1:0\": the port is not a number from 1 to 65535"},
        {"10.0.0.1:70000", -1, 0, 0, "\"10.0.0.1:70000\": the port is not a number from 1 to 65535"},
        {"10.0.0.1:27x", -1, 0, 0, "\"10.0.0.1:27x\": the port is not a number from 1 to 65535"},
        {"10.0.0.1:", -1, 0, 0, "\"10.0.0.1:\": the port is not a number from 1 to 65535"},
        {":2700", -1, 0, 0, "\":2700\": no address"},
    };
    for (const Case &c : cases) {
        GVP_UdpAddress a;
        std::string error;
        ASSERT_EQ(GVP_udp_parse_address(c.text, 2700, &a, &error), c.ok) << c.text << ": " << error;
        if (c.ok == 0) {
            EXPECT_EQ(a.host, c.host) << c.text;
            EXPECT_EQ(a.port, c.port) << c.text;
        } else {
            EXPECT_EQ(error, c.error);
        }
    }
    GVP_UdpAddress a;
    std::string error;
    // A name that cannot be resolved fails with the name in the error.
    EXPECT_EQ(GVP_udp_parse_address("no-such-host.invalid", 2700, &a, &error), -1);
    EXPECT_NE(error.find("no-such-host.invalid"), std::string::npos) << error;
    // Formats as dotted quad, colon, port.
    EXPECT_EQ(GVP_udp_address_text({kLoopbackBroadcast, 2700}), "127.255.255.255:2700");
}

TEST(UdpSocket, BroadcastReachesEverySocketOnThePortWithItsSender)
{
    uint16_t port = test_port();
    GVP_UdpSocket a, b, sender;
    // Both bind the same port with sharing on, without which the second bind would fail.
    for (GVP_UdpSocket *s : {&a, &b}) {
        ASSERT_EQ(s->open(), 0);
        ASSERT_EQ(s->bind(port, true), 0) << s->error();
    }
    ASSERT_EQ(sender.open(), 0);
    // Broadcast must be allowed before connecting to the broadcast address; connecting gives the
    // sender a local address, loopback with a nonzero port.
    ASSERT_EQ(sender.set_broadcast(true), 0);
    ASSERT_EQ(sender.connect({kLoopbackBroadcast, port}), 0) << sender.error();
    GVP_UdpAddress self = sender.local_address();
    EXPECT_EQ(self.host, kLoopback);
    EXPECT_NE(self.port, 0);

    const uint8_t hello[5] = {'h', 'e', 'l', 'l', 'o'};
    ASSERT_EQ(sender.send(hello), 5) << sender.error();
    for (GVP_UdpSocket *s : {&a, &b}) {
        uint8_t buffer[16];
        size_t size = 0;
        GVP_UdpAddress from;
        // A received datagram returns 1; from must equal the sender's local address.
        ASSERT_EQ(s->receive(buffer, 2000, &size, &from), 1) << s->error();
        EXPECT_EQ(size, 5u);
        EXPECT_EQ(memcmp(buffer, hello, 5), 0);
        EXPECT_EQ(from, self);
    }
}

TEST(UdpSocket, LongDatagramMeasuredWholeAndTimeOut)
{
    uint16_t port = test_port() + 1;
    GVP_UdpSocket receiver, sender;
    ASSERT_EQ(receiver.open(), 0);
    ASSERT_EQ(receiver.bind(port, false), 0) << receiver.error();
    ASSERT_EQ(sender.open(), 0);
    uint8_t buffer[8];
    size_t size = 0;
    GVP_UdpAddress from;
    // With nothing queued, waits of 0 and of 20 both return 0.
    EXPECT_EQ(receiver.receive(buffer, 0, &size, &from), 0);
    EXPECT_EQ(receiver.receive(buffer, 20, &size, &from), 0);

    std::vector<uint8_t> big(600, 7), empty;
    ASSERT_EQ(sender.send_to({kLoopback, port}, big), 600);
    ASSERT_EQ(sender.send_to({kLoopback, port}, empty), 0);
    // The 600-byte datagram fills only 8 bytes of the buffer yet reports its whole size; the empty
    // one still counts, returning 1 with size 0, after which the queue is empty.
    ASSERT_EQ(receiver.receive(buffer, 2000, &size, &from), 1);
    EXPECT_EQ(size, 600u) << "the whole size of a datagram cut to the buffer";
    ASSERT_EQ(receiver.receive(buffer, 2000, &size, &from), 1);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(receiver.receive(buffer, 0, &size, &from), 0);

    // A shared bind fails on a port the receiver holds without sharing.
    GVP_UdpSocket taken;
    ASSERT_EQ(taken.open(), 0);
    EXPECT_EQ(taken.bind(port, true), -1) << "a port held without sharing";
    EXPECT_NE(taken.error().find("cannot bind"), std::string::npos);
}
