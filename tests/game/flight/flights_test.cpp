// Scripted flights of the real program off-screen in the prairie, with the
// keyboard and with a stick: the craft's pose reported each frame at DETAIL
// level, screenshots from the craft, and a dive that the prairie's ground
// guard holds above the ground.
#include <cmath>

#include "formats/png.h"
#include "scripted_flight.h"

namespace {

// Throttle up while lifting the nose a little, turn right, lift it again,
// throttle off: with the keyboard (Shift, arrows) ...
const char kKeyboardFlight[] =
    "5 key 6 1\n"
    "5 key 74 1\n"
    "14 key 74 0\n"
    "60 key 80 1\n"
    "90 key 80 0\n"
    "120 key 74 1\n"
    "126 key 74 0\n"
    "170 key 6 0\n";

// ... and with a stick (F7 selects it): the lever, the stick pulled back and
// pushed right; two missile presses and a burst of the gun on the way.
const char kStickFlight[] =
    "1 key 152 1\n"
    "1 key 152 0\n"
    "1 joyaxis 2 32767\n"
    "5 joyaxis 2 -32768\n"
    "5 joyaxis 1 20000\n"
    "14 joyaxis 1 0\n"
    "40 joybutton 1 1\n"
    "42 joybutton 1 0\n"
    "44 joybutton 0 1\n"
    "50 joybutton 0 0\n"
    "60 joyaxis 0 20000\n"
    "90 joyaxis 0 0\n"
    "100 joybutton 1 1\n"
    "101 joybutton 1 0\n"
    "120 joyaxis 1 20000\n"
    "126 joyaxis 1 0\n"
    "170 joyaxis 2 32767\n";

float distance2d(const Pose &a, const Pose &b)
{
    return std::hypot(b.position[0] - a.position[0], b.position[2] - a.position[2]);
}

// What both flights must show: the craft leaves its start along its
// heading, climbs while the nose is up, turns right and banks, and climbs
// again.
void expect_the_flight(const Flight &f)
{
    ASSERT_EQ(f.status, 0) << f.out << f.err;
    ASSERT_GE(f.poses.size(), 180u) << f.out;
    const Pose &start = f.at(1), &climbed = f.at(60), &turning = f.at(80), &turned = f.at(110),
               &climbing = f.at(145), &end = f.at(180);
    EXPECT_NEAR(start.position[0], 30400.0f, 1.0f);
    EXPECT_NEAR(start.position[1], -779.0f, 1.0f);
    EXPECT_NEAR(start.position[2], 1195.0f, 1.0f);
    EXPECT_NEAR(start.angles[1], 1.62f, 0.001f);
    // Along heading 1.62: towards -x.
    EXPECT_LT(climbed.position[0], start.position[0] - 600.0f);
    EXPECT_LT(std::fabs(climbed.position[2] - start.position[2]), 0.2f * distance2d(start, climbed));
    EXPECT_GT(f.at(30).angles[0], 0.03f) << "the nose is up";
    EXPECT_GT(climbed.position[1], start.position[1] + 40.0f);
    EXPECT_LT(turning.angles[2], -0.1f) << "banked into the turn";
    EXPECT_LT(turned.angles[1], start.angles[1] - 0.4f) << "turned right";
    EXPECT_GT(climbing.angles[0], 0.1f);
    EXPECT_GT(end.position[1], f.at(120).position[1] + 100.0f);
    EXPECT_GT(distance2d(turned, end), 2000.0f) << "still under way";
    for (const auto &[frame, pose] : f.poses) EXPECT_EQ(pose.energy, 2500) << frame;
}

// The picture at `path`: the upper rows are sky, the lower ones ground, and
// nothing of the craft's own model hangs in front of the eye.
void expect_view_from_the_craft(const std::string &path)
{
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    ASSERT_EQ(png_read_rgba(path, &w, &h, &rgba), 0) << path;
    auto mean = [&](int y0, int y1, int channel) {
        double sum = 0;
        for (int y = y0; y < y1; y++)
            for (int x = 0; x < w; x++) sum += rgba[((size_t)y * w + x) * 4 + channel];
        return sum / ((double)(y1 - y0) * w);
    };
    // Sky: bright and bluish; ground: green over the lower half.
    EXPECT_GT(mean(0, h / 10, 0), 150.0) << path << ": no sky above";
    EXPECT_LT(mean(0, h / 10, 1), mean(0, h / 10, 2)) << path << ": no sky above";
    EXPECT_GT(mean(h / 2, h, 1), mean(h / 2, h, 2) + 10.0) << path << ": no ground below";
}

} // namespace

TEST(Flights, KeyboardFlightInThePrairie)
{
    ASSERT_FALSE(bin_dir().empty());
    std::string shots = testing::TempDir() + "volo_keys_%d.png";
    Flight f = fly("keys", kKeyboardFlight, 180, shots);
    expect_the_flight(f);
    // Climbing out of the town, then banked in the turn.
    for (int frame : {45, 60, 75}) {
        std::string path = testing::TempDir() + "volo_keys_" + std::to_string(frame + kPlayStart) + ".png";
        expect_view_from_the_craft(path);
    }
    for (int frame = 15; frame <= 180 + kPlayStart; frame += 15)
        std::remove((testing::TempDir() + "volo_keys_" + std::to_string(frame) + ".png").c_str());
}

TEST(Flights, StickFlightInThePrairie)
{
    ASSERT_FALSE(bin_dir().empty());
    Flight f = fly("stick", kStickFlight, 180);
    expect_the_flight(f);
    // The game's first missile press launches nothing: it makes the run
    // hostile (the threats hold their fire until then). Bullets leave at
    // most every 0.2 s: one in the six frames the trigger is held.
    EXPECT_EQ(f.frames_of("GV: missile launched by VEHICLEA"), std::vector<int>{100});
    EXPECT_EQ(f.frames_of("GV: bullet fired by VEHICLEA"), std::vector<int>{44});
}

// Nose down at full throttle into the ground: the prairie's ground guard
// holds the craft above it. The fall stops where the ground is reached and
// the craft skims along it, still pushing down; the world lifted it, so it
// neither bounces nor asks for the scrape sound.
TEST(Flights, GroundGuardHoldsADive)
{
    ASSERT_FALSE(bin_dir().empty());
    Flight f = fly("dive", "3 key 6 1\n3 key 81 1\n", 90);
    ASSERT_EQ(f.status, 0) << f.out << f.err;
    EXPECT_TRUE(f.frames_of("GV: sound 18 once on VEHICLEA").empty());
    int held = 0;
    for (int frame = 2; frame <= 90 && !held; frame++)
        if (f.at(frame).velocity[1] < -5.0f && f.at(frame).position[1] >= f.at(frame - 1).position[1]) held = frame;
    ASSERT_GT(held, 0) << "the fall stops";
    EXPECT_LT(f.at(held - 1).position[1], f.at(1).position[1] - 50.0f) << "after a dive";
    for (int frame = held + 1; frame <= 90; frame++) {
        EXPECT_LT(f.at(frame).velocity[1], -5.0f) << frame;
        EXPECT_LT(std::fabs(f.at(frame).position[1] - f.at(frame - 1).position[1]), 10.0f) << frame;
    }
}
