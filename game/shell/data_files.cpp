// Owns file reading for the game's data: pictures, banks, sequence frames and
// tracks all come through here.
#include "game/shell/data_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/cmd/filespec.h"

// Converts the name to a native path, then checks with stat before opening, so a directory, FIFO
// or device is refused without blocking; the size read comes from that stat.
int ReadDataFile(const char *path, std::vector<uint8_t> *bytes)
{
    bytes->clear();
    std::string native = GVU_efs_native_path(path ? path : "");
    struct stat st;
    if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    FILE *f = fopen(native.c_str(), "rb");
    if (!f) return -1;
    bytes->resize((size_t)st.st_size);
    // An empty file skips fread and succeeds with an empty vector.
    size_t got = bytes->empty() ? 0 : fread(bytes->data(), 1, bytes->size(), f);
    // A short read, e.g. a file that shrank after the stat, counts as a failure.
    bool ok = got == bytes->size() && !ferror(f);
    fclose(f);
    if (!ok) bytes->clear();
    return ok ? 0 : -1;
}

int ChangeDataDirectory(const char *dir)
{
    std::string native = GVU_efs_native_path(dir ? dir : "");
    return chdir(native.c_str()) == 0 ? 0 : -1;
}

namespace {

// Reads errno at once, so it must be called before anything else can change it.
std::string failure(const char *what, const std::string &path)
{
    return std::string(what) + " " + path + ": " + strerror(errno);
}

// Makes the rename itself durable: the directory entry is flushed too.
void sync_directory_of(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    // "a/b/c" gives "a/b", "/c" gives "/", and a bare "c" gives ".".
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

} // namespace

int WriteTemporaryBeside(const char *path, std::span<const uint8_t> bytes, std::string *temp, std::string *why)
{
    std::string native = GVU_efs_native_path(path ? path : "");
    *temp = native + ".tmp";
    // O_TRUNC means a temporary file left by an earlier crash is overwritten, not appended to.
    int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (why) *why = failure("cannot create", *temp);
        return -1;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried; a zero-byte or failed write stops the loop, leaving
        // `done` short and the whole write failed.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += (size_t)n;
    }
    bool ok = done == bytes.size() && fsync(fd) == 0;
    if (!ok && why) *why = failure("cannot write", *temp);
    // A close error is reported only when nothing failed before, so the first reason is kept.
    if (close(fd) != 0 && ok) {
        ok = false;
        if (why) *why = failure("cannot write", *temp);
    }
    if (!ok) unlink(temp->c_str());
    return ok ? 0 : -1;
}

int ReplaceWithTemporary(const std::string &temp, const char *path, std::string *why)
{
    std::string native = GVU_efs_native_path(path ? path : "");
    // The temporary file sits in the same directory as the target, so the rename replaces it in
    // one step; on failure the temporary file is removed.
    if (rename(temp.c_str(), native.c_str()) != 0) {
        if (why) *why = failure("cannot replace", native);
        unlink(temp.c_str());
        return -1;
    }
    sync_directory_of(native);
    return 0;
}

int WriteDataFileSafely(const char *path, std::span<const uint8_t> bytes, std::string *why)
{
    std::string temp;
    if (WriteTemporaryBeside(path, bytes, &temp, why) != 0) return -1;
    return ReplaceWithTemporary(temp, path, why);
}
