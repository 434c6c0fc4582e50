// build/motionsim as an operator or a test uses it: it prints its line's
// path, then one line per message with the attitude, and flags stray bytes
// and a message cut short; with --count it stops by itself, with --link the
// line has a fixed name too.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/serial.h"
#include "tests/game/background_program.h"

namespace {

const std::string kMotionsim = std::string(VOLO_BINARY_DIR) + "/motionsim";

// The path motionsim printed, once it has.
std::string line_path(BackgroundProgram &sim)
{
    std::string path;
    sim.wait_for([&](const std::string &out) {
        size_t at = out.find(" on /dev/"), end = out.find(',', at);
        if (at == std::string::npos || end == std::string::npos) return false;
        path = out.substr(at + 4, end - at - 4);
        return true;
    }, 30);
    return path;
}

std::vector<uint8_t> bytes(std::initializer_list<int> values) { return std::vector<uint8_t>(values.begin(), values.end()); }

} // namespace

TEST(Motionsim, PrintsEachMessageAndFlagsMalformedOnes)
{
    BackgroundProgram sim;
    ASSERT_TRUE(sim.start("exec " + kMotionsim + " --count 3 --idle 300", "motionsim"));
    std::string path = line_path(sim);
    ASSERT_FALSE(path.empty()) << sim.output();
    GVP_SerialPort line;
    ASSERT_EQ(line.open(path, 19200), 0) << line.error();
    // A message, stray bytes and a message, then half a message and a pause.
    ASSERT_EQ(line.write(bytes({'J', 'E', 'S', 'L', 0x00, 0x60, 0x00, 0x40, 0x00, 0x00})), 10);
    ASSERT_EQ(line.write(bytes({'x', 'y', 'J', 'E', 'S', 'L', 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0})), 12);
    ASSERT_EQ(line.write(bytes({'J', 'E', 'S', 'L', 0x01})), 5);
    EXPECT_TRUE(sim.wait_for([](const std::string &out) { return out.find("cut short") != std::string::npos; }, 30));
    ASSERT_EQ(line.write(bytes({'J', 'E', 'S', 'L', 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00})), 10);
    EXPECT_EQ(sim.wait(30), 0) << "--count 3 ends it";
    std::string out = sim.output();
    EXPECT_NE(out.find("message 1: pitch +0.50000 heading +0.33333 roll +0.00000 rad (+28.6 +19.1 +0.0 deg; codes 6000 "
                       "4000 0000)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("malformed: 2 stray bytes without the magic \"JESL\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("message 2: pitch +0.00000 heading +0.00000 roll -0.25000 rad"), std::string::npos) << out;
    EXPECT_NE(out.find("malformed: a message cut short (5 of 10 bytes)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("message 3: pitch -0.00002 heading"), std::string::npos) << out;
    EXPECT_NE(out.find("motionsim: 3 messages, 2 malformed\n"), std::string::npos) << out;
}

TEST(Motionsim, LinkedNameAndUsage)
{
    std::string link = testing::TempDir() + "motion_line_" + std::to_string(getpid());
    BackgroundProgram sim;
    ASSERT_TRUE(sim.start("exec " + kMotionsim + " --link " + link, "motionsim_link"));
    ASSERT_FALSE(line_path(sim).empty()) << sim.output();
    GVP_SerialPort line;
    ASSERT_EQ(line.open(link, 19200), 0) << line.error();
    ASSERT_EQ(line.write(bytes({'J', 'E', 'S', 'L', 0, 0, 0, 0, 0, 0})), 10);
    EXPECT_TRUE(sim.wait_for([](const std::string &out) { return out.find("message 1:") != std::string::npos; }, 30));
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.wait(30), 0);
    EXPECT_NE(sim.output().find("motionsim: 1 messages, 0 malformed\n"), std::string::npos) << sim.output();
    EXPECT_NE(access(link.c_str(), F_OK), 0) << "the link goes with the simulator";

    BackgroundProgram wrong;
    ASSERT_TRUE(wrong.start("exec " + kMotionsim + " --count x", "motionsim_usage"));
    EXPECT_EQ(wrong.wait(30), 2);
    EXPECT_EQ(wrong.output(), "usage: motionsim [--count N] [--idle MS] [--link PATH]\n");
}
