// Serial ports over POSIX termios.
#include "platform/serial.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace {

// One supported rate and its termios speed constant; open() refuses any rate missing from the
// table.
struct BaudRate {
    int rate;
    speed_t code;
};
constexpr BaudRate kBaudRates[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400},
};

// Searches the table in order: 9600 sets *code to B9600 and returns true, while 14400 leaves *code
// untouched and returns false.
bool baud_code(int rate, speed_t *code)
{
    for (const BaudRate &b : kBaudRates)
        if (b.rate == rate) return *code = b.code, true;
    return false;
}

// Raw 8N1 without flow control: no echo, no line editing, no translation of
// bytes, reads that return what has arrived.
void make_raw(termios *t, speed_t speed)
{
    cfmakeraw(t);
    // Clears parity, the second stop bit and hardware flow control before setting 8 bits; CLOCAL
    // makes the port ignore the modem control lines.
    t->c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t->c_cflag |= CS8 | CREAD | CLOCAL;
    t->c_iflag &= ~(IXON | IXOFF | IXANY);
    // With VMIN and VTIME both 0 a read returns at once with whatever is there, possibly nothing;
    // waiting is left to poll() in wait_for.
    t->c_cc[VMIN] = 0;
    t->c_cc[VTIME] = 0;
    cfsetispeed(t, speed);
    cfsetospeed(t, speed);
}

// Waits until `fd` is ready for `events` or `timeout_ms` passes (-1: no
// limit). Returns the revents, 0 on
// time-out, -1 on an error.
int wait_for(int fd, short events, int timeout_ms)
{
    pollfd p = {fd, events, 0};
    int r = poll(&p, 1, timeout_ms);
    // A positive result is the revents mask, which may hold POLLERR or POLLHUP instead of the
    // requested event, so callers test for those bits.
    if (r > 0) return p.revents;
    // A wait interrupted by a signal ends early, as a time-out: the signal
    // may be a request to stop.
    if (r == 0 || errno == EINTR) return 0;
    return -1;
}

} // namespace

std::string GVP_serial_com_path(int n)
{
    // COM2 reads VOLO_COM2; when that is unset or empty the path is /dev/ttyS1, and an n of 0 or
    // less gives /dev/ttyS0.
    std::string name = "VOLO_COM" + std::to_string(n);
    const char *value = getenv(name.c_str());
    if (value && *value) return value;
    return "/dev/ttyS" + std::to_string(n > 0 ? n - 1 : 0);
}

// The members start at their defaults (fd_ is -1), so the close() inside the move assignment does
// nothing here.
GVP_SerialPort::GVP_SerialPort(GVP_SerialPort &&other) noexcept { *this = std::move(other); }

GVP_SerialPort &GVP_SerialPort::operator=(GVP_SerialPort &&other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        // Copied through the accessors because each object guards its error string with its own
        // mutex.
        set_error(other.error());
        // The unsent bytes move with the descriptor; only fd_ is reset in `other`, which keeps its
        // destructor from closing the moved descriptor.
        pending_ = std::move(other.pending_);
        other.fd_ = -1;
    }
    return *this;
}

void GVP_SerialPort::set_error(const std::string &why)
{
    std::lock_guard<std::mutex> hold(error_lock_);
    error_ = why;
}

std::string GVP_SerialPort::error() const
{
    std::lock_guard<std::mutex> hold(error_lock_);
    return error_;
}

int GVP_SerialPort::fail(const char *what)
{
    int e = errno;
    set_error(std::string(what) + ": " + strerror(e));
    return -1;
}

int GVP_SerialPort::open(const std::string &path, int baud)
{
    close();
    path_ = path;
    set_error("");
    speed_t speed;
    if (!baud_code(baud, &speed)) {
        set_error("unsupported baud rate " + std::to_string(baud));
        return -1;
    }
    // Opened non-blocking so that neither the open nor any later read or write stalls; read() and
    // write() do their waiting with poll().
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail("cannot open");
    termios t;
    // tcgetattr also checks that the path is a terminal at all: ENOTTY gets its own message.
    if (tcgetattr(fd, &t) != 0) {
        // errno is saved across close(), which may change it, and restored so that fail() reports
        // the original reason.
        int saved = errno;
        ::close(fd);
        if (saved == ENOTTY) {
            set_error("not a serial device");
            return -1;
        }
        errno = saved;
        return fail("cannot read the line settings");
    }
    // The lock is tried without blocking: when another holder has it the result is EWOULDBLOCK and
    // the port is refused at once.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int saved = errno;
        ::close(fd);
        if (saved == EWOULDBLOCK) {
            set_error("in use by another program");
            return -1;
        }
        errno = saved;
        return fail("cannot lock");
    }
    make_raw(&t, speed);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return fail("cannot set the line");
    }
    // Drops anything queued in either direction before this open, so the first read sees only
    // bytes that arrive after it.
    tcflush(fd, TCIOFLUSH);
    fd_ = fd;
    pending_.clear();
    pending_.reserve(256);
    return 0;
}

void GVP_SerialPort::close()
{
    if (fd_ < 0) return;
    ::close(fd_);  // also releases the lock
    fd_ = -1;
    pending_.clear();
}

// Sends what is left of a message taken in part. Returns 1 when nothing is
// left, 0 when some still waits, -1 on an error.
int GVP_SerialPort::flush_pending()
{
    while (!pending_.empty()) {
        ssize_t n = ::write(fd_, pending_.data(), pending_.size());
        if (n > 0) {
            // Removes the bytes the driver took and tries again with the rest.
            pending_.erase(pending_.begin(), pending_.begin() + n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The driver is full, so the remainder stays in pending_ for the next write().
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        return fail("cannot write");
    }
    return 1;
}

int GVP_SerialPort::write(std::span<const uint8_t> bytes, int timeout_ms)
{
    if (fd_ < 0) {
        set_error("not open");
        return -1;
    }
    // A leftover from an earlier message goes out before the new one, and while any of it remains
    // the new bytes are not touched.
    int flushed = flush_pending();
    if (flushed == 0 && timeout_ms > 0) {
        int ready = wait_for(fd_, POLLOUT, timeout_ms);
        if (ready < 0) return fail("cannot wait for the line");
        if (ready & (POLLERR | POLLHUP)) {
            set_error("the line was hung up");
            return -1;
        }
        flushed = flush_pending();
        // The time-out is spent here once, so the loop below does not wait again.
        timeout_ms = 0;
    }
    if (flushed < 0) return -1;
    // The leftover is still not sent, so nothing of `bytes` is taken.
    if (flushed == 0) return 0;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += (size_t)n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Once part of the message is on the line the call reports all of it taken, and the
            // rest is stored in pending_ below.
            if (done > 0) break;  // the rest goes out before anything else
            if (timeout_ms > 0) {
                int ready = wait_for(fd_, POLLOUT, timeout_ms);
                timeout_ms = 0;
                // After one wait that finds the line writable the loop tries again; timeout_ms is
                // already 0, so a second EAGAIN returns 0.
                if (ready > 0 && !(ready & (POLLERR | POLLHUP))) continue;
                if (ready > 0) {
                    set_error("the line was hung up");
                    return -1;
                }
            }
            return 0;
        }
        return fail("cannot write");
    }
    // For 10 bytes of which 4 were taken, bytes 4 to 9 go into pending_ and the call still returns
    // 10.
    if (done < bytes.size()) pending_.assign(bytes.begin() + (ptrdiff_t)done, bytes.end());
    return (int)bytes.size();
}

int GVP_SerialPort::read(std::span<uint8_t> buffer, int timeout_ms)
{
    if (fd_ < 0) {
        set_error("not open");
        return -1;
    }
    if (buffer.empty()) return 0;
    // A raw line reads 0 bytes (or EAGAIN) when nothing has arrived; a line
    // whose other end has gone shows as a hang-up in poll(), or as EIO.
    auto read_now = [&]() -> int {
        for (;;) {
            ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n >= 0) return (int)n;
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
            if (errno == EIO) {
                set_error("the line was hung up");
                return -1;
            }
            return fail("cannot read");
        }
    };
    // Bytes that have already arrived are returned without polling; only an empty line leads to
    // the wait.
    int n = read_now();
    if (n != 0) return n;
    int ready = wait_for(fd_, POLLIN, timeout_ms);
    if (ready < 0) return fail("cannot wait for the line");
    if (ready == 0) return 0;
    n = read_now();
    // A wake-up for a hang-up with nothing to read is reported as an error rather than as a
    // time-out.
    if (n == 0 && (ready & (POLLHUP | POLLERR))) {
        set_error("the line was hung up");
        return -1;
    }
    return n;
}
