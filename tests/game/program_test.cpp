// The real program, run off-screen on a generated data tree from its start
// directory (bin/): the usage text, start-up and shutdown in every world, the
// fatal error of a missing world directory, and the engine's run-loop
// features as the game uses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pty.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "formats/png.h"
#include "tests/game/program_runner.h"

namespace {

// The exact usage text the program must print on standard output, byte for byte, including the
// leading spaces and tabs. Any change to the program's help text has to be copied here.
const char kUsage[] =
    " USAGE : volo [options]\n"
    "\t-p : force load of prairie alone\n"
    "\t-t : force load of tunnel alone\n"
    "\t-c : force load of canyon alone\n"
    "\t-w : force load of water alone\n"
    "\t-h : force load of chicago alone\n"
    "\t-2 : complexity level 2\n"
    "\t-3 : complexity level 3\n"
    "\t-4 : complexity level 4\n"
    "\t-5 : complexity level 5\n"
    "\t-? : help\n"
    "\t-buoy\t: buoys on\n"
    " \t-snd    : authorize sound\n"
    "\t-cd     : authorize cd music track 1\n"
    "\t-play   : force immediate start of playback\n"
    "\t-wide\t: force wide angle of view\n"
    "\t-center : 3 screen TCP center\n"
    "\t-left   : 3 screen TCP left\n"
    "\t-right  : 3 screen TCP right\n"
    "\t-mmx\t: play the Intel MMX bilboard\n"
    "\t-intel  : play the Intel Pentium bilboard\n"
    "\t-animal : play the animal bilboard\n"
    "\t-ridoda : motion base control for Ridoda Inc.\n"
    "\t-gci    : gci joystick control\n"
    "\t-sbflip : invert spaceball controls\n"
    "\t-god    : no damage\n"
    "\t-sissy  : no fighting\n"
    "\t-ross   : 3 screens identical views\n"
    "\t-cinema : cinemascope reduced screen height\n"
    "\t-scr1/4 : quareter screen\n"
    " \t-scr1/16: sixteenth screen\n"
    " \t-vcrp\t: mode vcr on\n"
    " \t-com1-3\t: select com port (motion base)\n";

// lines_in_order compares whole lines, so each banner must match its full output line, dashes
// included.
const char kCommonLines[] = "LOAD COMMON JUNK-----------------------------------------------------";
const char kDashes[] = "-------------------------------------------------";
const char kShutdown[] = "SHUTDOWN-----------------------------------------------------";

} // namespace

// The help is expected wherever -? stands: first, after other options, before an unknown option,
// or last. Each time the program must exit with status 0 and write nothing to standard error.
TEST(Program, UsageTextWhereverTheQuestionMarkStands)
{
    for (const char *args : {"-?", "-c -? -5", "-? -bogus -t", "-snd -wide -?"}) {
        std::string out, err;
        // DISPLAY is removed, yet status 0 is expected. The help path is therefore taken before
        // the display check that NoDisplayNamesTheHeadlessSwitch expects to fail with status 1.
        EXPECT_EQ(run("env -u DISPLAY " + kVolo + " " + args, &out, &err), 0) << args;
        EXPECT_EQ(out, kUsage) << args;
        EXPECT_EQ(err, "") << args;
    }
}

TEST(Program, StartsEveryWorldAndShutsDown)
{
    // With an empty bin_dir, run_game's cd would get no directory, so the test stops here instead.
    ASSERT_FALSE(bin_dir().empty()) << "the data tree could not be generated";
    struct Case {
        const char *args;
        std::vector<std::string> world_lines;
        // This message is cut out of the error stream before the trouble words are searched for,
        // because it contains "Error" itself.
        const char *message;  // expected on the error stream, or null
    } cases[] = {
        {"", {"INIT PRAIRIE-----------------------------------------------------", "BANK prairie.t97 ", kDashes,
              "name=FIB000.3df", "name=FIB084.3df", "name=LAK000.3df", "name=LAK018.3df", "name=SLO000.3df",
              "name=SLO007.3df"}, nullptr},
        {"-c", {"INIT CANYON-----------------------------------------------------", "name=FAL000.3df",
                "name=FAL007.3df"},
         "GV: Error: cms_import_major: syntax error in \"scale=(6.0, 6.0, 6.0\""},
        {"-t", {"INIT TUNNEL-----------------------------------------------------"}, nullptr},
        {"-w", {"INIT WATER-----------------------------------------------------"}, nullptr},
        {"-h", {"INIT CHICAGO-----------------------------------------------------"}, nullptr},
        {"-5 -animal", {"INIT PRAIRIE-----------------------------------------------------", "name=BIL000.3df",
                        "name=BIL059.3df", "name=SLO000.3df"}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        std::string out, err;
        // Ten frames of 0.033 s each keep the run short and make it end the same way every time.
        EXPECT_EQ(run_game(std::string("GV_ENV_FRAME_LIMIT=10 GV_ENV_CLOCK_STEP=0.033 ") + kVolo + " " + c.args, &out,
                           &err),
                  0)
            << out << err;
        // Every world loads the common bank first. So each expected list starts with the common
        // lines, then the world's own lines, then the shutdown.
        std::vector<std::string> lines = {kCommonLines, "BANK junk.t97 ", kDashes, "name=DIG000.3df",
                                          "name=DIG009.3df"};
        lines.insert(lines.end(), c.world_lines.begin(), c.world_lines.end());
        lines.push_back(kShutdown);
        EXPECT_TRUE(lines_in_order(out, lines));
        // sizeof counts the terminating NUL, so out.size() - sizeof kShutdown starts exactly at
        // the shutdown line plus its trailing newline.
        EXPECT_EQ(out.substr(out.size() - sizeof kShutdown), std::string(kShutdown) + "\n") << "shutdown comes last";
        // Every file the loaders name is there: the engine reports nothing
        // but the canyon's malformed request.
        for (const char *trouble : {"unable to open", "cannot be read", "could not", "failed", "Error"}) {
            // err is copied again for each trouble word, so the expected message is removed on
            // every pass. If the message is missing, the EXPECT_NE fails once per word.
            std::string rest = err;
            if (c.message) {
                size_t at = rest.find(c.message);
                EXPECT_NE(at, std::string::npos) << err;
                if (at != std::string::npos) rest.erase(at, strlen(c.message));
            }
            EXPECT_EQ(rest.find(trouble), std::string::npos) << trouble << " in\n" << err;
            EXPECT_EQ(out.find(trouble), std::string::npos) << trouble << " in\n" << out;
        }
    }
}

// A start directory whose tree lacks the prairie ends through the fatal
// error, with the shutdown, status -1.
TEST(Program, MissingWorldDirectoryIsFatal)
{
    ASSERT_FALSE(bin_dir().empty());
    contentgen_test::TempDir root("no_prairie");
    std::filesystem::create_directories(root.path() / "bin");
    // cp -al hard-links only the junk directory into the new root. The prairie data is therefore
    // absent, while the common load can still succeed.
    ASSERT_EQ(contentgen_test::run("cp -al " + (contentgen_test::generated_tree() / "junk").string() + " " +
                                   (root.path() / "junk").string()),
              0);
    std::string out;
    int status = run("cd " + (root.path() / "bin").string() + " && env GV_ENV_HEADLESS=1 GV_ENV_FRAME_LIMIT=5 " +
                         kVolo,
                     &out);
    // The program's exit status of -1 reaches the shell as its low eight bits, 255.
    EXPECT_EQ(status, 255);
    EXPECT_TRUE(lines_in_order(out, {kCommonLines, "Error in function LoadPrairie.", kShutdown}));
    // Nothing at all: the common load is the one that fails.
    status = run("cd " + (root.path() / "bin").string() + " && rm -rf ../junk && env GV_ENV_HEADLESS=1 " + kVolo,
                 &out);
    // rm -rf ../junk removes only the copy's hard links; the generated tree's files keep their
    // data. This run has nothing to load at all.
    EXPECT_EQ(status, 255);
    // kCommonLines is not among the expected lines, so whether it is printed before the failure is
    // left unchecked.
    EXPECT_TRUE(lines_in_order(out, {"Error in function LoadCommonJunk.", kShutdown}));
}

TEST(Program, OffScreenRunWritesScreenshot)
{
    ASSERT_FALSE(bin_dir().empty());
    std::string shot = testing::TempDir() + "volo_shot.png";
    std::string out;
    // GV_ENV_SCREENSHOT_EVERY is not set here, and the path has no %d. One file is expected at
    // that path after 30 frames, at the default 640x480.
    int status = run_game("GV_ENV_FRAME_LIMIT=30 GV_ENV_SCREENSHOT=" + shot + " " + kVolo, &out);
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
    ASSERT_FALSE(bin_dir().empty());
    std::string dir = testing::TempDir();
    std::string out;
    // With a frame limit of 6 and a screenshot every 3 frames, files are expected for frames 3 and
    // 6. The %d is replaced by the frame number, and both shots are 320x200.
    int status = run_game("GV_ENV_FRAME_LIMIT=6 GV_ENV_SCREENSHOT_EVERY=3 GV_ENV_FBF_RESOLUTION=320x200 "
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
    // Frame 4 is not a multiple of 3, so its file must not exist. test -e returns nonzero when the
    // path is missing.
    EXPECT_NE(std::system(("test -e " + dir + "frame_4.png").c_str()), 0);
}

TEST(Program, NoDisplayNamesTheHeadlessSwitch)
{
    std::string out, err;
    // Every way to get a display is removed, including the headless switch. The program must exit
    // with 1 and print exactly one error line naming the switch.
    int status = run("env -u DISPLAY -u WAYLAND_DISPLAY -u GV_ENV_HEADLESS " + kVolo, &out, &err);
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("GV_ENV_HEADLESS"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(out, "");
}

// Characters typed on the terminal reach the engine while no window is open:
// Escape stops the program through the key table, and the game shuts down.
TEST(Program, ConsoleEscapeStops)
{
    ASSERT_FALSE(bin_dir().empty());
    std::string start = bin_dir();
    int master = -1;
    // forkpty gives the child a terminal, so bytes written to master arrive as typed console
    // input. master is also where its output is read.
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // _exit keeps the forked child from running exit handlers or flushing stdio buffers copied
        // from the test process. Status 126 marks a failed chdir and 127 a failed exec.
        if (chdir(start.c_str()) != 0) _exit(126);
        setenv("GV_ENV_HEADLESS", "1", 1);
        // A frame limit this high cannot end the run within the wait below, so only the Escape key
        // can stop it.
        setenv("GV_ENV_FRAME_LIMIT", "100000", 1);
        setenv("GV_ENV_REFRESH_DEFAULT", "200", 1);
        execl(kVolo.c_str(), "volo", (char *)nullptr);
        _exit(127);
    }
    // Wait until the start world is loaded, then type Escape.
    std::string seen;
    char buf[256];
    // read blocks until output arrives. It returns 0 or less once the child's side of the terminal
    // is closed, which ends the wait early.
    while (seen.find("name=SLO007.3df") == std::string::npos) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, n);
    }
    // A 100 ms pause after the last load line comes before Escape is typed.
    usleep(100000);
    ASSERT_EQ(write(master, "\x1b", 1), 1);
    int status = 0;
    // The child is polled up to 100 times at 50 ms intervals, about 5 s in all.
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; i++) usleep(50000);
    // If the child is still running, it is killed and reaped so no process outlives the test, and
    // the test then fails.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "Escape on the console did not stop the program";
    }
    // The rest of the output, including the shutdown line, is drained until read reports the
    // terminal closed.
    while (true) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, n);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(seen.find("SHUTDOWN---"), std::string::npos) << seen;
    close(master);
}

TEST(Program, HardwareVariablesReport)
{
    ASSERT_FALSE(bin_dir().empty());
    std::string out, err;
    // GV_ENV_DUMP_CONFIG asks for the hardware configuration report. The other variables force the
    // TMU count, the TMU minimum, and one TMU per texture, and each forced setting is expected to
    // be announced.
    int status = run_game("GV_ENV_FRAME_LIMIT=1 GV_ENV_DUMP_CONFIG=1 GV_ENV_GLIDE_TMU_COUNT=3 "
                          "GV_ENV_GLIDE_TMU_MIN=1 GV_ENV_TEXTURE_ONE_TMU_EACH=1 " + kVolo, &out, &err);
    EXPECT_EQ(status, 0) << out;
    // These lines may appear on either stream, so both are searched together.
    std::string all = out + err;
    for (const char *line : {"GVI_sgl_init_hw: textures forced to reside in a single TMU each\n",
                             "GVI_sgl_init_hw: TMU min forced to 1\n", "GVL_sgl_dump_3dfx: 3DFX configuration:\n",
                             "number of boards: 1\n", "board 0:\n", "texelFX chips: 3\n"})
        EXPECT_NE(all.find(line), std::string::npos) << line << "in\n" << all;
    // Only the beginning of this line is checked; the rest of its wording is not fixed by the
    // test.
    EXPECT_NE(all.find("TMU count forced from"), std::string::npos) << all;
}
