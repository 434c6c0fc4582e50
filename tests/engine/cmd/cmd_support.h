// Helpers of the command-language tests: capture of standard output and the
// error stream (kept apart), a scratch directory to work in, and environment
// variables that are put back afterwards.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

#include "engine/cmd/cms.h"
#include "engine/core/message.h"
#include "engine/core/settings.h"
#include "tests/support/capture.h"

// Runs f with standard output and the error stream captured (kept apart).
template <class F>
CapturedOutput capture(F &&f)
{
    return capture_output(f);
}

inline void write_file(const std::filesystem::path &path, const std::string &text)
{
    std::filesystem::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Sets environment variables for the life of the object and restores them.
class EnvGuard {
public:
    void set(const std::string &name, const char *value)
    {
        if (!saved_.count(name)) {
            const char *old = getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) setenv(name.c_str(), value, 1);
        else unsetenv(name.c_str());
    }
    void unset(const std::string &name) { set(name, nullptr); }
    ~EnvGuard()
    {
        for (auto &[name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// A scratch directory that is the working directory while the object lives.
class ScratchDir {
public:
    ScratchDir()
    {
        char name[] = "/tmp/cmd_test_XXXXXX";
        path_ = mkdtemp(name);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDir()
    {
        std::filesystem::current_path(old_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_, old_;
};

// Every command test starts from the same state: default messages, nothing
// queued, verify off, no start-up variables, HOME in the scratch directory.
class CmdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.unset("G_ENV_MSG_VERBOSITY");
        env.unset("G_ENV_MSG_FLAGS");
        env.unset("GV_CMD_FILE");
        env.unset("KRO_CMD_FILE_PRE");
        env.unset("KRO_CMD_FILE_POST");
        env.unset("GV_IMPORT_TMESH");
        env.unset("TXTPATH");
        env.unset("GV_ROOT");
        env.set("HOME", dir.path().c_str());
        GVI_settings_read();
        GVI_cms_reset();
        write_file("tank.flt", "");
    }
    void TearDown() override { GVI_cms_reset(); }

    EnvGuard env;
    ScratchDir dir;
};
