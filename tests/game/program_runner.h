// Running the real program off-screen on the generated data tree (one per
// test program), and reading what it printed.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/tools/tree_fixture.h"

inline const std::string kVolo = std::string(VOLO_BINARY_DIR) + "/volo";

// Runs a shell command, returns its exit status and fills `out` and `err`
// with what it printed on each stream.
inline int run(const std::string &command, std::string *out, std::string *err = nullptr)
{
    std::string err_file = testing::TempDir() + "volo_stderr_" + std::to_string(getpid());
    FILE *p = popen((command + " 2>" + err_file).c_str(), "r");
    char buf[4096];
    size_t n;
    out->clear();
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
    int status = pclose(p);
    if (err) *err = contentgen_test::capture("cat " + err_file);
    std::remove(err_file.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The start directory of the generated tree.
inline std::string bin_dir()
{
    const std::filesystem::path &tree = contentgen_test::generated_tree();
    return tree.empty() ? std::string() : (tree / "bin").string();
}

// The program run off-screen in the tree's start directory.
inline int run_game(const std::string &env_and_args, std::string *out, std::string *err = nullptr)
{
    return run("cd " + bin_dir() + " && env GV_ENV_HEADLESS=1 " + env_and_args, out, err);
}

// Each of `lines` appears as a whole line of `text`, in this order.
inline ::testing::AssertionResult lines_in_order(const std::string &text, const std::vector<std::string> &lines)
{
    std::vector<std::string> got;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        got.push_back(text.substr(at, end - at));
    }
    auto next = got.begin();
    for (const std::string &line : lines) {
        next = std::find(next, got.end(), line);
        if (next == got.end())
            return ::testing::AssertionFailure() << "missing or out of order: \"" << line << "\" in\n" << text;
        ++next;
    }
    return ::testing::AssertionSuccess();
}
