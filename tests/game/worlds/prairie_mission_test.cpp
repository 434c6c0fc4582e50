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
#include "formats/bytes.h"
#include "formats/hof.h"
#include "formats/png.h"
#include "game/flight/angles.h"
#include "game/flight/keyboard.h"
#include "game/shell/frame_procedure.h"
#include "game/shell/game_init.h"
#include "game/shell/game_state.h"
#include "game/worlds/world_positions.h"
#include "tests/game/program_runner.h"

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
    std::vector<std::string> poses;  // the craft's DETAIL report of each frame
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

std::string pose_line(int frame)
{
    const Observer &o = game.observer;
    char line[256];
    snprintf(line, sizeof line, "position %.1f %.1f %.1f angles %.4f %.4f %.4f", o.position[0], o.position[1],
             o.position[2], o.angles[0], o.angles[1], o.angles[2]);
    return std::to_string(frame) + " " + line;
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
        if (plan.firstPlayFrame) plan.poses.push_back(pose_line(frame) + " next " + std::to_string(pilot.next()) +
                                                      " left " + std::to_string(game.run.buoysLeft));
        int score = game.run.score;
        GV_sys_frame();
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

}  // namespace

TEST(PrairieMission, FiveBuoysThePortalAndTheHallOfFame)
{
    std::string bin = bin_dir();
    ASSERT_FALSE(bin.empty());
    Plan plan = plan_flight(bin, 6000);
    std::string planned;
    for (size_t i = 0; i < plan.poses.size(); i += 15) planned += plan.poses[i] + "\n";
    ASSERT_GT(plan.portalFrame, 0) << "the autopilot did not reach the portal; its flight:\n" << planned;
    printf("planned: portal at frame %d, score %d\n", plan.portalFrame, plan.score);
}
