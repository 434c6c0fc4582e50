// Shared by the command-language fuzz targets: a scratch directory with a few
// model and command files to find, and a fixed environment restored before
// every input, so that `define` in one input cannot change the next.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/cmd/cms.h"
#include "engine/run/loop.h"

inline const std::string &cmd_fuzz_sandbox()
{
    static std::string dir;
    if (!dir.empty()) return dir;
    // In memory where possible: a file rewritten for every input would wait on the disk.
    std::string name = access("/dev/shm", W_OK) == 0 ? "/dev/shm/cmd_fuzz_XXXXXX" : "/tmp/cmd_fuzz_XXXXXX";
    if (!mkdtemp(name.data())) abort();
    dir = name;
    if (chdir(dir.c_str()) != 0) abort();
    atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    });
    auto write = [](const char *file, const char *text) {
        FILE *f = fopen(file, "w");
        if (!f) abort();
        fputs(text, f);
        fclose(f);
    };
    write("tank.flt", "");
    write("b.obj", "");
    write("kroinit.cmd", "define K 1\nimport file=tank.flt name=T\n");
    write("nested.cmd", "echo $0\nsource kroinit.cmd\n");
    return dir;
}

// Inputs that could name device or kernel files (which may block) are skipped.
inline bool cmd_fuzz_acceptable(const std::string &text)
{
    return text.find("/dev") == std::string::npos && text.find("/proc") == std::string::npos &&
           text.find("/sys") == std::string::npos;
}

inline void cmd_fuzz_reset()
{
    static const std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    const std::string &dir = cmd_fuzz_sandbox();
    clearenv();
    setenv("PATH", path.c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    setenv("GV_ROOT", dir.c_str(), 1);
    setenv("DIRS", ". sub;other", 1);
    setenv("MODEL", "/a/b/tank.flt", 1);
    GVI_cms_reset();
    // As in a running engine, so that `quit` requests a stop instead of exiting.
    GV_sys_set_run_state(GV_RUN_RUNNING);
}
