// What code or a program printed: the one way tests capture output.
//   capture_output / capture_errors run code in this process with its
//   standard output and error stream (descriptors 1 and 2, so C streams,
//   iostreams and plain writes alike) sent to temporary files;
//   run_command runs a shell command and keeps what it printed;
//   run_program runs a program with a time limit, optionally signalling it.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct CapturedOutput {
    std::string out, err;
};
CapturedOutput capture_output(const std::function<void()> &f);
std::string capture_errors(const std::function<void()> &f);

struct CommandResult {
    int status;       // exit status; 128 + n when signal n ended it; -1 when it did not run
    std::string out;  // its standard output (add 2>&1 to the command for both streams)
};
CommandResult run_command(const std::string &command);

struct ProgramRun {
    std::vector<std::string> args;  // args[0] is the program
    std::vector<std::string> env;   // NAME=VALUE, added to the test's own environment
    std::string cwd;                // working directory (empty: the test's)
    double timeout = 120;           // seconds before it is killed (SIGKILL)
    int signal = 0;                 // a signal to send it...
    double signal_after = 0;        // ...this many seconds after it started,
    bool signal_pending = false;    // or blocked and pending when it starts
};
// Runs the program; `out` holds its standard output and error stream together.
CommandResult run_program(const ProgramRun &run);
