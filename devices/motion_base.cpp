// Owns the motion platform's line and the angles last sent.
#include "devices/motion_base.h"

#include <cstdio>

#include "devices/motion_message.h"
#include "platform/serial.h"

namespace {

constexpr int kBaud = 19200;

// One instance, g_motion, holds the port, the stored angles and the counts. MotionBaseStart resets
// them all.
struct MotionBase {
    GVP_SerialPort port;
    int com = 0;
    MotionAngles stored;         // the angles last sent
    bool reportedBusy = false;   // "not ready" said once
    MotionStats stats;
    uint8_t message[kMotionMessageSize];
};
MotionBase g_motion;

void send_stored()
{
    MotionBase &m = g_motion;
    // A port never opened, or closed after a write error, counts every frame as dropped.
    if (!m.port.is_open()) {
        m.stats.dropped++;
        return;
    }
    MotionBuild(m.stored, m.message);
    // r > 0 is sent, r == 0 is not ready, and r < 0 is an error.
    int r = m.port.write(m.message, 0);
    if (r > 0) {
        m.stats.sent++;
        return;
    }
    m.stats.dropped++;
    // "Not ready" is printed once per MotionBaseStart. After that, only the count grows.
    if (r == 0 && !m.reportedBusy) {
        printf("MOTION: COM%d is not ready; the frame's message is dropped (losses are counted)\n", m.com);
        m.reportedBusy = true;
    } else if (r < 0) {
        printf("MOTION: writing to COM%d (%s) failed: %s; the motion base is off\n", m.com, m.port.path().c_str(),
               m.port.error().c_str());
        // Closing here makes every later frame a counted drop until the next start.
        m.port.close();
    }
}

} // namespace

int MotionComPort(int ioBase)
{
    // For example, base 0x2F8 gives COM2. An unknown base gives 0.
    switch (ioBase) {
    case 0x3F8: return 1;
    case 0x2F8: return 2;
    case 0x3E8: return 3;
    default: return 0;
    }
}

int MotionBaseStart(int ioBase)
{
    MotionBase &m = g_motion;
    m.port.close();
    m.stored = {};
    m.stats = {};
    m.reportedBusy = false;
    m.com = MotionComPort(ioBase);
    // m.com is 0 here, so MotionBaseStop prints nothing. After an open failure m.com stays set, so
    // the totals are still printed.
    if (m.com == 0) {
        printf("MOTION: no COM port at I/O base 0x%X; the motion base is off\n", ioBase);
        return -1;
    }
    std::string path = GVP_serial_com_path(m.com);
    if (m.port.open(path, kBaud) != 0) {
        printf("MOTION: COM%d (%s): %s; the motion base is off\n", m.com, path.c_str(), m.port.error().c_str());
        return -1;
    }
    printf("MOTION: COM%d (%s) at %d baud, 8N1\n", m.com, path.c_str(), kBaud);
    return 0;
}

void MotionBaseStop()
{
    MotionBase &m = g_motion;
    if (m.com == 0) return;
    printf("MOTION: %d messages sent, %d dropped\n", m.stats.sent, m.stats.dropped);
    m.port.close();
    m.com = 0;
}

void SendMotionPose(float, float, float, float pitch, float heading, float roll, int inGame)
{
    // Only inGame == 1 sends the craft's angles; any other value eases the stored ones.
    g_motion.stored = MotionNextAngles(g_motion.stored, {pitch, heading, roll}, inGame == 1);
    send_stored();
}

const MotionStats &MotionStatistics() { return g_motion.stats; }
