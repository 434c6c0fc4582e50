// A program run in the background while a test goes on (a screen of the
// three-screen cabinet, a device simulator): its standard output and error
// go to a file that the test reads as the program runs; it can be sent a
// signal and waited for, and is killed if the test leaves it running.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

class BackgroundProgram {
public:
    BackgroundProgram() = default;
    BackgroundProgram(const BackgroundProgram &) = delete;
    BackgroundProgram &operator=(const BackgroundProgram &) = delete;
    ~BackgroundProgram()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        // VOLO_KEEP_OUTPUT=1 keeps the file, for a look after a failure.
        const char *keep = getenv("VOLO_KEEP_OUTPUT");
        if (!file_.empty() && !(keep && *keep == '1')) std::remove(file_.c_str());
    }

    // Runs the shell command `command` (which should `exec` the program, so
    // that signals reach it); `tag` names its output file.
    bool start(const std::string &command, const std::string &tag)
    {
        file_ = testing::TempDir() + "volo_bg_" + tag + "_" + std::to_string(getpid()) + ".txt";
        std::string full = "exec >" + file_ + " 2>&1; " + command;
        pid_ = fork();
        if (pid_ == 0) {
            execl("/bin/sh", "sh", "-c", full.c_str(), (char *)nullptr);
            _exit(127);
        }
        return pid_ > 0;
    }
    bool running() const { return pid_ > 0; }

    std::string output() const
    {
        std::ifstream in(file_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Waits until `done` holds for the output so far, the program has ended,
    // or `seconds` have passed; returns whether `done` held.
    bool wait_for(const std::function<bool(const std::string &)> &done, double seconds)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (done(output())) return true;
            if (!alive() || std::chrono::steady_clock::now() > end) return done(output());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    void signal(int sig)
    {
        if (pid_ > 0) kill(pid_, sig);
    }

    // Waits for the program to end (killing it after `seconds`); returns its
    // exit status, 128 + n when signal n ended it.
    int wait(double seconds = 60)
    {
        if (pid_ <= 0) return status_;
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }

private:
    bool alive()
    {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == 0) return true;
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }

    pid_t pid_ = -1;
    int status_ = -1;
    std::string file_;
};

// How many times `what` occurs in `text`.
inline int count_of(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) n++;
    return n;
}
