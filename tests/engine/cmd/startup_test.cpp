// The start-up file through the engine's run loop in a program of its own (a
// child process running the loop without an application): a kroinit.cmd in
// the working directory defines variables (one of them an engine setting,
// which must be in effect because the file runs before the engine reads its
// environment), echoes and queues imports; the queue is processed at the end
// of initialisation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/sys.h"
#include "engine/run/loop.h"
#include "tests/engine/cmd/cmd_support.h"

namespace {

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the engine's loop for one frame in a child process started in the
// scratch directory, its output in out.txt and err.txt; its exit status.
int run_program()
{
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        for (const char *v : {"GV_CMD_FILE", "KRO_CMD_FILE_PRE", "KRO_CMD_FILE_POST", "G_ENV_MSG_VERBOSITY",
                              "G_ENV_MSG_FLAGS", "GV_IMPORT_TMESH"})
            unsetenv(v);
        setenv("GV_ENV_HEADLESS", "1", 1);
        setenv("GV_ENV_FRAME_LIMIT", "1", 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!freopen("/dev/null", "r", stdin) || !freopen("out.txt", "w", stdout) ||
            !freopen("err.txt", "w", stderr))
            _exit(126);
        GV_sys_set_application(nullptr);
        char name[] = "engine";
        char *argv[] = {name, nullptr};
        int rc = GV_sys_run(1, argv);
        fflush(stdout);
        fflush(stderr);
        _exit(rc);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The error stream without the line naming the graphics driver.
std::string engine_messages()
{
    std::istringstream in(slurp("err.txt"));
    std::string line, kept;
    while (std::getline(in, line))
        if (line.rfind("GV: Environment - ", 0) != 0) kept += line + "\n";
    return kept;
}

TEST(Startup, KroinitRunsBeforeTheEngineAndQueuesImports)
{
    ScratchDir dir;
    write_file("tank.flt", "");
    write_file("model.dxf", "");
    write_file("kroinit.cmd", "# start-up file\n"
                              "define WORLD prairie\n"
                              "define ORDER 7; define GV_ENV_SCREENSHOT shot.png\n"
                              "echo starting $WORLD in $0\n"
                              "import file=tank.flt name=TANK drawing_order=ORDER\n"
                              "import file=model.dxf name=MODEL \\\n"
                              "       scale=(2, 2, 2)\n"
                              "show import name=TANK\n"
                              "unimport name=TANK   /* the reader of this one arrives later */\n"
                              "echo queued\n");
    ASSERT_EQ(run_program(), 0);
    EXPECT_EQ(slurp("out.txt"), "starting prairie in kroinit.cmd\n"
                                "List of data importation requests for name TANK:\n"
                                "\n"
                                "import file=tank.flt\n"
                                "    name=TANK\n"
                                "    structure=off structure_depth=-1 auto_hierarchy=off\n"
                                "    retain_comments=off\n"
                                "    smooth_line=off smooth_point=off smooth_polygon=off\n"
                                "    scaling=(1.000000,1.000000,1.000000)\n"
                                "    position=(0.000000,0.000000,0.000000)\n"
                                "    attitude=(0.000000,0.000000,0.000000)\n"
                                "    origin_offset_state=off, tmesh=off\n"
                                "    purge=on texture=on\n"
                                "    ignore_color=off shading=off \n"
                                "    alpha_method=unset, alpha_threshold=-1\n"
                                "    lighting=on mtl_retain=off\n"
                                "    hlhsr=on\n"
                                "    geometry=off\n"
                                "    geometry_name=<null>\n"
                                "    drawing_order=7\n"
                                "removing request for name TANK, file tank.flt\n"
                                "queued\n");
    EXPECT_EQ(engine_messages(), "GV: Error: no db importer for file: model.dxf: \n"
                                 "GV: initial import request processing complete\n");
    // The screenshot variable defined by the file reached the engine.
    EXPECT_TRUE(std::filesystem::exists("shot.png"));
}

TEST(Startup, NoStartUpFilePrintsNothing)
{
    ScratchDir dir;
    ASSERT_EQ(run_program(), 0);
    EXPECT_EQ(slurp("out.txt"), "");
    EXPECT_EQ(engine_messages(), "GV: initial import request processing complete\n");
}

TEST(Startup, QuitInTheStartUpFileEndsTheProgram)
{
    ScratchDir dir;
    write_file(".kroinit", "echo before\nquit\necho after\n");
    write_file("kroinit.cmd", "echo never\n");
    ASSERT_EQ(run_program(), 0);
    EXPECT_EQ(slurp("out.txt"), "before\n");
    EXPECT_EQ(engine_messages(), "");
}

} // namespace
