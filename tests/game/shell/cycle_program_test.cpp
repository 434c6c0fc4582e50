// A whole arcade cycle of the real program, off-screen on its own copy of
// the generated tree, with a scripted stick and a deterministic clock: the
// attract screens with the hall of fame, the start, the briefing and the
// countdown 3-2-1-0, the clock from 01:30:00, the energy bar and the score,
// the clock running out, "GAME OVER", the score entered with the stick and
// the button, the table shown, and back to the start screen; afterwards
// hof.dat holds the name.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "formats/hof.h"
#include "game/shell/game_state.h"
#include "tests/game/program_runner.h"
#include "tests/game/screenshot.h"

namespace fs = std::filesystem;

namespace {

// 8 frames a second: frame n is at n / 8 s, and blinking texts show on the
// frames n with n mod 4 of 2 or 3.
constexpr char kClockStep[] = "0.125";
constexpr int kFrames = 1080;

// The stick is selected (F7) with its lever at idle: the craft stays at
// rest. The gun starts a game at 12 s, in the attract screens' second
// phase. Once the hall of fame asks for the name (frame 891), the stick
// pushed forward runs the cursor from "T" down to "A"; each pull back moves
// it 32 a frame: 7 frames to "C", 6 more to "E"; the gun takes each letter.
const char kScript[] =
    "1 key 152 1\n"
    "1 key 152 0\n"
    "1 joyaxis 2 32767\n"
    "96 joybutton 0 1\n"
    "98 joybutton 0 0\n"
    "895 joyaxis 1 -32768\n"
    "965 joyaxis 1 0\n"
    "966 joybutton 0 1\n"
    "967 joybutton 0 0\n"
    "968 joyaxis 1 32767\n"
    "975 joyaxis 1 0\n"
    "976 joybutton 0 1\n"
    "977 joybutton 0 0\n"
    "978 joyaxis 1 32767\n"
    "984 joyaxis 1 0\n"
    "985 joybutton 0 1\n"
    "986 joybutton 0 0\n";

// The prairie's table begins with five positive scores; below them every
// score is negative, so the game's score of 0 ranks sixth and is named.
HofTable seed()
{
    HofTable t = hof_default_table();
    const char *names[8] = {"ACE", "ZAP", "FLY", "AIR", "TOP", "WIN", "JET", "SKY"};
    const int32_t best[5] = {180000, 150000, 125000, 100000, 85000};
    for (int b = 0; b < HOF_BLOCKS; b++) {
        for (int i = 0; i < HOF_ENTRIES; i++) t.scores[b][i] = i < 5 ? best[i] : -10 * (i - 4);
        for (int s = 0; s < 8; s++) hof_set_name(&t, b, s, names[s]);
    }
    return t;
}

using Shot = Screenshot;

bool gold(int r, int g, int b) { return r > 180 && g > 90 && g < 170 && b < 90; }
bool red(int r, int g, int b) { return r > 200 && g < 70 && b < 70; }
bool orange(int r, int g, int b) { return r > 200 && g > 90 && g < 170 && b < 60; }
bool countdown_orange(int r, int g, int b) { return r > 170 && g > 30 && g < 130 && b < 60; }
bool blue(int r, int g, int b) { return b > 200 && b > r + 50; }
bool white(int r, int g, int b) { return r > 235 && g > 235 && b > 235; }
bool bar_blue(int r, int g, int b) { return b > 150 && b > g && b > r + 40; }
bool radar_green(int r, int g, int b) { return g > 180 && r < 90 && b < 90; }

} // namespace

TEST(CycleProgram, AWholeArcadeCycle)
{
    ASSERT_FALSE(bin_dir().empty());
    // The tree's own hof.dat stays untouched: the copy's files are links to
    // the tree's, and the game replaces hof.dat by renaming a new file over it.
    contentgen_test::TempDir copy("cycle");
    ASSERT_EQ(contentgen_test::run("cp -al " + contentgen_test::generated_tree().string() + "/. " + copy.path().string()), 0);
    fs::path hof = copy.path() / "junk" / "hof.dat";
    fs::remove(hof);
    const HofTable seeded = seed();
    const std::vector<uint8_t> seed_bytes = hof_write(seeded);
    std::ofstream(hof, std::ios::binary).write((const char *)seed_bytes.data(), (std::streamsize)seed_bytes.size());
    std::string script = (copy.path() / "script.txt").string();
    std::ofstream(script) << kScript;
    std::string shots = (copy.path() / "cycle_%d.png").string();

    std::string out, err;
    int status = run("cd " + (copy.path() / "bin").string() +
                         " && env GV_ENV_HEADLESS=1 G_ENV_MSG_VERBOSITY=DETAIL GV_ENV_CLOCK_STEP=" + kClockStep +
                         " GV_ENV_FRAME_LIMIT=" + std::to_string(kFrames) + " GV_ENV_INPUT_SCRIPT=" + script +
                         " GV_ENV_SCREENSHOT_EVERY=10 GV_ENV_SCREENSHOT=" + shots + " " + kVolo,
                     &out, &err);
    ASSERT_EQ(status, 0) << out << err;

    // The game's frames are those the craft flew in (its pose is reported
    // as each begins); the sounds follow the pose of their frame.
    std::vector<int> played;
    int start_signal = -1, frame = 0;
    {
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            if (sscanf(line.c_str(), "GV: craft %d ", &frame) == 1) played.push_back(frame);
            if (line == "GV: sound 16 exclusive on VEHICLEA") start_signal = frame;
        }
    }
    ASSERT_FALSE(played.empty()) << out;
    EXPECT_EQ(played.front(), 97) << "the gun starts the game on the next frame";
    EXPECT_EQ(played.back() - played.front() + 1, (int)played.size()) << "one game";
    EXPECT_TRUE(lines_in_order(out, {"GV: sound 21 once on VEHICLEA", "GV: sound 15 once on VEHICLEA",
                                     "GV: sound 15 once on VEHICLEA", "GV: sound 15 once on VEHICLEA",
                                     "GV: sound 16 exclusive on VEHICLEA"}));
    EXPECT_EQ(start_signal, 97 + 32) << "3, 2, 1, 0 a second apart, the clock a second after the 0";
    EXPECT_EQ(played.back(), start_signal + 720 + 41) << "90 s on the clock, then 5 s and a frame of GAME OVER";

    // The name is in the table at rank 6; the old eighth score is listed
    // ninth without a name; the other worlds are as they were.
    std::ifstream in(hof, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    HofTable after;
    ASSERT_EQ(hof_read(bytes, "hof.dat", &after, nullptr), 0);
    const int32_t expected[10] = {180000, 150000, 125000, 100000, 85000, 0, -10, -20, -30, -40};
    for (int i = 0; i < 10; i++) EXPECT_EQ(after.scores[kPrairie][i], expected[i]) << i;
    const char *names[8] = {"ACE", "ZAP", "FLY", "AIR", "TOP", "ACE", "WIN", "JET"};
    for (int s = 0; s < 8; s++) EXPECT_EQ(hof_name(after, kPrairie, s), names[s]) << s;
    EXPECT_EQ(memcmp(after.scores[kCanyon], seeded.scores[kCanyon], sizeof seeded.scores[0]), 0);
    EXPECT_FALSE(fs::exists(hof.string() + ".tmp"));

    // What the player saw.
    auto shot = [&](int n) {
        Shot s;
        EXPECT_TRUE(s.read((copy.path() / ("cycle_" + std::to_string(n) + ".png")).string())) << n;
        return s;
    };
    struct Look {
        int frame;
        const char *what;
        float x0, y0, x1, y1;
        bool (*is)(int, int, int);
        int at_least;  // pixels; 0: none at all
    } looks[] = {
        {50, "the hall of fame's title", -0.3f, 0.82f, 0.3f, 0.93f, gold, 300},
        {50, "PRESS BUTTON TO START", -0.5f, -0.96f, 0.5f, -0.86f, red, 300},
        {50, "no radar in the attract screens", -0.95f, -0.9f, -0.5f, -0.35f, radar_green, 0},
        {100, "the countdown's 3", -0.16f, -0.22f, 0.16f, 0.22f, countdown_orange, 1000},
        {110, "the briefing", -0.8f, 0.4f, 0.8f, 0.62f, red, 300},
        {130, "the clock", -0.1f, 0.84f, 0.4f, 0.99f, blue, 300},
        {130, "the score", 0.55f, 0.89f, 0.95f, 0.99f, blue, 200},
        {130, "the energy bar", -0.1f, -0.96f, 0.5f, -0.92f, bar_blue, 300},
        {130, "the radar", -0.95f, -0.9f, -0.5f, -0.35f, radar_green, 100},
        {830, "the last seconds in red", -0.1f, 0.84f, 0.4f, 0.99f, red, 300},
        {870, "GAME OVER", -0.6f, -0.06f, 0.6f, 0.11f, orange, 1000},
        {930, "the name being entered", -0.3f, -0.39f, 0.3f, -0.29f, white, 50},
        {1000, "the name entered", -0.3f, -0.39f, 0.3f, -0.29f, orange, 100},
        {1070, "PRESS BUTTON TO START again", -0.5f, -0.96f, 0.5f, -0.86f, red, 300},
        {1070, "the hall of fame again", -0.3f, 0.82f, 0.3f, 0.93f, gold, 300},
        {1070, "no radar after the game", -0.95f, -0.9f, -0.5f, -0.35f, radar_green, 0},
    };
    for (const Look &l : looks) {
        int n = shot(l.frame).count(l.x0, l.y0, l.x1, l.y1, l.is);
        if (l.at_least) EXPECT_GE(n, l.at_least) << l.what << " in frame " << l.frame;
        else EXPECT_EQ(n, 0) << l.what << " in frame " << l.frame;
    }
    // The clock stands during the countdown (only lines of the flash cross
    // it at frame 120) and runs once it is over (from frame 129).
    auto changed = [&](int a, int b) {
        std::vector<bool> ma = shot(a).mask(-0.1f, 0.84f, 0.4f, 0.99f, blue);
        std::vector<bool> mb = shot(b).mask(-0.1f, 0.84f, 0.4f, 0.99f, blue);
        int n = 0;
        for (size_t i = 0; i < ma.size(); i++) n += ma[i] != mb[i];
        return n;
    };
    EXPECT_LT(changed(100, 120), 40);
    EXPECT_GT(changed(130, 140), 200);
}
