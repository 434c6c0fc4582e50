// Shared by the command-language fuzz targets: a scratch directory with a few
// model and command files to find, and a fixed environment restored before
// every input, so that `define` in one input cannot change the next.
//
// Each input runs with the scratch directory as its working directory, and
// the directory the fuzzer was started in is restored after it: libFuzzer
// reads the corpus it was given and writes new inputs between inputs, with
// the relative paths of its command line.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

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
    atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    });
    auto write = [](const char *file, const char *text) {
        FILE *f = fopen((dir + "/" + file).c_str(), "w");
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

// For the life of one input: the fixed environment, a fresh command state
// and the scratch directory as working directory.
class CmdFuzzInput {
public:
    CmdFuzzInput() : started_in_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        static const std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
        const std::string &dir = cmd_fuzz_sandbox();
        if (started_in_ < 0 || chdir(dir.c_str()) != 0) abort();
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
    ~CmdFuzzInput()
    {
        if (fchdir(started_in_) != 0) abort();
        close(started_in_);
    }
    CmdFuzzInput(const CmdFuzzInput &) = delete;
    CmdFuzzInput &operator=(const CmdFuzzInput &) = delete;

private:
    int started_in_;
};

// A crash happens inside an input, in the scratch directory (which is
// removed at exit): libFuzzer is told to write its artifacts in the
// directory it was started in, unless its command line says where.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    for (int i = 1; i < *argc; i++)
        if (!strncmp((*argv)[i], "-artifact_prefix=", 17) || !strncmp((*argv)[i], "-exact_artifact_path=", 21)) return 0;
    static std::string prefix = "-artifact_prefix=" + std::filesystem::current_path().string() + "/";
    static std::vector<char *> args;
    args.assign(*argv, *argv + *argc);
    args.push_back(prefix.data());
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}
