// A pseudo-terminal for device simulators and tests: the simulator holds the
// master side and a program opens the slave path as its serial port. The
// slave is held open too, so that programs may open and close it in turn
// without the master ever seeing a hang-up.
#pragma once
#include <cstdint>
#include <span>
#include <string>

class GVP_PseudoTerminal {
public:
    GVP_PseudoTerminal() = default;
    ~GVP_PseudoTerminal() { close(); }
    GVP_PseudoTerminal(const GVP_PseudoTerminal &) = delete;
    GVP_PseudoTerminal &operator=(const GVP_PseudoTerminal &) = delete;

    // Makes a new raw pair. Returns 0, or -1 with the reason in error().
    int open();
    void close();
    bool is_open() const { return master_ >= 0; }
    // The slave's device path, for the program under test (e.g. /dev/pts/3).
    const std::string &path() const { return path_; }
    const std::string &error() const { return error_; }

    // What the program wrote, up to buffer.size() bytes, waiting at most
    // `timeout_ms` (-1: without limit). Returns the count, 0 on time-out,
    // -1 on an error.
    int read(std::span<uint8_t> buffer, int timeout_ms);
    // Sends bytes to the program, waiting until all are taken. Returns the
    // count, or -1 on an error.
    int write(std::span<const uint8_t> bytes);
    // Sends what the line takes now, without waiting (a simulator that must
    // not stall when nobody reads). Returns the count, 0 when the line is
    // full, or -1 on an error.
    int write_now(std::span<const uint8_t> bytes);
    // The master's descriptor, for a caller's own poll().
    int fd() const { return master_; }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::string error_;
};
