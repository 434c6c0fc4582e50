// The real program, run off-screen from the command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "formats/png.h"
#include "tests/support/capture.h"

namespace {

// Runs a shell command, returns its exit status and fills `output` with
// everything it printed.
int run(const std::string &command, std::string *output)
{
    CommandResult r = run_command(command + " 2>&1");
    *output = r.out;
    return r.status;
}

const std::string kVolo = std::string(VOLO_BINARY_DIR) + "/volo";

} // namespace

TEST(Program, OffScreenRunWritesScreenshot)
{
    std::string shot = testing::TempDir() + "volo_shot.png";
    std::string out;
    int status = run("GV_ENV_HEADLESS=1 GV_ENV_FRAME_LIMIT=30 GV_ENV_SCREENSHOT=" + shot + " " + kVolo, &out);
    EXPECT_EQ(status, 0) << out;
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    ASSERT_EQ(png_read_rgba(shot, &w, &h, &rgba), 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    std::remove(shot.c_str());
}

TEST(Program, PerFrameScreenshotsAndResolution)
{
    std::string dir = testing::TempDir();
    std::string out;
    int status = run("GV_ENV_HEADLESS=1 GV_ENV_FRAME_LIMIT=6 GV_ENV_SCREENSHOT_EVERY=3 GV_ENV_FBF_RESOLUTION=320x200 "
                     "GV_ENV_SCREENSHOT=" + dir + "frame_%d.png " + kVolo, &out);
    EXPECT_EQ(status, 0) << out;
    for (int frame : {3, 6}) {
        int w = 0, h = 0;
        std::vector<unsigned char> rgba;
        std::string path = dir + "frame_" + std::to_string(frame) + ".png";
        ASSERT_EQ(png_read_rgba(path, &w, &h, &rgba), 0) << path;
        EXPECT_EQ(w, 320);
        EXPECT_EQ(h, 200);
        std::remove(path.c_str());
    }
    EXPECT_NE(std::system(("test -e " + dir + "frame_4.png").c_str()), 0);
}

TEST(Program, NoDisplayNamesTheHeadlessSwitch)
{
    std::string out;
    int status = run("env -u DISPLAY -u WAYLAND_DISPLAY -u GV_ENV_HEADLESS " + kVolo, &out);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("GV_ENV_HEADLESS"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

// Characters typed on the terminal reach the engine while no window is open:
// Escape stops the program through the key table.
TEST(Program, ConsoleEscapeStops)
{
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("GV_ENV_HEADLESS", "1", 1);
        setenv("GV_ENV_FRAME_LIMIT", "100000", 1);
        setenv("GV_ENV_REFRESH_DEFAULT", "200", 1);
        execl(kVolo.c_str(), "volo", (char *)nullptr);
        _exit(127);
    }
    // Wait for the start-up message, then type Escape.
    std::string seen;
    char buf[256];
    while (seen.find("initial import request processing complete") == std::string::npos) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, n);
    }
    usleep(100000);
    ASSERT_EQ(write(master, "\x1b", 1), 1);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; i++) usleep(50000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "Escape on the console did not stop the program";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(master);
}

// GV_ENV_DUMP_CONFIG prints the GL configuration and the settings table.
TEST(Program, HardwareVariablesReport)
{
    std::string out;
    int status = run("GV_ENV_HEADLESS=1 GV_ENV_FRAME_LIMIT=1 GV_ENV_DUMP_CONFIG=1 GV_ENV_GLIDE_TMU_COUNT=3 "
                     "GV_ENV_GLIDE_TMU_MIN=1 GV_ENV_TEXTURE_ONE_TMU_EACH=1 GV_ENV_SCREENSHOT_EVERY=0 " + kVolo, &out);
    EXPECT_EQ(status, 0) << out;
    // The settings table with the values in force, and the refused value
    // named once.
    for (const char *line : {"GV: engine settings", "  GV_ENV_GLIDE_TMU_COUNT             = 3  [1..32]",
                             "  GV_ENV_SCREENSHOT_EVERY            = (default: 1)",
                             "GV: Warning: GV_ENV_SCREENSHOT_EVERY = \"0\" is not 1 or more; using the default, 1\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
    EXPECT_EQ(out.find("GV_ENV_SCREENSHOT_EVERY = \"0\""), out.rfind("GV_ENV_SCREENSHOT_EVERY = \"0\"")) << out;
    for (const char *line : {"GVI_sgl_init_hw: textures forced to reside in a single TMU each\n",
                             "GVI_sgl_init_hw: TMU min forced to 1\n", "GVL_sgl_dump_3dfx: 3DFX configuration:\n",
                             "number of boards: 1\n", "board 0:\n", "texelFX chips: 3\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "in\n" << out;
    EXPECT_NE(out.find("TMU count forced from"), std::string::npos) << out;
}
