/*
 * Opens a path read-only and non-blocking, uses fstat to accept only a regular file (or a terminal
 * when FMT_OPEN_TERMINALS is set), then puts the descriptor back in blocking mode. fmt_read_file
 * reads through that open in 64 KiB chunks.
 */
#include "formats/file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int fmt_open_file(const char *path, int flags, int *fd)
{
    *fd = -1;
    // O_NONBLOCK keeps open from waiting on a FIFO that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    int f = open(path ? path : "", O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (f < 0) return errno;
    struct stat st;
    int reason = 0;
    if (fstat(f, &st) != 0) reason = errno;
    else if (S_ISDIR(st.st_mode)) reason = EISDIR;
    else if (!S_ISREG(st.st_mode) && !((flags & FMT_OPEN_TERMINALS) && isatty(f))) reason = FMT_FILE_NOT_REGULAR;
    else if (fcntl(f, F_SETFL, fcntl(f, F_GETFL) & ~O_NONBLOCK) != 0) reason = errno;
    if (reason) {
        close(f);
        return reason;
    }
    *fd = f;
    return 0;
}

int fmt_read_file(const char *path, std::vector<uint8_t> *out)
{
    out->clear();
    int fd;
    int reason = fmt_open_file(path, 0, &fd);
    if (reason) return reason;
    struct stat st;
    // The size only reserves space. Reading goes on until read returns 0, so a file whose size
    // changes meanwhile is still read to its end.
    if (fstat(fd, &st) == 0 && st.st_size > 0) out->reserve(size_t(st.st_size));
    uint8_t buf[1 << 16];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = errno;
            break;
        }
        out->insert(out->end(), buf, buf + n);
    }
    close(fd);
    // On a read error the partial data is dropped, so the caller gets either the whole file or
    // nothing.
    if (reason) out->clear();
    return reason;
}

const char *fmt_file_error(int reason)
{
    return reason == FMT_FILE_NOT_REGULAR ? "not a regular file" : strerror(reason);
}
