// The board's serial line: the port at 19200 baud, 8N1, and a reader thread
// that joins the bytes arriving into reports for the queue. The game's poll
// reads what has arrived too, so that it sees the latest reports; both read
// under the queue's lock, so the bytes stay in order. A line that fails
// (hung up, a device unplugged) is noted, never fatal.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <thread>

#include "devices/board_queue.h"
#include "platform/serial.h"

class BoardLine {
public:
    enum OpenResult { kOpened = 0, kPortFailed = -1, kThreadFailed = -2 };

    explicit BoardLine(BoardQueue *queue) : queue_(queue) {}
    ~BoardLine() { close(); }
    BoardLine(const BoardLine &) = delete;
    BoardLine &operator=(const BoardLine &) = delete;

    // Opens `path` and starts the reader. On failure error() says why.
    OpenResult open(const std::string &path);
    // Stops the reader and closes the port.
    void close();
    bool is_open() const { return port_.is_open(); }
    const std::string &path() const { return port_.path(); }
    const std::string &error() const { return error_; }

    // Sends a command whole, waiting at most a moment for the line. Returns
    // 0, or -1 when the line did not take it.
    int send(std::span<const uint8_t> bytes);
    // Reads what has arrived into the queue now.
    void read_arrived();
    // Drops what has arrived and what is queued, a report begun included:
    // the next byte begins a report.
    void discard();
    // Whether the line has failed since it was opened, and why.
    bool failed(std::string *why);

private:
    void reader();
    void read_locked();

    BoardQueue *queue_;
    GVP_SerialPort port_;
    BoardReportAssembler assembler_;
    std::thread thread_;
    int wake_[2] = {-1, -1};  // a byte written here ends the reader's wait
    bool failed_ = false;     // under the queue's lock, with failure_
    std::string failure_;
    std::string error_;
};
