// The real program with the arcade I/O board, off-screen: the simulator
// (build/boardsim) is COM1 of a cabinet (GCI_GAMEFRAME, "-gci") with the
// motion-base graph ("-ridoda"). Coins put in through the simulator take
// the start screen from "INSERT COIN" to "PRESS BUTTON TO START", its start
// button starts a game and its stick turns the craft; when the simulator
// hangs up, the game says so once and the keyboard flies the craft. Also the
// program on a desk (the keyboard emulation), and a configuration it cannot
// start with.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "formats/png.h"
#include "tests/game/program_runner.h"

namespace fs = std::filesystem;

namespace {

const std::string kBoardsim = std::string(VOLO_BINARY_DIR) + "/boardsim";
// Slow machines and sanitizer builds: a step of the scenario may take this long.
constexpr double kStepSeconds = 180;

// A program with its standard output and error stream read line by line as
// it runs, and optionally its standard input written to.
class Child {
public:
    ~Child()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {in_, out_})
            if (fd >= 0) close(fd);
    }
    bool start(const std::vector<std::string> &args, const std::vector<std::string> &env, const std::string &cwd)
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
            for (const std::string &e : env) putenv(strdup(e.c_str()));
            std::vector<char *> argv;
            for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
        return pid_ > 0;
    }
    // The next line, or false at the end of the output or after `seconds`.
    bool line(std::string *text, double seconds = kStepSeconds) { return line_by(text, deadline(seconds)); }
    // Reads lines until one satisfies `is`; false when the output ends
    // first or `seconds` pass: a game that goes on printing without the
    // line fails the step rather than holding the test.
    template <class Is>
    bool until(Is &&is, std::string *text = nullptr, double seconds = kStepSeconds)
    {
        Clock::time_point by = deadline(seconds);
        std::string l;
        while (line_by(&l, by))
            if (is(l)) {
                if (text) *text = l;
                return true;
            }
        return false;
    }
    // Waits `ms` while keeping the program's output read, so that a full
    // pipe never holds it up.
    void keep_reading(int ms)
    {
        Clock::time_point by = deadline(ms / 1000.0);
        while (Clock::now() < by && read_some(ms)) {
        }
    }
    void send(const std::string &text) { (void)!write(in_, text.data(), text.size()); }
    void signal(int s) { kill(pid_, s); }
    // Reads the rest of the output and returns the exit status. A program
    // still running after `seconds` is killed (status 128 + SIGKILL).
    int finish(double seconds = kStepSeconds)
    {
        if (in_ >= 0) close(in_);
        in_ = -1;
        Clock::time_point by = deadline(seconds);
        std::string l;
        while (line_by(&l, by)) {
        }
        if (out_ >= 0) kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const std::string &all() const { return all_; }
    // The last lines read, for a failure's message.
    std::string tail(int lines = 40) const
    {
        size_t from = all_.size();
        for (int n = 0; n <= lines; n++) {
            if (from == 0 || (from = all_.rfind('\n', from - 1)) == std::string::npos) return all_;
        }
        return all_.substr(from + 1);
    }

private:
    using Clock = std::chrono::steady_clock;
    static Clock::time_point deadline(double seconds)
    {
        return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }
    // The next line, or false at the end of the output or at `by`.
    bool line_by(std::string *text, Clock::time_point by)
    {
        for (;;) {
            size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                *text = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                all_ += *text + "\n";
                return true;
            }
            long left_ms = std::chrono::duration_cast<std::chrono::milliseconds>(by - Clock::now()).count();
            if (left_ms <= 0 || !read_some((int)std::min<long>(left_ms, 1000))) return false;
        }
    }
    // Reads what the program printed within `ms` into the buffer; false at
    // the end of its output.
    bool read_some(int ms)
    {
        if (out_ < 0) return false;
        pollfd p = {out_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return true;
        char chunk[4096];
        ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) {
            close(out_);
            out_ = -1;
            return false;
        }
        buffer_.append(chunk, (size_t)n);
        return true;
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_, all_;
};

bool starts(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

struct Pose {
    int frame;
    float heading;
};
bool pose_of(const std::string &line, Pose *p)
{
    float x, y, z, pitch;
    return sscanf(line.c_str(), "GV: craft %d position %f %f %f angles %f %f", &p->frame, &x, &y, &z, &pitch,
                  &p->heading) == 6;
}

// How far the heading turned over the poses (it wraps at a full turn).
float turned(const std::vector<Pose> &poses)
{
    float sum = 0;
    for (size_t i = 1; i < poses.size(); i++) {
        float d = poses[i].heading - poses[i - 1].heading;
        sum += d - 6.2831853f * std::round(d / 6.2831853f);
    }
    return sum;
}

// Reads `count` more poses.
std::vector<Pose> poses(Child &game, int count)
{
    std::vector<Pose> got;
    game.until([&](const std::string &l) {
        Pose p;
        if (pose_of(l, &p)) got.push_back(p);
        return (int)got.size() >= count;
    });
    return got;
}

// The largest frame number among the screenshots written so far.
int last_shot(const fs::path &dir)
{
    int last = 0;
    for (const auto &e : fs::directory_iterator(dir)) {
        int n = 0;
        if (sscanf(e.path().filename().c_str(), "board_%d.png", &n) == 1) last = std::max(last, n);
    }
    return last;
}

// Whether the game wrote the screenshot of `frame` within a step's time.
bool wait_for_shot(Child &game, const fs::path &dir, int frame)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStepSeconds);
    while (last_shot(dir) < frame && std::chrono::steady_clock::now() < until) game.keep_reading(20);
    return last_shot(dir) >= frame;
}

// How far the red text at the bottom of the screen reaches to the right of
// the centre, in overlay units: 0 when there is none.
float bottom_text_reach(const std::string &png)
{
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    if (png_read_rgba(png, &w, &h, &rgba) != 0) return -1;
    int right = -1;
    for (int y = (int)(0.93 * h); y < (int)(0.99 * h); y++)
        for (int x = w / 2; x < w; x++) {
            const unsigned char *p = &rgba[((size_t)y * w + x) * 4];
            if (p[0] > 200 && p[1] < 70 && p[2] < 70) right = std::max(right, x);
        }
    return right < 0 ? 0 : (float)(right - w / 2) / (w / 2);
}

} // namespace

TEST(BoardProgram, ACabinetGameWithTheSimulator)
{
    ASSERT_FALSE(bin_dir().empty());
    fs::path shots = fs::path(bin_dir()).parent_path() / "board_shots";
    fs::remove_all(shots);
    fs::create_directories(shots);
    // The right arrow is held from the first frame: it flies the craft once
    // the keyboard takes over.
    std::string script = (shots / "keys.txt").string();
    std::ofstream(script) << "1 key 80 1\n";

    Child board;
    ASSERT_TRUE(board.start({kBoardsim, "--rate", "30", "--script", "-"}, {}, ""));
    std::string line;
    ASSERT_TRUE(board.line(&line, 30));
    char path[256] = {};
    ASSERT_EQ(sscanf(line.c_str(), "boardsim: board on %255[^,],", path), 1) << line;

    Child game;
    ASSERT_TRUE(game.start({kVolo, "-gci", "-ridoda", "-com2"},
                           {"GV_ENV_HEADLESS=1", "G_ENV_MSG_VERBOSITY=DETAIL", "GV_ENV_CLOCK_STEP=0.125",
                            "GV_ENV_SCREENSHOT=" + (shots / "board_%d.png").string(), "GV_ENV_SCREENSHOT_EVERY=2",
                            "GV_ENV_INPUT_SCRIPT=" + script, "GCI_GAMEFRAME=1", std::string("VOLO_COM1=") + path,
                            "VOLO_COM2=/nonexistent/motion-base"},
                           bin_dir()));

    // The coin screen is up for a few frames; then four coins.
    ASSERT_TRUE(game.until([](const std::string &l) { return l == "Using GCI firmware Version 0.93"; })) << game.tail();
    ASSERT_TRUE(wait_for_shot(game, shots, 12)) << game.tail();
    board.send("coin 4\n");
    ASSERT_TRUE(game.until([](const std::string &l) { return l == "COIN detected: 4"; })) << game.tail();
    // The start screen for a few frames; then the start button, held until
    // the game begins.
    ASSERT_TRUE(wait_for_shot(game, shots, last_shot(shots) + 12)) << game.tail();
    board.send("press GCI_START_1\n");
    ASSERT_TRUE(game.until([](const std::string &l) { return starts(l, "GV: craft "); })) << game.tail();
    board.send("release GCI_START_1\n");
    // Once the countdown is over, the stick to the left.
    ASSERT_TRUE(game.until([](const std::string &l) { return l == "GV: sound 16 exclusive on VEHICLEA"; }))
        << game.tail();
    board.send("stick 100 121\n");
    ASSERT_EQ(poses(game, 10).size(), 10u) << game.tail();
    std::vector<Pose> by_board = poses(game, 20);
    ASSERT_EQ(by_board.size(), 20u) << game.tail();
    // The simulator hangs up.
    board.send("close\n");
    ASSERT_TRUE(game.until([](const std::string &l) { return starts(l, "GCI: "); }, &line)) << game.tail();
    EXPECT_EQ(line, std::string("GCI: the board's line COM1 (") + path +
                        "): the line was hung up; the keyboard flies the craft from now on");
    ASSERT_EQ(poses(game, 30).size(), 30u) << game.tail();  // the turn to the left dies away
    std::vector<Pose> by_keys = poses(game, 20);
    ASSERT_EQ(by_keys.size(), 20u) << game.tail();
    game.signal(SIGTERM);
    EXPECT_EQ(game.finish(), 0) << game.tail();
    EXPECT_EQ(board.finish(), 0) << board.all();

    const std::string &out = game.all();
    EXPECT_TRUE(lines_in_order(out, {"gciSerInit: COM1 (" + std::string(path) + ") at 19200 baud, 8N1",
                                     "Using GCI firmware Version 0.93",
                                     "GCI calibration OK;   JoyZmin=19  JoyAmid=121  JoyBmid=130", "COIN detected: 1",
                                     "COIN detected: 2", "COIN detected: 3", "COIN detected: 4"}));
    size_t said = 0;
    for (size_t at = 0; (at = out.find("GCI: the board's line", at)) != std::string::npos; at++) said++;
    EXPECT_EQ(said, 1u) << "one message";
    EXPECT_EQ(out.find("COIN detected: 5"), std::string::npos);

    // The stick to the left turns the craft left (its heading grows); the
    // right arrow then turns it right.
    EXPECT_GT(turned(by_board), 0.2f);
    EXPECT_LT(turned(by_keys), -0.2f);
    EXPECT_GT(by_keys.front().frame, by_board.back().frame) << "the game went on";

    // What the player saw before the game: the coin screen, then the start
    // screen, each text blinking at the bottom. "PRESS BUTTON TO START" is
    // the wider.
    int first_game_frame = 0;
    {
        std::istringstream in(out);
        Pose p;
        while (std::getline(in, line))
            if (pose_of(line, &p)) {
                first_game_frame = p.frame;
                break;
            }
    }
    std::vector<std::pair<int, float>> texts;
    for (int frame = 2; frame < first_game_frame; frame += 2) {
        float reach = bottom_text_reach((shots / ("board_" + std::to_string(frame) + ".png")).string());
        if (reach > 0) texts.push_back({frame, reach});
    }
    ASSERT_GE(texts.size(), 2u);
    float narrow = texts.front().second, wide = texts.back().second;
    EXPECT_LT(narrow + 0.05f, wide) << "INSERT COIN first, PRESS BUTTON TO START last";
    int changes = 0;
    for (size_t i = 1; i < texts.size(); i++) {
        EXPECT_TRUE(std::fabs(texts[i].second - narrow) < 0.02f || std::fabs(texts[i].second - wide) < 0.02f)
            << "frame " << texts[i].first;
        changes += std::fabs(texts[i].second - texts[i - 1].second) > 0.02f;
    }
    EXPECT_EQ(changes, 1) << "from one screen to the other once";
    fs::remove_all(shots);
}

TEST(BoardProgram, DeskAndABadConfiguration)
{
    ASSERT_FALSE(bin_dir().empty());
    // Without GCI_GAMEFRAME the board files of the data tree make the
    // keyboard and joystick emulations; the coin key counts coins (one for
    // each report made while it is held).
    std::string script = (fs::path(bin_dir()).parent_path() / "desk_keys.txt").string();
    std::ofstream(script) << "3 key 23 1\n4 key 23 0\n";
    std::string out;
    int status = run_game("GV_ENV_FRAME_LIMIT=6 GV_ENV_CLOCK_STEP=0.125 GV_ENV_INPUT_SCRIPT=" + script + " " + kVolo +
                              " -gci",
                          &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(lines_in_order(out, {"gciDetermineConfig:  Unable to find joystick",
                                     "GCI calibration OK;   JoyZmin=19  JoyAmid=121  JoyBmid=130",
                                     "                      GainZ=100    GainA=100    GainB=100",
                                     "\t               Coin=4     Time=90", "COIN detected: 1"}))
        << out;

    // A configuration the board interface cannot start with ends the
    // program at start-up.
    fs::path junk = fs::path(bin_dir()).parent_path() / "junk";
    fs::path config = junk / "config.dat";
    fs::path kept = junk / "config.dat.kept";
    fs::rename(config, kept);
    std::ofstream(config) << "keyboard=1\n";
    status = run_game("GV_ENV_FRAME_LIMIT=3 " + kVolo + " -gci", &out);
    fs::remove(config);
    fs::rename(kept, config);
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(lines_in_order(out, {"gciLoadConfig: Unable to read com_port number",
                                     "gciDetermineConfig: Unable to load Game Params",
                                     "gciOpen: gciDetermineConfig failed", "GCI failed to init."}))
        << out;
}
