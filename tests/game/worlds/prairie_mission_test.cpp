// The whole mission in the prairie, end to end: a flight through the five
// power buoys and into the portal, then the congratulations and the hall of
// fame. The keyboard script is prepared from the buoys' and the portal's
// positions: the game is run here, in this process, with an autopilot that
// steers at each frame towards the next point of a route through the buoys
// and writes down the keys it presses; then the real program flies the
// recorded script off-screen and is checked in its reports, its screenshots
// and its hall of fame file. The program being deterministic under a fixed
// clock step, it must fly the same flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/keyboard.h"
#include "engine/core/sys.h"
#include "engine/run/loop.h"
#include "formats/file.h"
#include "formats/hof.h"
#include "game/flight/angles.h"
#include "game/flight/keyboard.h"
#include "game/shell/frame_procedure.h"
#include "game/shell/game_init.h"
#include "game/shell/game_state.h"
#include "game/worlds/world_positions.h"
#include "tests/game/program_runner.h"
#include "tests/game/screenshot.h"

namespace {

constexpr char kClockStep[] = "0.0333333";
// Keys in engine codes.
constexpr int kShift = 6, kBrake = 20, kLeft = 73, kRight = 80, kNoseDown = 81, kNoseUp = 74, kSpace = 83;
// The gun on the start screen starts a game (as the other scripted flights).
constexpr int kStartPress = 10, kStartRelease = 12;
// After the portal: the congratulations for 5 s, then the hall of fame.
constexpr int kAfterPortal = 200;

// A point of the route. The craft turns towards it and climbs or dives
// towards its height; it goes on to the next point within `reach` on the
// ground plane, or, for a buoy, once the buoy has been taken.
struct Point {
    float x, y, z, reach;
    bool buoy;
};

Point buoy(int i)
{
    const positions::Point3 &b = positions::kBuoys[i];
    return {(float)b.x, (float)b.y, (float)b.z, 0.0f, true};
}

// Around the masts and towers, over the town at the ceiling, into the
// gorge from its northern end for the third buoy and out at its southern
// end, and into the portal's box from the west.
std::vector<Point> route()
{
    const positions::Point3 &portal = positions::kPortal;
    const positions::Box &box = positions::kPortalBox;
    float portalY = (float)(box.lo.y + box.hi.y) / 2, portalZ = (float)(box.lo.z + box.hi.z) / 2;
    return {
        {25000, -400, 4000, 1500, false},
        buoy(3),
        {21400, -600, 8300, 900, false},
        {22650, -1500, 7000, 700, false},
        {23300, -2600, 4700, 600, false},
        {23800, -3000, 2900, 500, false},
        buoy(2),
        {24500, -2900, -1500, 600, false},
        {24800, -2000, -4500, 700, false},
        {24900, -1300, -6500, 900, false},
        {23000, -400, -10500, 1500, false},
        buoy(1),
        {16000, 100, -21000, 2000, false},
        {6500, -600, -20600, 1500, false},
        buoy(0),
        {-6000, 100, -14000, 2000, false},
        buoy(4),
        {2593, 100, 600, 2000, false},
        {15000, 100, 5500, 2000, false},
        {(float)box.lo.x - 2500, portalY, portalZ, 1200, false},
        {(float)portal.x, portalY, portalZ, 0, false},
    };
}

struct Keys {
    bool throttle = false, brake = false, left = false, right = false, down = false, up = false;
};

// Turns towards the point with the heading's momentum taken into account,
// pitches towards the slope that leads to the point's height, and eases the
// throttle (or brakes) in turns too tight for the speed.
class Autopilot {
public:
    explicit Autopilot(std::vector<Point> points) : points_(std::move(points)) {}

    Keys keys()
    {
        const Observer &o = game.observer;
        advance(o);
        const Point &p = points_[next_];
        float dx = p.x - o.position[0], dz = p.z - o.position[2], dy = p.y - o.position[1];
        float ground = std::sqrt(dx * dx + dz * dz);
        Keys k;
        float wanted = std::atan2(-dx, -dz);
        float error = WrapAngle(wanted - o.angles[1]);
        float turn = error - o.angularVelocity[1] * kTurnLead;
        k.left = turn > kTurnDeadBand;
        k.right = turn < -kTurnDeadBand;
        float slope = std::atan2(dy, ground > 1.0f ? ground : 1.0f);
        if (slope > kMaxClimb) slope = kMaxClimb;
        if (slope < -kMaxDive) slope = -kMaxDive;
        float pitch = slope - o.angles[0] - o.angularVelocity[0] * kTurnLead;
        k.up = pitch > kPitchDeadBand;
        k.down = pitch < -kPitchDeadBand;
        float speed = std::fabs(o.velocity[0]) + std::fabs(o.velocity[2]);
        k.throttle = std::fabs(error) < kEaseTurn;
        k.brake = std::fabs(error) > kTightTurn && speed > kTurnSpeed;
        return k;
    }
    int next() const { return next_; }

private:
    static constexpr float kTurnLead = 7.0f;  // frames of the turn rate still to come when a key is let go
    static constexpr float kTurnDeadBand = 0.01f, kPitchDeadBand = 0.01f;
    static constexpr float kMaxClimb = 0.35f, kMaxDive = 0.38f;
    static constexpr float kEaseTurn = 0.5f, kTightTurn = 0.9f, kTurnSpeed = 30.0f;

    void advance(const Observer &o)
    {
        while (next_ < (int)points_.size() - 1) {
            const Point &p = points_[next_];
            bool passed = p.buoy ? game.run.buoysLeft < buoysAtStart_ - takenSoFar_
                                 : std::hypot(p.x - o.position[0], p.z - o.position[2]) < p.reach;
            if (!passed) return;
            if (p.buoy) takenSoFar_++;
            next_++;
        }
    }

    std::vector<Point> points_;
    int next_ = 0;
    int takenSoFar_ = 0;
    const int buoysAtStart_ = 5;
};

// The script of key presses as the autopilot decides them, and the craft's
// pose at each frame of play, from the game run in this process.
struct Plan {
    std::string script;
    std::vector<std::string> poses;  // the craft's pose as each frame of play begins
    std::vector<std::string> route; // the same with the autopilot's next point, for a failure's message
    std::vector<int> buoyFrames;     // the frames in which a buoy was taken
    int firstPlayFrame = 0, portalFrame = 0, frames = 0;
    int score = 0;
};

class QuietStdout {
public:
    QuietStdout()
    {
        fflush(stdout);
        saved_ = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout()
    {
        fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_;
};

void press(Plan &plan, int frame, int code, bool now, bool before)
{
    if (now == before) return;
    GVI_key_deliver_code(code, now ? 1 : 0);
    plan.script += std::to_string(frame) + " key " + std::to_string(code) + (now ? " 1\n" : " 0\n");
}

// As the program reports it at the start of the frame (its DETAIL line
// "craft N position ... angles ... velocity ...").
std::string pose_line(int frame)
{
    const Observer &o = game.observer;
    char line[256];
    snprintf(line, sizeof line, "craft %d position %.1f %.1f %.1f angles %.4f %.4f %.4f", frame, o.position[0],
             o.position[1], o.position[2], o.angles[0], o.angles[1], o.angles[2]);
    return line;
}

// Runs the game in this process from its start directory, the autopilot
// at the keyboard from the first frame the controls answer until the
// portal is reached; at most `limit` frames.
Plan plan_flight(const std::string &bin, int limit)
{
    Plan plan;
    std::string here = std::filesystem::current_path().string();
    std::filesystem::current_path(bin);
    setenv("GV_ENV_HEADLESS", "1", 1);
    setenv("GV_ENV_CLOCK_STEP", kClockStep, 1);
    GV_sys_set_user_init(GameInitRoutine);
    GV_sys_set_user_frame(FrameProcedure);
    GV_sys_set_user_shutdown(GameShutdownRoutine);
    GV_sys_set_user_keyboard(KeyEvent);
    QuietStdout quiet;
    // The threats shoot once the first buoy has made the run hostile; the
    // craft is unhurt ("-god") so that its flight is the route's alone.
    game.options.godMode = 1;
    GV_sys_init();
    Autopilot pilot(route());
    Keys held;
    bool briefed = false;  // the game has started: the controls went off for the countdown
    for (int done = 0; done < limit;) {
        GV_sys_inq_frame_number(&done);
        int frame = done + 1;  // the frame about to run, as the script numbers it
        if (frame == kStartPress) press(plan, frame, kSpace, true, false);
        if (frame == kStartRelease) press(plan, frame, kSpace, false, true);
        briefed = briefed || (frame > kStartRelease && !game.observer.controlsEnabled);
        bool flying = briefed && game.observer.controlsEnabled && game.run.playState == kPlayRunning;
        if (flying && !plan.firstPlayFrame) plan.firstPlayFrame = frame;
        if (flying) {
            Keys k = pilot.keys();
            press(plan, frame, kShift, k.throttle, held.throttle);
            press(plan, frame, kBrake, k.brake, held.brake);
            press(plan, frame, kLeft, k.left, held.left);
            press(plan, frame, kRight, k.right, held.right);
            press(plan, frame, kNoseDown, k.down, held.down);
            press(plan, frame, kNoseUp, k.up, held.up);
            held = k;
        }
        if (plan.firstPlayFrame) {
            plan.poses.push_back(pose_line(frame));
            plan.route.push_back(plan.poses.back() + " next " + std::to_string(pilot.next()));
        }
        int score = game.run.score, left = game.run.buoysLeft;
        GV_sys_frame();
        if (plan.firstPlayFrame && game.run.buoysLeft == left - 1) plan.buoyFrames.push_back(frame);
        plan.frames = frame;
        if (game.run.score - score >= 75000 && plan.firstPlayFrame) {
            plan.portalFrame = frame;
            plan.score = game.run.score;
            break;
        }
    }
    std::filesystem::current_path(here);
    return plan;
}

// The program's pose reports, without their velocity and energy.
std::vector<std::string> flown(const std::string &out)
{
    std::vector<std::string> poses;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("GV: craft ", 0) != 0) continue;
        size_t velocity = line.find(" velocity");
        poses.push_back(line.substr(4, velocity - 4));
    }
    return poses;
}

int frame_of(const std::string &pose) { return atoi(pose.c_str() + 6); }

// The frames of play whose reports (the lines after the frame's pose)
// contain `what`.
std::vector<int> frames_with(const std::string &out, const std::string &what)
{
    std::vector<int> frames;
    std::istringstream in(out);
    std::string line;
    int frame = 0;
    while (std::getline(in, line)) {
        if (line.rfind("GV: craft ", 0) == 0) frame = frame_of(line.substr(4));
        else if (line.find(what) != std::string::npos) frames.push_back(frame);
    }
    return frames;
}


bool notice_red(int r, int g, int b) { return r > 200 && g < 120 && b < 120 && r > g + 100; }
bool text_orange(int r, int g, int b) { return r > 200 && g > 90 && g < 170 && b < 60; }

constexpr int kShotEvery = 5;

class Shots {
public:
    explicit Shots(std::string pattern) : pattern_(std::move(pattern)) {}
    ~Shots()
    {
        if (getenv("VOLO_KEEP_SHOTS")) return;  // to look at them
        for (int frame = 0; frame <= last_; frame += kShotEvery) std::remove(path(frame).c_str());
    }
    std::string pattern() const { return pattern_; }
    void expect_until(int frame) { last_ = frame; }
    // The most pixels for which `is` holds in the rectangle among the
    // screenshots of frames first..last.
    int most(int first, int last, float x0, float y0, float x1, float y1, bool (*is)(int, int, int)) const
    {
        int best = -1;
        for (int frame = (first + kShotEvery - 1) / kShotEvery * kShotEvery; frame <= last; frame += kShotEvery) {
            Screenshot p;
            if (!p.read(path(frame))) continue;
            best = std::max(best, p.count(x0, y0, x1, y1, is));
        }
        return best;
    }

private:
    std::string path(int frame) const
    {
        std::string p = pattern_;
        return p.replace(p.find("%d"), 2, std::to_string(frame));
    }
    std::string pattern_;
    int last_ = 0;
};

// How many times the prairie's table of the hall of fame holds `score`;
// -1 when the file cannot be read.
int entries_of(const std::string &bin, int score)
{
    std::vector<uint8_t> bytes;
    HofTable table;
    if (fmt_read_file((bin + "/../junk/hof.dat").c_str(), &bytes) != 0 ||
        hof_read(bytes, "hof.dat", &table, nullptr) != 0)
        return -1;
    const int32_t *scores = table.scores[kPrairie];
    return (int)std::count(scores, scores + HOF_ENTRIES, score);
}

}  // namespace

TEST(PrairieMission, FiveBuoysThePortalAndTheHallOfFame)
{
    std::string bin = bin_dir();
    ASSERT_FALSE(bin.empty());
    Plan plan = plan_flight(bin, 6000);
    std::string planned;
    for (size_t i = 0; i < plan.route.size(); i += 15) planned += plan.route[i] + "\n";
    ASSERT_GT(plan.portalFrame, 0) << "the autopilot did not reach the portal; its flight:\n" << planned;
    ASSERT_EQ(plan.buoyFrames.size(), 5u);
    EXPECT_EQ(plan.firstPlayFrame, 136) << "as in the other scripted flights";

    // The program flies the recorded keys, on to the hall of fame.
    int entriesBefore = entries_of(bin, plan.score);
    ASSERT_GE(entriesBefore, 0);
    std::string script = testing::TempDir() + "volo_mission_" + std::to_string(getpid()) + ".txt";
    std::ofstream(script) << plan.script;
    Shots shots(testing::TempDir() + "volo_mission_" + std::to_string(getpid()) + "_%d.png");
    int frames = plan.portalFrame + kAfterPortal;
    shots.expect_until(frames);
    std::string out, err;
    int status = run_game("G_ENV_MSG_VERBOSITY=DETAIL GV_ENV_CLOCK_STEP=" + std::string(kClockStep) +
                              " GV_ENV_FRAME_LIMIT=" + std::to_string(frames) + " GV_ENV_INPUT_SCRIPT=" + script +
                              " GV_ENV_SCREENSHOT_EVERY=" + std::to_string(kShotEvery) +
                              " GV_ENV_SCREENSHOT=" + shots.pattern() + " " + kVolo + " -god",
                          &out, &err);
    std::remove(script.c_str());
    ASSERT_EQ(status, 0) << err;

    // The same flight, frame by frame.
    std::vector<std::string> poses = flown(out);
    ASSERT_FALSE(poses.empty());
    size_t first = 0;
    while (first < poses.size() && frame_of(poses[first]) < plan.firstPlayFrame) first++;
    for (size_t i = 0; i < plan.poses.size(); i++) {
        ASSERT_LT(first + i, poses.size());
        ASSERT_EQ(poses[first + i], plan.poses[i]) << "the program's flight left the planned one";
    }

    // The briefing, the countdown and the start signal before the first
    // frame of play; a buoy's sound and report at each planned frame; the
    // portal opens with the fifth; the thunder as the craft enters it.
    EXPECT_TRUE(lines_in_order(out, {"GV: sound 21 once on VEHICLEA", "GV: sound 15 once on VEHICLEA",
                                     "GV: sound 16 exclusive on VEHICLEA"}));
    EXPECT_EQ(frames_with(out, "GV: sound 16 exclusive on VEHICLEA").front(), plan.firstPlayFrame - 1);
    EXPECT_EQ(frames_with(out, "GV: sound 10 once on VEHICLEA"), plan.buoyFrames);
    EXPECT_EQ(frames_with(out, "GV: power buoy taken").size(), 5u);
    EXPECT_EQ(frames_with(out, "GV: the portal opens"), std::vector<int>{plan.buoyFrames.back()});
    // (The craft is found in the portal's box as the portal is drawn; the
    // next frame's game step ends the mission.)
    EXPECT_EQ(frames_with(out, "GV: sound 16 exclusive on VEHICLEA").back(), plan.portalFrame - 1);

    // "+10" in red over the clock for 2 s after each buoy, and not before
    // the first; "CONGRATULATIONS" in the middle after the portal.
    EXPECT_EQ(shots.most(plan.firstPlayFrame, plan.buoyFrames[0], -0.3f, 0.88f, -0.07f, 1.0f, notice_red), 0);
    for (int b : plan.buoyFrames)
        EXPECT_GT(shots.most(b + 1, b + 60, -0.3f, 0.88f, -0.07f, 1.0f, notice_red), 40) << "after frame " << b;
    int orangeBefore = shots.most(plan.portalFrame - 60, plan.portalFrame, -0.9f, -0.2f, 0.9f, 0.1f, text_orange);
    EXPECT_GT(shots.most(plan.portalFrame + 1, plan.portalFrame + 150, -0.9f, -0.2f, 0.9f, 0.1f, text_orange),
              orangeBefore + 1000);

    // The score: five buoys and the portal, and whatever was shot on the
    // way, entered in the prairie's table of the hall of fame.
    EXPECT_GE(plan.score, 5 * 10000 + 75000);
    EXPECT_EQ(entries_of(bin, plan.score), entriesBefore + 1);
}
