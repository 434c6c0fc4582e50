// Datagram sockets through the POSIX socket calls.
#include "platform/udp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Converts host and port from host byte order to network order in the system's address form;
// address_of does the reverse.
sockaddr_in socket_address(const GVP_UdpAddress &a)
{
    sockaddr_in s = {};
    s.sin_family = AF_INET;
    s.sin_addr.s_addr = htonl(a.host);
    s.sin_port = htons(a.port);
    return s;
}

GVP_UdpAddress address_of(const sockaddr_in &s)
{
    return {ntohl(s.sin_addr.s_addr), ntohs(s.sin_port)};
}

bool parse_port(const std::string &text, int *port)
{
    // The five-digit limit keeps the value from overflowing before the range check: "080" gives
    // 80, while "0" and "65536" are refused.
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    *port = value;
    return true;
}

} // namespace

int GVP_udp_parse_address(const std::string &text, int default_port, GVP_UdpAddress *out, std::string *error)
{
    std::string host = text;
    int port = default_port;
    size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        host = text.substr(0, colon);
        if (!parse_port(text.substr(colon + 1), &port)) {
            *error = "\"" + text + "\": the port is not a number from 1 to 65535";
            return -1;
        }
    }
    // Refuses both an empty text and one such as ":5000".
    if (host.empty()) {
        *error = "\"" + text + "\": no address";
        return -1;
    }
    in_addr a;
    // A dotted address is used as written; anything else goes to the resolver, limited to IPv4
    // datagram results, and its first result is taken.
    if (inet_pton(AF_INET, host.c_str(), &a) != 1) {
        addrinfo hints = {}, *found = nullptr;
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        int r = getaddrinfo(host.c_str(), nullptr, &hints, &found);
        if (r != 0 || !found) {
            *error = "\"" + host + "\": " + (r ? gai_strerror(r) : "no address");
            return -1;
        }
        a = reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    out->host = ntohl(a.s_addr);
    // default_port is used as given without a range check; only a port written in the text is
    // checked.
    out->port = (uint16_t)port;
    return 0;
}

std::string GVP_udp_address_text(const GVP_UdpAddress &address)
{
    in_addr a = {htonl(address.host)};
    // The buffer starts as "?" so that a failed conversion still yields some text.
    char text[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &a, text, sizeof text);
    return std::string(text) + ":" + std::to_string(address.port);
}

int GVP_UdpSocket::fail(const char *what)
{
    int e = errno;
    error_ = std::string(what) + ": " + strerror(e);
    return -1;
}

int GVP_UdpSocket::open()
{
    close();
    // Created non-blocking: send never waits, and receive does its waiting with poll().
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return fd_ < 0 ? fail("cannot make a datagram socket") : 0;
}

void GVP_UdpSocket::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int GVP_UdpSocket::set_broadcast(bool on)
{
    int value = on ? 1 : 0;
    return setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) == 0 ? 0 : fail("cannot allow broadcast");
}

int GVP_UdpSocket::bind(uint16_t port, bool shared)
{
    int one = 1;
    // SO_REUSEADDR has to be set before the bind for the port to be shared.
    if (shared && setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0)
        return fail("cannot share the port");
    sockaddr_in s = socket_address({INADDR_ANY, port});
    return ::bind(fd_, reinterpret_cast<sockaddr *>(&s), sizeof s) == 0 ? 0 : fail("cannot bind");
}

int GVP_UdpSocket::connect(const GVP_UdpAddress &destination)
{
    sockaddr_in s = socket_address(destination);
    return ::connect(fd_, reinterpret_cast<sockaddr *>(&s), sizeof s) == 0 ? 0 : fail("cannot reach");
}

GVP_UdpAddress GVP_UdpSocket::local_address() const
{
    sockaddr_in s = {};
    socklen_t length = sizeof s;
    // A closed socket or a failed query gives a default GVP_UdpAddress, with host and port both 0.
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr *>(&s), &length) != 0) return {};
    return address_of(s);
}

int GVP_UdpSocket::send(std::span<const uint8_t> bytes)
{
    // MSG_NOSIGNAL keeps a failed send from raising SIGPIPE, so the failure comes back as -1.
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    return n < 0 ? fail("cannot send") : (int)n;
}

int GVP_UdpSocket::send_to(const GVP_UdpAddress &to, std::span<const uint8_t> bytes)
{
    sockaddr_in s = socket_address(to);
    ssize_t n = ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&s), sizeof s);
    return n < 0 ? fail("cannot send") : (int)n;
}

int GVP_UdpSocket::receive(std::span<uint8_t> buffer, int timeout_ms, size_t *size, GVP_UdpAddress *from)
{
    for (;;) {
        sockaddr_in s = {};
        socklen_t length = sizeof s;
        // MSG_TRUNC makes recvfrom return the datagram's full length even when the buffer holds
        // less, which is how *size can exceed buffer.size().
        ssize_t n = recvfrom(fd_, buffer.data(), buffer.size(), MSG_TRUNC, reinterpret_cast<sockaddr *>(&s), &length);
        if (n >= 0) {
            *size = (size_t)n;
            *from = address_of(s);
            return 1;
        }
        if (errno == EINTR) continue;
        // An error queued by an earlier send (an unreachable port) is not
        // this datagram's; it is taken and the wait goes on.
        if (errno == ECONNREFUSED) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return fail("cannot receive");
        // Any time-out of zero or less returns at once here, so -1 does not mean waiting without
        // limit.
        if (timeout_ms <= 0) return 0;
        pollfd p = {fd_, POLLIN, 0};
        int r = poll(&p, 1, timeout_ms);
        if (r == 0 || (r < 0 && errno == EINTR)) return 0;
        if (r < 0) return fail("cannot wait");
        // After one wait the loop reads again; if nothing is there by then, the zero time-out
        // returns 0 instead of waiting anew.
        timeout_ms = 0;
    }
}
