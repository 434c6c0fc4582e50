// Owns the board's port and its reader thread.
#include "devices/board_line.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr int kBaud = 19200;
// How long send() lets the port take a command before it reports -1. The queue's lock is held for
// all of that wait.
constexpr int kSendWaitMs = 200;

} // namespace

BoardLine::OpenResult BoardLine::open(const std::string &path)
{
    // Reopening first stops any reader and closes the old port. The resets below keep a failure or
    // a half-joined report from the previous line from carrying over.
    close();
    error_.clear();
    failed_ = false;
    failure_.clear();
    assembler_.reset();
    if (port_.open(path, kBaud) != 0) {
        error_ = port_.error();
        return kPortFailed;
    }
    // The pipe must exist before the thread starts: reader() polls wake_[0], and close() writes to
    // wake_[1] to end it.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        error_ = "cannot make the reader's wake-up pipe";
        port_.close();
        return kThreadFailed;
    }
    try {
        // The thread captures this, so the object must stay put while it runs; the destructor's
        // close() joins it.
        thread_ = std::thread([this] { reader(); });
    } catch (const std::system_error &e) {
        error_ = e.what();
        close();
        return kThreadFailed;
    }
    return kOpened;
}

void BoardLine::close()
{
    if (thread_.joinable()) {
        // The byte wakes the reader's poll, and it returns on fds[1]. Without it, join would wait
        // for port data that may never come.
        const char stop = 1;
        (void)!write(wake_[1], &stop, 1);
        thread_.join();
    }
    for (int &fd : wake_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    port_.close();
}

int BoardLine::send(std::span<const uint8_t> bytes)
{
    // Writing under the queue's lock keeps a send from interleaving with the reads of the reader
    // thread or read_arrived().
    std::lock_guard<std::mutex> hold(queue_->lock());
    if (port_.write(bytes, kSendWaitMs) == (int)bytes.size()) return 0;
    error_ = port_.error().empty() ? "the line did not take the bytes" : port_.error();
    return -1;
}

// Reads until nothing more has arrived; the queue's lock is held.
void BoardLine::read_locked()
{
    if (failed_ || !port_.is_open()) return;
    uint8_t buffer[256];
    for (;;) {
        // A timeout of 0 takes only bytes already there; a return of 0 means drained.
        int n = port_.read(buffer, 0);
        if (n == 0) return;
        if (n < 0) {
            // After a read error, later calls return at once until open() clears failed_.
            failed_ = true;
            failure_ = port_.error();
            return;
        }
        // The lock is already held here, hence push_locked rather than push.
        assembler_.feed({buffer, (size_t)n}, [this](const BoardReport &r) { queue_->push_locked(r); });
    }
}

void BoardLine::read_arrived()
{
    std::lock_guard<std::mutex> hold(queue_->lock());
    read_locked();
}

void BoardLine::discard()
{
    std::lock_guard<std::mutex> hold(queue_->lock());
    read_locked();
    // Dropping the assembler's partial bytes after the final read makes the next byte begin a
    // report.
    assembler_.reset();
    queue_->ring_locked().clear();
}

bool BoardLine::failed(std::string *why)
{
    std::lock_guard<std::mutex> hold(queue_->lock());
    if (failed_ && why) *why = failure_;
    return failed_;
}

// Waits for bytes or the wake-up, reads them under the lock, and ends when
// told to or when the line fails.
void BoardLine::reader()
{
    pollfd fds[2] = {{port_.fd(), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
        int r = poll(fds, 2, -1);
        // A signal interrupting the wait is retried, not counted as a failure.
        if (r < 0 && errno == EINTR) continue;
        std::lock_guard<std::mutex> hold(queue_->lock());
        if (r < 0) {
            failed_ = true;
            failure_ = "cannot wait for the line";
        }
        if (r < 0 || fds[1].revents) return;
        read_locked();
        if (failed_) return;
    }
}
