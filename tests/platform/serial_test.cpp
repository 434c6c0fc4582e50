// The serial layer against a pseudo-terminal: the line set up raw at 8N1,
// bytes both ways, reads that time out, a full line that drops whole
// messages instead of blocking or splitting them, a hung-up line, the
// refusals, and the COMn names.
#include "platform/serial.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <termios.h>
#include <unistd.h>

#include "platform/pseudo_terminal.h"

namespace {

class Serial : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh pseudo-terminal, whose end the tests read and write as the far
        // side of the line, and a port opened on its path at 19200.
        ASSERT_EQ(pty.open(), 0) << pty.error();
        ASSERT_EQ(port.open(pty.path(), 19200), 0) << port.error();
    }
    std::vector<uint8_t> drain()
    {
        // Gathers whatever the far side holds, reading in calls with a wait of 50 as the port's
        // reads take one, until a call returns 0 or less; nothing waiting gives an empty vector.
        std::vector<uint8_t> got;
        uint8_t buffer[4096];
        for (int n; (n = pty.read(buffer, 50)) > 0;) got.insert(got.end(), buffer, buffer + n);
        return got;
    }
    GVP_PseudoTerminal pty;
    GVP_SerialPort port;
};

// The text's bytes without the terminating NUL.
std::vector<uint8_t> bytes(const char *text) { return std::vector<uint8_t>(text, text + strlen(text)); }

} // namespace

TEST_F(Serial, LineIsRaw8N1At19200)
{
    termios t;
    // Checks the settings on the port's own descriptor: both speeds, 8 data bits, no parity, one
    // stop bit, no hardware flow control, no line editing, echo or signal keys, no output
    // processing, and no software flow control, CR translation or high-bit stripping.
    ASSERT_EQ(tcgetattr(port.fd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), (speed_t)B19200);
    EXPECT_EQ(cfgetispeed(&t), (speed_t)B19200);
    EXPECT_EQ(t.c_cflag & CSIZE, (tcflag_t)CS8);
    EXPECT_FALSE(t.c_cflag & PARENB);
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_FALSE(t.c_iflag & (IXON | ICRNL | ISTRIP));
}

TEST_F(Serial, BytesBothWaysUntouched)
{
    // Every byte value, including the ones a cooked line would act on
    // (CR, LF, XON/XOFF, Ctrl-C, 0xFF).
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; i++) all[i] = (uint8_t)i;
    ASSERT_EQ(port.write(all), 256);
    // A single drain must give all 256 bytes back unchanged, so no byte was translated, swallowed
    // or acted on.
    EXPECT_EQ(drain(), all);

    ASSERT_EQ(pty.write(all), 256);
    std::vector<uint8_t> got;
    uint8_t buffer[100];
    // Loops because one read may return fewer bytes than were sent; the 100-byte buffer needs at
    // least three reads.
    while (got.size() < all.size()) {
        int n = port.read(buffer, 1000);
        ASSERT_GT(n, 0) << port.error();
        got.insert(got.end(), buffer, buffer + n);
    }
    EXPECT_EQ(got, all);
}

TEST_F(Serial, ReadsTimeOutWhenNothingArrives)
{
    uint8_t buffer[16];
    // A wait of 0 only polls and returns 0 at once; a wait of 30 returns 0 once it runs out with
    // nothing arriving.
    EXPECT_EQ(port.read(buffer, 0), 0);
    EXPECT_EQ(port.read(buffer, 30), 0);
    ASSERT_EQ(pty.write(bytes("X0")), 2);
    EXPECT_EQ(port.read(buffer, 1000), 2);
    EXPECT_EQ(port.read(buffer, 0), 0);
}

// Nobody reads the line: writes report "not ready" instead of blocking, and
// what finally arrives is whole messages in order, some missing.
TEST_F(Serial, FullLineDropsWholeMessages)
{
    // Each message is 10 bytes: the tag, then n low byte first, then n's two low bytes again,
    // because k % 4 runs 0, 1, 2, 3, 0, 1.
    auto message = [](uint32_t n) {
        std::vector<uint8_t> m = bytes("JESL");
        for (int k = 0; k < 6; k++) m.push_back((uint8_t)(n >> (8 * (k % 4))));
        return m;
    };
    uint32_t n = 0;
    int not_ready = 0;
    // Writes until five calls report not ready (0) or 200000 messages went, odd messages waiting 0
    // and even ones 5; n ends one past the last attempt.
    for (; n < 200000 && not_ready < 5; n++) {
        int r = port.write(message(n), n % 2 ? 0 : 5);
        ASSERT_GE(r, 0) << port.error();
        if (r == 0) not_ready++;
    }
    ASSERT_EQ(not_ready, 5) << "the line never filled";
    std::vector<uint8_t> got = drain();
    // Once drained, the line has room again, so three writes with a long wait must each go through
    // whole.
    for (int k = 0; k < 3; k++, n++) ASSERT_EQ(port.write(message(n), 1000), 10) << port.error();
    std::vector<uint8_t> more = drain();
    got.insert(got.end(), more.begin(), more.end());

    // Sizes in whole tens prove no message was split, and each tag at a ten-byte boundary proves
    // none was cut short.
    ASSERT_EQ(got.size() % 10, 0u);
    int64_t last = -1;
    for (size_t at = 0; at < got.size(); at += 10) {
        ASSERT_EQ(memcmp(&got[at], "JESL", 4), 0) << "a message cut at byte " << at;
        // The top byte is widened to uint32_t before the shift by 24 so it cannot reach an int's
        // sign bit.
        uint32_t v = got[at + 4] | got[at + 5] << 8 | got[at + 6] << 16 | (uint32_t)got[at + 7] << 24;
        EXPECT_GT((int64_t)v, last);
        last = v;
    }
    // n is one past the last message written, so the final counter must be n - 1.
    EXPECT_EQ(last, (int64_t)n - 1) << "the last message arrived";
    EXPECT_LT(got.size() / 10, (size_t)n) << "some were dropped";
}

TEST_F(Serial, HungUpLineIsAnError)
{
    // Closing the far side hangs the line up; the read fails with the error text, and the write
    // fails too.
    pty.close();
    uint8_t buffer[8];
    EXPECT_EQ(port.read(buffer, 100), -1);
    EXPECT_EQ(port.error(), "the line was hung up");
    EXPECT_EQ(port.write(bytes("JESL")), -1);
}

TEST_F(Serial, MovedPortKeepsTheLine)
{
    // The moved-to port takes over the line while the source reports closed; a closed port's
    // writes return -1.
    GVP_SerialPort moved = std::move(port);
    EXPECT_FALSE(port.is_open());
    ASSERT_EQ(moved.write(bytes("abc")), 3);
    EXPECT_EQ(drain(), bytes("abc"));
    moved.close();
    EXPECT_FALSE(moved.is_open());
    EXPECT_EQ(moved.write(bytes("abc")), -1);
}

TEST(SerialOpen, Refusals)
{
    GVP_PseudoTerminal pty;
    ASSERT_EQ(pty.open(), 0);
    // A plain file named by process id, so runs side by side don't share it.
    std::string file = testing::TempDir() + "serial_plain_" + std::to_string(getpid());
    std::ofstream(file) << "x";
    GVP_SerialPort holder;
    // The holder keeps the line open so the fourth case sees it in use.
    ASSERT_EQ(holder.open(pty.path(), 19200), 0);
    struct Case {
        std::string path;
        int baud;
        const char *error;
    } cases[] = {
        {"/dev/nonexistent-serial", 19200, "cannot open: No such file or directory"},
        {file, 19200, "not a serial device"},
        {pty.path(), 12345, "unsupported baud rate 12345"},
        {pty.path(), 19200, "in use by another program"},
    };
    for (const Case &c : cases) {
        GVP_SerialPort port;
        EXPECT_EQ(port.open(c.path, c.baud), -1) << c.path;
        EXPECT_EQ(port.error(), c.error) << c.path;
        EXPECT_FALSE(port.is_open());
    }
    // Closing the holder releases its lock, so a new port can open the same line.
    holder.close();
    GVP_SerialPort again;
    EXPECT_EQ(again.open(pty.path(), 19200), 0) << "the lock goes with the port: " << again.error();
    std::remove(file.c_str());
}

TEST(SerialOpen, ComNamesMapToDevicePaths)
{
    // COMn defaults to /dev/ttyS(n-1); VOLO_COMn overrides it unless it is empty.
    unsetenv("VOLO_COM1");
    unsetenv("VOLO_COM3");
    setenv("VOLO_COM2", "/dev/ttyUSB0", 1);
    EXPECT_EQ(GVP_serial_com_path(1), "/dev/ttyS0");
    EXPECT_EQ(GVP_serial_com_path(2), "/dev/ttyUSB0");
    EXPECT_EQ(GVP_serial_com_path(3), "/dev/ttyS2");
    setenv("VOLO_COM2", "", 1);
    EXPECT_EQ(GVP_serial_com_path(2), "/dev/ttyS1") << "an empty value keeps the default";
    unsetenv("VOLO_COM2");
}
