/*
 * Captures output by pointing descriptors 1 and 2 at temporary files during a call, and runs shell
 * commands or child programs keeping what they print. A Redirect swaps one descriptor and puts it
 * back in finish, and the callers flush the C streams before and after so buffered text lands on
 * the right side. run_program forks, sends the child's two streams to one temporary file and polls
 * for its end, signalling or killing it on time; both runners map ending by signal n to 128 + n.
 */
#include "tests/support/capture.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::string read_all(FILE *f)
{
    std::string text;
    // Rewinds because the position sits at the end after the writes.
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
        // The descriptor copy saved_ keeps the original target while fd_ is pointed at the file.
        dup2(fileno(file_), fd_);
    }
    // Only closes the file; restoring the descriptor is finish's job, so finish must come first.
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
    // Braced initialisation runs left to right, so standard output is restored before the error
    // stream.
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

CommandResult run_program(const ProgramRun &run)
{
    CommandResult r{-1, {}};
    FILE *out = tmpfile();
    // Flushed before fork so buffered text is not printed again by the child.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
        for (const std::string &e : run.env) putenv(const_cast<char *>(e.c_str()));
        if (!run.cwd.empty() && chdir(run.cwd.c_str()) != 0) _exit(127);
        // The signal is blocked, then sent to itself, so it is still pending when the program
        // starts, since execv keeps both the mask and pending signals.
        if (run.signal_pending) {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, run.signal);
            sigprocmask(SIG_BLOCK, &set, nullptr);
            kill(getpid(), run.signal);
        }
        std::vector<char *> argv;
        for (const std::string &a : run.args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bool signalled = false;
    int status = 0;
    // Polls every 20 ms: sends the signal once after signal_after unless it was made pending, and
    // past timeout kills with SIGKILL and reaps.
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (run.signal && !run.signal_pending && !signalled && elapsed >= run.signal_after) {
            kill(pid, run.signal);
            signalled = true;
        }
        if (elapsed >= run.timeout) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) r.status = 128 + WTERMSIG(status);
    // The child wrote through a shared descriptor, so read_all's rewind is needed to read from the
    // start.
    r.out = read_all(out);
    fclose(out);
    return r;
}
