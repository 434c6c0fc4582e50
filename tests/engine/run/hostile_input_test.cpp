// The real programs, off-screen, against what a hostile user can hand the run
// loop: signals at any time, endless input files and devices, screenshots
// aimed at links, FIFOs and devices, and floating-point traps.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "formats/png.h"
#include "tests/support/capture.h"
#include "tests/tools/tree_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kVolo = std::string(VOLO_BINARY_DIR) + "/volo";
const std::string kViewer = std::string(VOLO_BINARY_DIR) + "/gvview";

class HostileInput : public testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(testing::TempDir()) / ("hostile_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The game off-screen in its view of the generated tree, with these
    // variables besides.
    CommandResult volo(std::vector<std::string> env, int signal = 0, double after = 0, bool pending = false)
    {
        static contentgen_test::TreeCopy tree("hostile");
        EXPECT_TRUE(tree.ok()) << "the data tree could not be generated";
        env.push_back("GV_ENV_HEADLESS=1");
        ProgramRun run{{kVolo}, env};
        run.cwd = tree.bin().string();
        run.timeout = 60;
        run.signal = signal;
        run.signal_after = after;
        run.signal_pending = pending;
        return run_program(run);
    }
    std::string path(const std::string &name) const { return (dir / name).string(); }

    fs::path dir;
};

// The end of what a program printed, enough to see why it failed.
std::string tail(const std::string &out) { return out.size() > 2000 ? "..." + out.substr(out.size() - 2000) : out; }

bool is_png(const std::string &path)
{
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    return png_read_rgba(path, &w, &h, &rgba) == 0 && w == 640 && h == 480;
}

} // namespace

// SIGTERM and SIGINT end the program through its normal stop: the frame
// finishes (its picture is written) and the shutdown runs; also when the
// signal is already pending as the program starts, and while a keyboard
// device floods it.
TEST_F(HostileInput, SignalsEndTheRunThroughItsShutdown)
{
    struct Case {
        const char *what;
        int signal;
        bool pending;
        std::string extra;
    } cases[] = {
        {"SIGTERM while running", SIGTERM, false, ""},
        {"SIGINT while running", SIGINT, false, ""},
        {"SIGTERM before start-up", SIGTERM, true, ""},
        {"SIGTERM under an endless keyboard device", SIGTERM, false, "GV_ENV_DEV_KEYBOARD=/dev/zero"},
    };
    for (const Case &c : cases) {
        std::string shot = path("last.png");
        fs::remove(shot);
        std::vector<std::string> env = {"GV_ENV_SCREENSHOT=" + shot};
        if (!c.extra.empty()) env.push_back(c.extra);
        CommandResult r = volo(env, c.signal, 2.0, c.pending);
        EXPECT_EQ(r.status, 0) << c.what << "\n" << tail(r.out);
        EXPECT_TRUE(is_png(shot)) << c.what << ": the last frame was not written";
    }
}

// Inputs that never end are read a bounded amount: the run reaches its frame
// limit quickly, with a message where the input was refused.
TEST_F(HostileInput, EndlessInputsAreBounded)
{
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    {
        std::ofstream big(path("one_line.txt"));
        big << "1 key 83 1 " << std::string(8 << 20, '7') << "\n2 key 83 0\n";
    }
    struct Case {
        std::string variable, value, message;
    } cases[] = {
        {"GV_ENV_INPUT_SCRIPT", "/dev/zero", "GV_ENV_INPUT_SCRIPT: /dev/zero is not a regular file"},
        {"GV_ENV_INPUT_SCRIPT", path("fifo"), "GV_ENV_INPUT_SCRIPT: " + path("fifo") + " is not a regular file"},
        {"GV_ENV_INPUT_SCRIPT", path("one_line.txt"), ":1: input line longer than 4096 characters"},
        {"GV_ENV_DEV_KEYBOARD", "/dev/zero", ""},
    };
    for (const Case &c : cases) {
        CommandResult r = volo({c.variable + "=" + c.value, "GV_ENV_FRAME_LIMIT=3"});
        EXPECT_EQ(r.status, 0) << c.variable << "=" << c.value << "\n" << tail(r.out);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.variable << "=" << c.value << "\n" << tail(r.out);
    }
}

// A screenshot replaces only a regular file: links, FIFOs and devices named
// by GV_ENV_SCREENSHOT are left as they are, with a message.
TEST_F(HostileInput, ScreenshotWritesOnlyNewOrRegularFiles)
{
    std::ofstream(path("target.txt")) << "keep me";
    std::ofstream(path("old.png")) << "an old picture";
    fs::create_symlink(path("target.txt"), path("link.png"));
    ASSERT_EQ(mkfifo(path("fifo.png").c_str(), 0600), 0);
    // A device node of our own (the null device), so that a fault cannot
    // replace a real one.
    std::string device = "/dev/null";
    if (geteuid() == 0) {
        device = path("null.png");
        ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    }
    struct Case {
        std::string target;
        bool written;
    } cases[] = {{path("new.png"), true}, {path("old.png"), true}, {path("link.png"), false},
                 {path("fifo.png"), false}, {device, false}};
    for (const Case &c : cases) {
        CommandResult r = volo({"GV_ENV_SCREENSHOT=" + c.target, "GV_ENV_FRAME_LIMIT=2"});
        EXPECT_EQ(r.status, 0) << c.target << "\n" << tail(r.out);
        struct stat st;
        ASSERT_EQ(lstat(c.target.c_str(), &st), 0) << c.target;
        if (c.written) {
            EXPECT_TRUE(is_png(c.target)) << c.target;
        } else {
            EXPECT_FALSE(S_ISREG(st.st_mode)) << c.target << " was replaced";
            EXPECT_NE(r.out.find(c.target + " is not a regular file"), std::string::npos) << tail(r.out);
        }
    }
    std::ifstream kept(path("target.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
}

// Floating-point traps cover the engine's and the game's own code, not the
// GL driver: both programs run with them.
TEST_F(HostileInput, FloatingPointTrapsLeaveTheDriverAlone)
{
    CommandResult r = volo({"GV_ENV_TRAP_FP=1", "GV_ENV_FRAME_LIMIT=3"});
    EXPECT_EQ(r.status, 0) << tail(r.out);
    std::string model = std::string(VOLO_SOURCE_DIR) + "/fuzz/corpus/flt/kinds.flt";
    ProgramRun viewer{{kViewer, model}, {"GV_ENV_HEADLESS=1", "GV_ENV_TRAP_FP=1", "GV_ENV_FRAME_LIMIT=3"}};
    viewer.timeout = 60;
    r = run_program(viewer);
    EXPECT_EQ(r.status, 0) << tail(r.out);
}
