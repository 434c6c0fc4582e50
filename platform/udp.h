// Datagram sockets over POSIX UDP (IPv4): open, broadcast, bind to a port
// that several programs on one machine may share, send, and receive one
// datagram at a time with a time-out and its sender. The socket closes when
// its object goes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// An IPv4 address and port, both in host byte order.
struct GVP_UdpAddress {
    uint32_t host = 0;
    uint16_t port = 0;
    bool operator==(const GVP_UdpAddress &) const = default;
};

// Reads "a.b.c.d" or "a.b.c.d:port" (a host name in place of the dotted
// address is looked up). Without a port, `default_port` is taken. Returns
// 0, or -1 with the reason in `error`.
int GVP_udp_parse_address(const std::string &text, int default_port, GVP_UdpAddress *out, std::string *error);
// "a.b.c.d:port".
std::string GVP_udp_address_text(const GVP_UdpAddress &address);

class GVP_UdpSocket {
public:
    GVP_UdpSocket() = default;
    ~GVP_UdpSocket() { close(); }
    GVP_UdpSocket(const GVP_UdpSocket &) = delete;
    GVP_UdpSocket &operator=(const GVP_UdpSocket &) = delete;

    // Each returns 0, or -1 with the reason in error().
    int open();
    int set_broadcast(bool on);
    // Binds to every local address at `port`; with `shared`, other sockets
    // (of this or other programs) may bind the same port and each receives
    // every broadcast sent to it.
    int bind(uint16_t port, bool shared);
    // Fixes the destination of send(); the local address the system chose
    // for it is then local_address().
    int connect(const GVP_UdpAddress &destination);
    void close();
    bool is_open() const { return fd_ >= 0; }
    const std::string &error() const { return error_; }
    GVP_UdpAddress local_address() const;

    // Sends one datagram to the connected destination, or to `to`. Never
    // waits: returns the size sent, or -1 (a full queue, no route).
    int send(std::span<const uint8_t> bytes);
    int send_to(const GVP_UdpAddress &to, std::span<const uint8_t> bytes);
    // Takes one datagram, waiting at most `timeout_ms` (0: not at all) for
    // it. Returns 1 with `*size` its whole size (more than the buffer when
    // it was cut short) and `*from` its sender, 0 when none came in time,
    // -1 on an error.
    int receive(std::span<uint8_t> buffer, int timeout_ms, size_t *size, GVP_UdpAddress *from);

    int fd() const { return fd_; }

private:
    int fail(const char *what);

    int fd_ = -1;
    std::string error_;
};
