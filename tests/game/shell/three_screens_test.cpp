// The three-screen cabinet end to end: three off-screen programs ("-center",
// "-left", "-right") on loopback fly the same scripted game. Every frame a
// side screen draws is the centre's pose of a frame, one after the other,
// and its picture is the centre's view turned by 0.6981311 rad to its side.
// A side screen stopped mid-run: the centre says so once and goes on
// without waiting; started again, the three are in step again.
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/udp.h"
#include "tests/game/background_program.h"
#include "tests/game/program_runner.h"
#include "tests/game/screenshot.h"

namespace {

// 10 frames a second: the briefing and the countdown take the first 7 s of
// a game. F7 selects the stick, its lever idle; the gun starts a game at
// frame 10; once the countdown is over, the lever forward, the nose up, and
// a turn to the right, banked, to the end.
const char kFlight[] =
    "1 key 152 1\n"
    "1 key 152 0\n"
    "1 joyaxis 2 32767\n"
    "10 joybutton 0 1\n"
    "12 joybutton 0 0\n"
    "80 joyaxis 2 -32768\n"
    "80 joyaxis 1 12000\n"
    "84 joyaxis 1 0\n"
    "100 joyaxis 0 15000\n";

constexpr float kSideYaw = 0.6981311f;
const std::string kInStep = "the screens are in step", kAlone = "goes on alone";
constexpr float kWideView = 50.0f * 6.28318f / 360.0f;  // "-wide", as the game converts it

// One line "GV: net FRAME sent|took position ... angles ...".
struct NetLine {
    int frame;
    std::string pose;
};

// The pose lines of `what` ("sent" or "took") in order; with `marker`, also
// how many of them came before the last line containing it.
std::vector<NetLine> net_lines(const std::string &out, const std::string &what, const std::string &marker = "",
                               size_t *before_marker = nullptr)
{
    std::vector<NetLine> lines;
    std::istringstream in(out);
    std::string line, prefix = "GV: net ";
    while (std::getline(in, line)) {
        if (!marker.empty() && line.find(marker) != std::string::npos && before_marker) *before_marker = lines.size();
        if (line.rfind(prefix, 0) != 0) continue;
        int frame = 0, used = 0;
        char word[8] = "";
        if (sscanf(line.c_str() + prefix.size(), "%d %7s %n", &frame, word, &used) != 2 || what != word) continue;
        lines.push_back({frame, line.substr(prefix.size() + used)});
    }
    return lines;
}

class ThreeScreens : public testing::Test {
protected:
    void SetUp() override
    {
        script = testing::TempDir() + "volo_screens_flight_" + std::to_string(getpid()) + ".txt";
        std::ofstream(script) << kFlight;
        port = 21000 + getpid() % 9000;
    }
    void TearDown() override { std::remove(script.c_str()); }

    // The shell command running one screen; `frames` 0 runs until stopped.
    std::string screen(const std::string &role, int frames, int timeout_ms, const std::string &shot = "")
    {
        std::string env = "G_ENV_MSG_VERBOSITY=DETAIL GV_ENV_CLOCK_STEP=0.1 GV_ENV_INPUT_SCRIPT=" + script +
                          " GV_ENV_FRAME_LIMIT=" + std::to_string(frames ? frames : 100000) +
                          " VOLO_NET_DESTINATION=127.255.255.255:" + std::to_string(port) +
                          " VOLO_NET_TIMEOUT=" + std::to_string(timeout_ms);
        if (!shot.empty()) env += " GV_ENV_SCREENSHOT=" + shot;
        return "cd " + bin_dir() + " && exec env GV_ENV_HEADLESS=1 " + env + " " + kVolo + " -" + role + " -wide";
    }
    std::string shot(const std::string &role) { return testing::TempDir() + "volo_screens_" + role + "_" + std::to_string(getpid()) + ".png"; }

    std::string script;
    int port = 0;
};

// Every pose the centre sent once in step was taken by the side screen,
// in order, one per frame of the side screen. The frames just after the
// centre says it is in step may still settle: a side screen that lagged
// behind can answer the centre's first frame late and skip one pose.
constexpr size_t kSettlingFrames = 3;

void expect_in_step(const std::string &centre_out, size_t in_step, const std::string &side_out, const char *side)
{
    size_t from = in_step + kSettlingFrames;
    std::vector<NetLine> sent = net_lines(centre_out, "sent"), took = net_lines(side_out, "took");
    ASSERT_LT(from, sent.size()) << side;
    size_t expected = sent.size() - from;
    ASSERT_GE(took.size(), expected) << side << ": took fewer poses than the centre sent in step";
    size_t first = took.size() - expected;
    for (size_t k = 0; k < expected; k++) {
        ASSERT_EQ(took[first + k].pose, sent[from + k].pose) << side << ": centre frame " << sent[from + k].frame;
        if (k > 0) {
            ASSERT_EQ(took[first + k].frame, took[first + k - 1].frame + 1) << side << ": a frame without a pose";
        }
    }
}

// The picture of a screen.
using Picture = Screenshot;

// Mean difference per channel between the centre's picture and the side's
// picture seen through a camera turned by `yaw` (positive to the left),
// over the band of rows 160 to 320 (clear of the overlay) where the two
// views overlap. -1 when they do not.
double turned_difference(const Picture &centre, const Picture &side, double yaw)
{
    const double f = centre.w / 2.0 / std::tan(kWideView / 2.0);
    const double c = std::cos(yaw), s = std::sin(yaw);
    double sum = 0;
    long count = 0;
    for (int y = 160; y < 320; y++) {
        for (int x = 0; x < centre.w; x++) {
            double u = x + 0.5 - centre.w / 2.0, v = centre.h / 2.0 - (y + 0.5);
            double depth = f * c - u * s;  // along the side camera's axis
            if (depth <= 0) continue;
            double us = f * (u * c + f * s) / depth, vs = f * v / depth;
            int xs = (int)std::floor(us + side.w / 2.0), ys = (int)std::floor(side.h / 2.0 - vs);
            if (xs < 0 || xs >= side.w || ys < 150 || ys >= 330) continue;
            for (int k = 0; k < 3; k++) sum += std::abs(centre.at(x, y)[k] - side.at(xs, ys)[k]);
            count += 3;
        }
    }
    return count > 2000 ? sum / count : -1.0;
}

// The yaw in [0.4, 1.0] rad (by 0.01) under which the side's picture best
// matches the centre's, for a side to the left (+1) or the right (-1).
double best_yaw(const Picture &centre, const Picture &side, int sign, double *best_difference)
{
    double best = 0;
    *best_difference = 1e9;
    for (int i = 40; i <= 100; i++) {
        double d = turned_difference(centre, side, sign * i / 100.0);
        if (d >= 0 && d < *best_difference) *best_difference = d, best = sign * i / 100.0;
    }
    return best;
}

} // namespace

TEST_F(ThreeScreens, SideScreensDrawTheCentresPoseTurned)
{
    constexpr int kCentreFrames = 125;
    BackgroundProgram left, right, centre;
    constexpr int kTimeoutMs = 2000;
    ASSERT_TRUE(left.start(screen("left", 0, kTimeoutMs, shot("left")), "turned_left"));
    ASSERT_TRUE(right.start(screen("right", 0, kTimeoutMs, shot("right")), "turned_right"));
    ASSERT_TRUE(centre.start(screen("center", kCentreFrames, kTimeoutMs, shot("center")), "turned_center"));
    ASSERT_EQ(centre.wait(300), 0) << centre.output();
    // Once the centre is gone each side screen says so and keeps drawing
    // the last pose; then it is stopped.
    for (BackgroundProgram *side : {&left, &right}) {
        auto centre_gone = [](const std::string &out) {
            size_t said = out.rfind("no pose from the centre");
            return said != std::string::npos && said > out.rfind(" took position ");
        };
        EXPECT_TRUE(side->wait_for(centre_gone, 60)) << side->output();
        side->signal(SIGTERM);
        EXPECT_EQ(side->wait(60), 0) << side->output();
    }
    std::string c = centre.output(), l = left.output(), r = right.output();

    // In step from the centre's "in step" on, and never alone after it.
    size_t in_step = 0;
    net_lines(c, "sent", kInStep, &in_step);
    ASSERT_GT(count_of(c, kInStep), 0) << c;
    EXPECT_EQ(c.find(kAlone, c.rfind(kInStep)), std::string::npos) << c;
    EXPECT_GE(net_lines(c, "sent").size(), in_step + 80) << "in step late in the run";
    expect_in_step(c, in_step, l, "left");
    expect_in_step(c, in_step, r, "right");

    // The pictures, of the last pose, banked in the turn: each side's is the
    // centre's turned to its side.
    float pose[6];
    ASSERT_EQ(sscanf(net_lines(c, "sent").back().pose.c_str(), "position %f %f %f angles %f %f %f", &pose[0], &pose[1],
                     &pose[2], &pose[3], &pose[4], &pose[5]),
              6);
    EXPECT_LT(pose[5], -0.1f) << "banked to the right";
    Picture pc, pl, pr;
    ASSERT_TRUE(pc.read(shot("center")));
    ASSERT_TRUE(pl.read(shot("left")));
    ASSERT_TRUE(pr.read(shot("right")));
    double dl = 0, dr = 0;
    double yaw_left = best_yaw(pc, pl, +1, &dl), yaw_right = best_yaw(pc, pr, -1, &dr);
    EXPECT_NEAR(yaw_left, kSideYaw, 0.011) << "difference " << dl;
    EXPECT_NEAR(yaw_right, -kSideYaw, 0.011) << "difference " << dr;
    EXPECT_LT(dl, 12.0);
    EXPECT_LT(dr, 12.0);
    printf("best yaw: left %.2f (difference %.1f; at 0.60 %.1f, at 0.80 %.1f), right %.2f (difference %.1f; at -0.60 "
           "%.1f, at -0.80 %.1f)\n",
           yaw_left, dl, turned_difference(pc, pl, 0.6), turned_difference(pc, pl, 0.8), yaw_right, dr,
           turned_difference(pc, pr, -0.6), turned_difference(pc, pr, -0.8));
    const char *keep = getenv("VOLO_KEEP_OUTPUT");
    if (!(keep && *keep == '1'))
        for (const char *role : {"center", "left", "right"}) std::remove(shot(role).c_str());
}

TEST_F(ThreeScreens, SideScreenStoppedAndStartedAgain)
{
    constexpr int kTimeoutMs = 1500;
    BackgroundProgram centre, left, right, right_again;
    ASSERT_TRUE(centre.start(screen("center", 0, kTimeoutMs), "restart_center"));
    ASSERT_TRUE(left.start(screen("left", 0, kTimeoutMs), "restart_left"));
    ASSERT_TRUE(right.start(screen("right", 0, kTimeoutMs), "restart_right"));
    // `frames` poses sent since the centre last said `marker`, and nothing
    // else since.
    auto sent_after = [](const std::string &marker, int frames) {
        return [marker, frames](const std::string &out) {
            size_t at = out.rfind(marker), other = out.rfind(marker == kInStep ? kAlone : kInStep);
            return at != std::string::npos && (other == std::string::npos || at > other) &&
                   count_of(out.substr(at), " sent position ") >= frames;
        };
    };
    ASSERT_TRUE(centre.wait_for(sent_after(kInStep, 30), 180)) << centre.output();

    right.signal(SIGTERM);
    EXPECT_EQ(right.wait(60), 0) << right.output();
    ASSERT_TRUE(centre.wait_for(sent_after(kAlone, 60), 120)) << centre.output();
    std::string during = centre.output();

    ASSERT_TRUE(right_again.start(screen("right", 0, kTimeoutMs), "restart_right_again"));
    ASSERT_TRUE(centre.wait_for(sent_after(kInStep, 30), 180)) << centre.output();
    centre.signal(SIGTERM);
    EXPECT_EQ(centre.wait(60), 0);
    for (BackgroundProgram *side : {&left, &right_again}) {
        side->signal(SIGTERM);
        EXPECT_EQ(side->wait(60), 0);
    }
    std::string c = centre.output();

    // The stop: said once, and no frame after it waited for the missing
    // screen (one wait timed out for it), while poses went on.
    size_t stopped = during.rfind("NET: ", during.rfind(kAlone));
    EXPECT_EQ(during.substr(stopped, during.find('\n', stopped) + 1 - stopped),
              "NET: 1 of 2 acknowledgements came within 1500 ms; the centre goes on alone\n");
    EXPECT_EQ(count_of(c.substr(stopped), kAlone), 1);
    EXPECT_GE(count_of(during.substr(stopped), " sent position "), 60);
    size_t summary = c.rfind("NET: ");
    int sent = 0, acks = 0, taken = 0, in_step = 0, alone = 0, timed_out = 0;
    ASSERT_EQ(sscanf(c.c_str() + summary,
                     "NET: %d poses sent, %d acknowledgements sent, %d poses taken; %d frames in step, %d alone, %d waits "
                     "timed out",
                     &sent, &acks, &taken, &in_step, &alone, &timed_out),
              6)
        << c.substr(summary);
    EXPECT_GE(alone, 60);
    EXPECT_LE(timed_out, 3) << "the centre waited in more than its start and the stop";

    // Started again: the three in step from the centre's last "in step".
    size_t again = 0;
    net_lines(c, "sent", kInStep, &again);
    expect_in_step(c, again, left.output(), "left");
    expect_in_step(c, again, right_again.output(), "right, started again");
}

// A side screen whose network cannot start (its port held by a program that
// does not share it) says why and runs alone: its own controls fly it.
TEST_F(ThreeScreens, FailedNetworkStartRunsAlone)
{
    GVP_UdpSocket holder;
    ASSERT_EQ(holder.open(), 0);
    ASSERT_EQ(holder.bind((uint16_t)port, false), 0) << holder.error();
    std::string out;
    int status = run(screen("left", 120, 200), &out);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(lines_in_order(out, {"ERROR:  can't bind local address", "SHUTDOWN-----------------------------------------------------"}));
    EXPECT_NE(out.find("; this screen runs alone\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(" took position "), std::string::npos);
    EXPECT_EQ(out.find("NET: 0 poses sent"), std::string::npos) << "no exchange to sum up";
    // The stick's lever, forward from frame 80, moved the craft.
    float x0 = 0, x1 = 0;
    size_t first = out.find("GV: craft "), last = out.rfind("GV: craft ");
    ASSERT_NE(first, last) << out;
    ASSERT_EQ(sscanf(out.c_str() + first, "GV: craft %*d position %f", &x0), 1);
    ASSERT_EQ(sscanf(out.c_str() + last, "GV: craft %*d position %f", &x1), 1);
    EXPECT_GT(std::fabs(x1 - x0), 100.0f) << "the craft did not fly";
}
