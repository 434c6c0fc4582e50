// Pseudo-terminals through the POSIX pty calls.
#include "platform/pseudo_terminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// "what: the system's reason", errno read before anything can change it.
std::string reason(const char *what)
{
    // Copied first because building the string below may itself change errno.
    int e = errno;
    return std::string(what) + ": " + strerror(e);
}

} // namespace

int GVP_PseudoTerminal::open()
{
    // Any earlier pair is released first, so open() may be called again on the same object to get
    // a fresh pair with a new path.
    close();
    // Every failure after this point closes the descriptors already opened, so a failed open()
    // leaves the object closed with error() set.
    auto fail = [this](const char *what) {
        error_ = reason(what);
        close();
        return -1;
    };
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return fail("cannot make a pseudo-terminal");
    // The slave path cannot be opened until the master has been granted and unlocked.
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) return fail("cannot unlock the pseudo-terminal");
    const char *name = ptsname(master_);
    if (!name) return fail("cannot name the pseudo-terminal");
    path_ = name;
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) return fail("cannot open the pseudo-terminal");
    // Raw from the start: nothing echoed back, no byte translated, even
    // before the program sets its own line up.
    termios t;
    // A failure to read or set the line settings is not reported; the pair is still returned open.
    if (tcgetattr(slave_, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
    }
    // Only the master is non-blocking: read() waits in poll() and write() learns from EAGAIN that
    // the line is full.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return 0;
}

void GVP_PseudoTerminal::close()
{
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    slave_ = master_ = -1;
}

int GVP_PseudoTerminal::read(std::span<uint8_t> buffer, int timeout_ms)
{
    // A closed terminal gives -1, while an empty buffer on an open one reads nothing and gives 0.
    if (master_ < 0 || buffer.empty()) return master_ < 0 ? -1 : 0;
    pollfd p = {master_, POLLIN, 0};
    int r = poll(&p, 1, timeout_ms);
    // A signal during the wait counts as a time-out rather than an error.
    if (r < 0 && errno == EINTR) return 0;
    if (r < 0) {
        error_ = reason("cannot wait");
        return -1;
    }
    if (r == 0) return 0;
    ssize_t n = ::read(master_, buffer.data(), buffer.size());
    if (n >= 0) return (int)n;
    if (errno == EAGAIN || errno == EINTR) return 0;
    error_ = reason("cannot read");
    return -1;
}

int GVP_PseudoTerminal::write(std::span<const uint8_t> bytes)
{
    if (master_ < 0) return -1;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += (size_t)n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // When the line is full, waits up to 100 ms for room and tries again; there is no
            // overall time-out, so the call returns only once every byte is taken or an error
            // occurs.
            pollfd p = {master_, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            error_ = reason("cannot write");
            return -1;
        }
    }
    return (int)done;
}

int GVP_PseudoTerminal::write_now(std::span<const uint8_t> bytes)
{
    if (master_ < 0) return -1;
    for (;;) {
        ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n >= 0) return (int)n;
        if (errno == EINTR) continue;
        // A full line gives 0 with nothing written; a partial write returns its count and the rest
        // is the caller's to send again.
        if (errno == EAGAIN) return 0;
        error_ = std::string("cannot write: ") + strerror(errno);
        return -1;
    }
}
