// The generated data tree shared by the tests of one test program: the
// generator runs once, into a temporary directory removed at exit.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "tests/support/capture.h"

namespace contentgen_test {

inline std::string contentgen_binary() { return std::string(VOLO_BINARY_DIR) + "/contentgen"; }

// Runs a shell command, returns its exit status (-1 when it did not run).
inline int run(const std::string &cmd) { return run_command(cmd).status; }

// Runs a command and returns what it printed on stdout.
inline std::string capture(const std::string &cmd) { return run_command(cmd).out; }

inline bool have_tool(const std::string &name) { return run("command -v " + name + " >/dev/null 2>&1") == 0; }

class TempDir {
public:
    explicit TempDir(const std::string &tag) {
        path_ = std::filesystem::temp_directory_path() / ("contentgen_" + tag + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The tree, generated on first use; empty path when generation failed.
inline const std::filesystem::path &generated_tree() {
    static TempDir dir("tree");
    static bool ok = run(contentgen_binary() + " --force " + dir.path().string() + " >/dev/null") == 0;
    static const std::filesystem::path none;
    return ok ? dir.path() : none;
}

} // namespace contentgen_test
