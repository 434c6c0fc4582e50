// The motion base over the serial layer, against a pseudo-terminal standing
// in for the platform: the messages of a game and of the easing after it,
// the COM port chosen by the options, a line that cannot take the messages
// (dropped and counted, the frame never held), and lines that fail.
#include "devices/motion_base.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "devices/motion_message.h"
#include "platform/pseudo_terminal.h"
#include "tests/support/capture.h"

namespace {

class MotionBase : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(platform.open(), 0) << platform.error(); }
    void TearDown() override
    {
        capture_output([] { MotionBaseStop(); });
        for (const char *name : {"VOLO_COM1", "VOLO_COM2", "VOLO_COM3"}) unsetenv(name);
    }
    std::string start(int ioBase, int expected = 0)
    {
        int r = -2;
        std::string said = capture_output([&] { r = MotionBaseStart(ioBase); }).out;
        EXPECT_EQ(r, expected) << said;
        return said;
    }
    // The bytes the platform received.
    std::vector<uint8_t> bytes()
    {
        std::vector<uint8_t> got;
        uint8_t buffer[4096];
        for (int n; (n = platform.read(buffer, 50)) > 0;) got.insert(got.end(), buffer, buffer + n);
        return got;
    }
    // What the platform made of them: messages and faults.
    static std::vector<MotionStreamEvent> decoded(const std::vector<uint8_t> &bytes)
    {
        std::vector<MotionStreamEvent> events;
        auto on = [](const MotionStreamEvent &e, void *c) { static_cast<std::vector<MotionStreamEvent> *>(c)->push_back(e); };
        MotionStreamDecoder decoder;
        decoder.feed(bytes, on, &events);
        decoder.idle(on, &events);
        return events;
    }
    std::vector<MotionStreamEvent> received() { return decoded(bytes()); }
    GVP_PseudoTerminal platform;
};

} // namespace

TEST_F(MotionBase, GameThenEasingToLevel)
{
    setenv("VOLO_COM1", platform.path().c_str(), 1);
    EXPECT_EQ(start(0x3F8), "MOTION: COM1 (" + platform.path() + ") at 19200 baud, 8N1\n");
    SendMotionPose(1, 2, 3, 0.5f, -1.0f, 0.25f, 1);
    SendMotionPose(1, 2, 3, 0.4f, 0.0f, 0.0f, 1);
    for (int frame = 0; frame < 3; frame++) SendMotionPose(9, 9, 9, 0.3f, 0.3f, 0.3f, 0);
    std::vector<MotionStreamEvent> got = received();
    ASSERT_EQ(got.size(), 5u);
    for (const MotionStreamEvent &e : got) ASSERT_EQ(e.kind, MotionStreamEvent::kMessage);
    EXPECT_EQ(got[0].codes[0], 0x6000);
    EXPECT_EQ(got[0].codes[1], 0x4000);
    EXPECT_EQ(got[0].codes[2], 0x3000);
    float pitch = 0.4f;
    for (int i = 1; i < 5; i++) {
        EXPECT_EQ(got[i].codes[0], MotionAngleCode(pitch)) << "message " << i;
        EXPECT_EQ(got[i].codes[1], 0) << "message " << i;
        pitch *= 0.98f;
    }
    EXPECT_EQ(MotionStatistics().sent, 5);
    EXPECT_EQ(capture_output([] { MotionBaseStop(); }).out, "MOTION: 5 messages sent, 0 dropped\n");
}

TEST_F(MotionBase, ComOptionChoosesThePort)
{
    struct Case {
        int ioBase, com;
    } cases[] = {{0x3F8, 1}, {0x2F8, 2}, {0x3E8, 3}, {0x2E8, 0}};
    for (const Case &c : cases) EXPECT_EQ(MotionComPort(c.ioBase), c.com) << std::hex << c.ioBase;

    setenv("VOLO_COM1", "/dev/nonexistent-com1", 1);
    setenv("VOLO_COM2", platform.path().c_str(), 1);
    start(0x2F8);
    SendMotionPose(0, 0, 0, 0.5f, 0, 0, 1);
    std::vector<MotionStreamEvent> got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].codes[0], 0x6000);
}

TEST_F(MotionBase, FullLineDropsMessagesWithoutHoldingTheFrame)
{
    setenv("VOLO_COM3", platform.path().c_str(), 1);
    start(0x3E8);
    // Nobody reads: the line fills within a few thousand messages.
    constexpr int kFrames = 20000;
    std::string said = capture_output([] {
        for (int frame = 0; frame < kFrames; frame++) SendMotionPose(0, 0, 0, 0.001f * (frame % 500), 0, 0, 1);
    }).out;
    const MotionStats &s = MotionStatistics();
    EXPECT_GT(s.dropped, 0);
    EXPECT_EQ(s.sent + s.dropped, kFrames);
    EXPECT_EQ(said, "MOTION: COM3 is not ready; the frame's message is dropped (losses are counted)\n");
    // Read now, the line takes the next frame's message, after the end of
    // any message it had taken only in part.
    std::vector<uint8_t> first = bytes();
    SendMotionPose(0, 0, 0, 0.5f, 0, 0, 1);
    std::vector<uint8_t> all = bytes();
    all.insert(all.begin(), first.begin(), first.end());
    std::vector<MotionStreamEvent> got = decoded(all);
    ASSERT_EQ((int)got.size(), s.sent);
    for (const MotionStreamEvent &e : got) ASSERT_EQ(e.kind, MotionStreamEvent::kMessage) << "whole messages only";
    EXPECT_EQ(got.back().codes[0], 0x6000);
}

TEST_F(MotionBase, LinesThatFail)
{
    setenv("VOLO_COM1", "/dev/nonexistent-com1", 1);
    EXPECT_EQ(start(0x3F8, -1),
              "MOTION: COM1 (/dev/nonexistent-com1): cannot open: No such file or directory; the motion base is off\n");
    SendMotionPose(0, 0, 0, 0.5f, 0, 0, 1);
    EXPECT_EQ(MotionStatistics().dropped, 1);
    EXPECT_EQ(start(0x2E8, -1), "MOTION: no COM port at I/O base 0x2E8; the motion base is off\n");

    // The platform's line hangs up during the game: one message, then the
    // frames go on without it.
    setenv("VOLO_COM1", platform.path().c_str(), 1);
    start(0x3F8);
    SendMotionPose(0, 0, 0, 0.5f, 0, 0, 1);
    platform.close();
    std::string said = capture_output([] {
        for (int frame = 0; frame < 5; frame++) SendMotionPose(0, 0, 0, 0.5f, 0, 0, 1);
    }).out;
    EXPECT_NE(said.find("MOTION: writing to COM1"), std::string::npos) << said;
    EXPECT_NE(said.find("; the motion base is off\n"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once: " << said;
    EXPECT_EQ(MotionStatistics().sent, 1);
    EXPECT_EQ(MotionStatistics().dropped, 5);
}
