// The motion-base cabinet end to end: build/motionsim stands in for the
// platform on a pseudo-terminal given to the game as COM1, and the game
// ("-ridoda") runs off-screen with a scripted stick. Every frame sends one
// well-formed message: level while the cabinet waits, the craft's attitude
// once the game runs.
//
// The coins of a motion-base cabinet are counted by the arcade I/O board;
// until the board is built, the game runs in a child of this test with the
// coins of one game already counted, as the board would leave them.
#include <array>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>

#include "devices/motion_message.h"
#include "engine/run/loop.h"
#include "game/flight/keyboard.h"
#include "game/shell/frame_procedure.h"
#include "game/shell/game_init.h"
#include "game/shell/game_state.h"
#include "game/shell/options.h"
#include "tests/game/background_program.h"
#include "tests/game/program_runner.h"

namespace {

// 10 frames a second: the briefing and the countdown take the first 7 s of
// the game.
constexpr int kFrames = 120;
constexpr char kClockStep[] = "0.1";

// F7 selects the stick, lever idle; the gun starts the game at frame 3;
// once the countdown is over, the lever forward, the nose up, a turn to the
// right and back.
const char kFlight[] =
    "1 key 152 1\n"
    "1 key 152 0\n"
    "1 joyaxis 2 32767\n"
    "3 joybutton 0 1\n"
    "5 joybutton 0 0\n"
    "75 joyaxis 2 -32768\n"
    "75 joyaxis 1 20000\n"
    "85 joyaxis 1 0\n"
    "90 joyaxis 0 25000\n"
    "110 joyaxis 0 0\n";

// Runs the game in a child process with `env` set and the cabinet's coins
// counted; returns its exit status and fills `out` with what it printed.
int run_motion_game(const std::vector<std::string> &env, std::string *out)
{
    std::string file = testing::TempDir() + "volo_motion_game_" + std::to_string(getpid()) + ".txt";
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        if (chdir(bin_dir().c_str()) != 0) _exit(126);
        for (const std::string &e : env) putenv(strdup(e.c_str()));
        game.cabinet.coins = game.cabinet.coinPrice;
        static const GV_Application app = {ParseOptions, GameInitRoutine, FrameProcedure, GameShutdownRoutine,
                                           KeyEvent};
        GV_sys_set_application(&app);
        char name[] = "volo", option[] = "-ridoda";
        char *argv[] = {name, option, nullptr};
        int status = GV_sys_run(2, argv);
        fflush(nullptr);
        _exit(status);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    *out = s.str();
    std::remove(file.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Message {
    uint16_t codes[3];
};

// The simulator's message lines by number.
std::map<int, Message> messages_of(const std::string &out)
{
    std::map<int, Message> m;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        int n = 0;
        unsigned p, h, r;
        size_t codes = line.find("codes ");
        if (sscanf(line.c_str(), "message %d:", &n) == 1 && codes != std::string::npos &&
            sscanf(line.c_str() + codes, "codes %x %x %x", &p, &h, &r) == 3)
            m[n] = {{(uint16_t)p, (uint16_t)h, (uint16_t)r}};
    }
    return m;
}

// The craft's angles as each frame began.
std::map<int, std::array<float, 3>> craft_angles(const std::string &out)
{
    std::map<int, std::array<float, 3>> a;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        int frame;
        float x, y, z, p, h, r;
        if (sscanf(line.c_str(), "GV: craft %d position %f %f %f angles %f %f %f", &frame, &x, &y, &z, &p, &h, &r) == 7)
            a[frame] = {p, h, r};
    }
    return a;
}

// Distance between two codes on the 16-bit circle.
int code_distance(uint16_t a, uint16_t b)
{
    int d = std::abs((int)a - (int)b);
    return std::min(d, 65536 - d);
}

} // namespace

TEST(MotionProgram, OneMessageAFrameFollowingTheCraft)
{
    BackgroundProgram sim;
    ASSERT_TRUE(sim.start("exec " + std::string(VOLO_BINARY_DIR) + "/motionsim", "motionsim"));
    std::string path;
    ASSERT_TRUE(sim.wait_for([&](const std::string &out) {
        size_t at = out.find(" on /dev/");
        if (at == std::string::npos || out.find(',', at) == std::string::npos) return false;
        path = out.substr(at + 4, out.find(',', at) - at - 4);
        return true;
    }, 30)) << sim.output();

    std::string script = testing::TempDir() + "volo_motion_flight_" + std::to_string(getpid()) + ".txt";
    std::ofstream(script) << kFlight;
    std::string out;
    int status = run_motion_game({"GV_ENV_HEADLESS=1", "G_ENV_MSG_VERBOSITY=DETAIL", "GV_ENV_CLOCK_STEP=" + std::string(kClockStep),
                                  "GV_ENV_FRAME_LIMIT=" + std::to_string(kFrames), "GV_ENV_INPUT_SCRIPT=" + script,
                                  "VOLO_COM1=" + path},
                                 &out);
    std::remove(script.c_str());
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("MOTION: COM1 (" + path + ") at 19200 baud, 8N1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("MOTION: " + std::to_string(kFrames) + " messages sent, 0 dropped\n"), std::string::npos) << out;
    ASSERT_TRUE(sim.wait_for([](const std::string &o) { return count_of(o, "message ") >= kFrames; }, 30));
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.wait(30), 0);
    std::string said = sim.output();
    EXPECT_EQ(said.find("malformed:"), std::string::npos) << said;
    EXPECT_NE(said.find("motionsim: " + std::to_string(kFrames) + " messages, 0 malformed\n"), std::string::npos)
        << said;

    // Frame n sends message n. Before the game (no flight step, no craft
    // line) the platform is level; in the game each message is the attitude
    // the craft had after its flight step, as the next frame reports it.
    std::map<int, Message> messages = messages_of(said);
    std::map<int, std::array<float, 3>> craft = craft_angles(out);
    ASSERT_EQ((int)messages.size(), kFrames);
    int in_game = 0, pitched = 0, rolled = 0;
    for (int frame = 1; frame < kFrames; frame++) {
        const Message &m = messages[frame];
        if (!craft.count(frame)) {
            for (int k = 0; k < 3; k++) EXPECT_EQ(m.codes[k], 0) << "frame " << frame << ": level before the game";
            continue;
        }
        in_game++;
        const std::array<float, 3> &a = craft[frame + 1];
        for (int k = 0; k < 3; k++)
            EXPECT_LE(code_distance(m.codes[k], MotionAngleCode(a[k])), 4) << "frame " << frame << " angle " << k;
        if (std::fabs(a[0]) > 0.1f) pitched++;
        if (std::fabs(a[2]) > 0.1f) rolled++;
    }
    EXPECT_GT(in_game, kFrames - 10);
    EXPECT_GT(pitched, 5) << "the nose up moved the platform";
    EXPECT_GT(rolled, 5) << "the turn rolled the platform";
}
