// What code or a program printed: the one way tests capture output.
//   capture_output / capture_errors run code in this process with its
//   standard output and error stream (descriptors 1 and 2, so C streams,
//   iostreams and plain writes alike) sent to temporary files;
//   run_command runs a shell command and keeps what it printed.
#pragma once
#include <functional>
#include <string>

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
