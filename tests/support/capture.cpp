#include "tests/support/capture.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string read_all(FILE *f)
{
    std::string text;
    rewind(f);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    return text;
}

// Sends descriptor `fd` to a temporary file while it lives.
class Redirect {
public:
    explicit Redirect(int fd) : fd_(fd), file_(tmpfile()), saved_(dup(fd))
    {
        dup2(fileno(file_), fd_);
    }
    ~Redirect() { fclose(file_); }
    std::string finish()
    {
        dup2(saved_, fd_);
        close(saved_);
        return read_all(file_);
    }

private:
    int fd_;
    FILE *file_;
    int saved_;
};

} // namespace

CapturedOutput capture_output(const std::function<void()> &f)
{
    fflush(stdout);
    fflush(stderr);
    Redirect out(1), err(2);
    f();
    fflush(stdout);
    fflush(stderr);
    return {out.finish(), err.finish()};
}

std::string capture_errors(const std::function<void()> &f)
{
    fflush(stderr);
    Redirect err(2);
    f();
    fflush(stderr);
    return err.finish();
}

CommandResult run_command(const std::string &command)
{
    CommandResult r{-1, {}};
    fflush(stdout);
    FILE *p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = pclose(p);
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) r.status = 128 + WTERMSIG(status);
    return r;
}
