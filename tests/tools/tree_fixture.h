// The generated data tree shared by the tests: under CTest the one that the
// setup test wrote (VOLO_TEST_TREE), read-only; a test program run by hand
// generates its own once, into a temporary directory removed at exit.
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
    static const std::filesystem::path shared = [] {
        const char *given = getenv("VOLO_TEST_TREE");
        std::error_code ec;
        if (given && *given && std::filesystem::is_directory(std::filesystem::path(given) / "bin", ec))
            return std::filesystem::path(given);
        return std::filesystem::path();
    }();
    if (!shared.empty()) return shared;
    static TempDir dir("tree");
    static bool ok = run(contentgen_binary() + " --force " + dir.path().string() + " >/dev/null") == 0;
    static const std::filesystem::path none;
    return ok ? dir.path() : none;
}

// A private view of the shared tree for a test that runs the game, which
// writes into it (the hall of fame, tracks): directories are made afresh,
// files are links to the shared tree's, except the ones the game writes,
// which are copied. The game replaces files through a temporary file and a
// rename, so a write replaces the link and never reaches the shared file.
class TreeCopy {
public:
    explicit TreeCopy(const std::string &tag) : dir_(tag) {
        namespace fs = std::filesystem;
        const fs::path &tree = generated_tree();
        ok_ = !tree.empty();
        if (!ok_) return;
        for (const fs::directory_entry &e : fs::recursive_directory_iterator(tree)) {
            fs::path to = dir_.path() / fs::relative(e.path(), tree);
            if (e.is_directory()) fs::create_directories(to);
            else if (written_by_game(e.path(), tree)) fs::copy_file(e.path(), to);
            else fs::create_symlink(e.path(), to);
        }
    }
    bool ok() const { return ok_; }
    const std::filesystem::path &path() const { return dir_.path(); }
    std::filesystem::path bin() const { return dir_.path() / "bin"; }

private:
    static bool written_by_game(const std::filesystem::path &file, const std::filesystem::path &tree) {
        std::filesystem::path rel = std::filesystem::relative(file, tree);
        return *rel.begin() == "track" || *rel.begin() == "bin" || rel == std::filesystem::path("junk/hof.dat");
    }
    TempDir dir_;
    bool ok_ = false;
};

} // namespace contentgen_test
