// Serial ports over POSIX terminals: a device path opened raw at a baud rate
// with 8 data bits, no parity and one stop bit, no flow control. Writes never
// wait longer than the caller allows and take a message whole or not at all;
// reads wait at most a time-out. The port closes when its object goes.
//
// One thread may read while another writes (a reader thread and the frame);
// opening, closing and moving a port are for when no other thread uses it.
//
// The cabinet's ports are named COM1, COM2, ... as on the original PC; each
// name maps to a device path that the operator may change with the
// environment variable VOLO_COMn (default /dev/ttyS0 for COM1, /dev/ttyS1
// for COM2, ...), so that a USB adapter or a simulator's pseudo-terminal can
// stand in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <mutex>
#include <string>
#include <vector>

// The device path of COMn (n from 1): $VOLO_COMn, else /dev/ttyS(n-1).
std::string GVP_serial_com_path(int n);

class GVP_SerialPort {
public:
    GVP_SerialPort() = default;
    ~GVP_SerialPort() { close(); }
    GVP_SerialPort(GVP_SerialPort &&other) noexcept;
    GVP_SerialPort &operator=(GVP_SerialPort &&other) noexcept;
    GVP_SerialPort(const GVP_SerialPort &) = delete;
    GVP_SerialPort &operator=(const GVP_SerialPort &) = delete;

    // Opens `path` at `baud` (a standard rate: 1200 to 230400), 8N1, raw,
    // and takes an advisory lock on it so that two programs do not share a
    // line. Returns 0, or -1 with the reason in error(). An open port is
    // closed first.
    int open(const std::string &path, int baud);
    void close();
    bool is_open() const { return fd_ >= 0; }
    const std::string &path() const { return path_; }
    // Why the last open, write or read failed.
    std::string error() const;

    // Hands `bytes` to the line, waiting at most `timeout_ms` (0: not at
    // all) for the port to take them. Returns the count taken (all of them),
    // 0 when the port was not ready (nothing of `bytes` was taken), or -1 on
    // an error (a device gone, a line hung up). A message the driver takes
    // only in part is finished by the layer before anything else is sent,
    // so that the line never carries half a message.
    int write(std::span<const uint8_t> bytes, int timeout_ms = 0);
    // Reads what has arrived, up to buffer.size() bytes, waiting at most
    // `timeout_ms` for the first (0: not at all, -1: without limit).
    // Returns the count read, 0 on time-out, or -1 on an error or when the
    // other end hung up.
    int read(std::span<uint8_t> buffer, int timeout_ms);

    // The descriptor, for a caller's own poll(); -1 when closed.
    int fd() const { return fd_; }

private:
    int flush_pending();
    int fail(const char *what);
    void set_error(const std::string &why);

    int fd_ = -1;
    std::string path_;
    mutable std::mutex error_lock_;
    std::string error_;
    std::vector<uint8_t> pending_;  // the unsent end of a message the driver took in part
};
