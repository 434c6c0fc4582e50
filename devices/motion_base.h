// The motion platform under the seat: once a frame it is sent the craft's
// attitude over a serial line at 19200 baud, 8N1. Outside a game the last
// attitude sent eases back to level. Sending never holds the frame up: a
// line that cannot take a message now loses that frame's message, and the
// losses are counted.
//
// The line is the COM port of the options (UART base 0x3F8 COM1, 0x2F8
// COM2, 0x3E8 COM3), opened at the device path the serial layer maps it to
// (VOLO_COMn, default /dev/ttyS0, /dev/ttyS1, /dev/ttyS2).
#pragma once

// Opens the line of the port at `ioBase`. Returns 0, or -1 after printing
// why; the game then goes on without the platform.
int MotionBaseStart(int ioBase);
// Prints the totals and closes the line.
void MotionBaseStop();
// One frame: the stored angles become the craft's while `inGame`, else ease
// toward level; they are then sent. The position is not used.
void SendMotionPose(float x, float y, float z, float pitch, float heading, float roll, int inGame);

struct MotionStats {
    int sent = 0;
    int dropped = 0;  // the line was not ready, or had failed
};
const MotionStats &MotionStatistics();
// The COM port number (1 to 3) of a UART base address, or 0.
int MotionComPort(int ioBase);
