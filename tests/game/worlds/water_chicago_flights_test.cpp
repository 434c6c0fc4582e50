// Scripted flights of the real program off-screen in the water world and in
// chicago: the craft's pose each frame from its DETAIL report, checked
// against the world's bounds and ground, and screenshots from the craft at
// the start, the middle and the end of each flight.
#include <cmath>
#include <functional>

#include "game/worlds/world_positions.h"
#include "tests/game/flight/scripted_flight.h"
#include "tests/game/screenshot.h"
#include "tests/game/worlds/data_world_fixture.h"

namespace {

// A screenshot's pixels in a rectangle of it, rows from the top.
struct Shot : Screenshot {
    // Mean of channel c (0 red, 1 green, 2 blue) over rows y0..y1 and
    // columns x0..x1 (fractions of the picture).
    double mean(double x0, double x1, double y0, double y1, int c) const
    {
        double sum = 0;
        long n = 0;
        each(x0, x1, y0, y1, [&](const unsigned char *p) { sum += p[c], n++; });
        return n ? sum / (double)n : 0.0;
    }
    // Share of the pixels in the rectangle for which `is` holds.
    double share(double x0, double x1, double y0, double y1, const std::function<bool(int, int, int)> &is) const
    {
        long n = 0, yes = 0;
        each(x0, x1, y0, y1, [&](const unsigned char *p) { n++, yes += is(p[0], p[1], p[2]); });
        return n ? (double)yes / (double)n : 0.0;
    }

private:
    template <typename F>
    void each(double x0, double x1, double y0, double y1, F f) const
    {
        for (int y = (int)(y0 * h); y < (int)(y1 * h); y++)
            for (int x = (int)(x0 * w); x < (int)(x1 * w); x++) f(at(x, y));
    }
};

std::string shot_path(const std::string &name, int playFrame)
{
    return testing::TempDir() + "volo_" + name + "_" + std::to_string(playFrame + kPlayStart) + ".png";
}

void remove_shots(const std::string &name, int frames, int every)
{
    for (int frame = every; frame <= frames + kPlayStart; frame += every)
        std::remove((testing::TempDir() + "volo_" + name + "_" + std::to_string(frame) + ".png").c_str());
}

// Frames of play. Full throttle with the nose pushed down: a dive towards
// the kelp and the corals; the nose pulled up: a long climb; the nose eased
// down as the surface comes near, so that the craft comes out level with
// the sea and the islands ahead.
const char kWaterFlight[] =
    "5 key 6 1\n5 key 81 1\n20 key 81 0\n"
    "60 key 74 1\n130 key 74 0\n"
    "215 key 81 1\n241 key 81 0\n";
constexpr int kWaterFrames = 325, kWaterShotEvery = 5;

// Full throttle and a right turn onto the lakefront, south along it past
// the towers, a climb, then a long left turn over the city towards
// downtown.
const char kChicagoFlight[] =
    "5 key 6 1\n5 key 80 1\n65 key 80 0\n"
    "105 key 74 1\n127 key 74 0\n"
    "145 key 73 1\n215 key 73 0\n";
constexpr int kChicagoFrames = 285, kChicagoShotEvery = 5;

class WorldFlights : public DataWorldTest {};

} // namespace

TEST_F(WorldFlights, WaterDiveThenRiseThroughTheSurface)
{
    ASSERT_FALSE(bin_dir().empty());
    // The sea floor, read in this process from the same data.
    ASSERT_TRUE(enter(kWater, "WATFLR"));
    Flight f = fly("water", kWaterFlight, kWaterFrames, testing::TempDir() + "volo_water_%d.png", kWaterShotEvery, "-w -5");
    ASSERT_EQ(f.status, 0) << f.out << f.err;
    ASSERT_GE(f.poses.size(), (size_t)kWaterFrames) << f.out;
    const Pose &start = f.at(1);
    EXPECT_NEAR(start.position[0], -98155.0f, 1.0f);
    EXPECT_NEAR(start.position[1], 4836.0f, 1.0f);
    EXPECT_NEAR(start.position[2], -2362.0f, 1.0f);
    const positions::Rect &sea = positions::kWaterBounds;
    float lowest = start.position[1];
    int surfaced = -1;
    for (const auto &[frame, pose] : f.poses) {
        if (frame < 1) continue;
        SCOPED_TRACE(frame);
        const float *p = pose.position;
        EXPECT_GE(p[0], sea.x0);
        EXPECT_LE(p[0], sea.x1);
        EXPECT_GE(p[2], sea.z0);
        EXPECT_LE(p[2], sea.z1);
        EXPECT_GE(p[1], ground_under(p[0], p[2]) + 11.9f);
        lowest = std::min(lowest, p[1]);
        if (surfaced < 0 && p[1] > (float)positions::kWaterSurfaceY) surfaced = frame;
        if (surfaced >= 0) {
            EXPECT_GT(p[1], (float)positions::kWaterSurfaceY) << "sank back";
        }
    }
    EXPECT_LT(lowest, start.position[1] - 500.0f) << "the dive";
    ASSERT_GT(surfaced, 150) << "never rose through the surface";

    // Under water the view is dim, with no sky: at the start the shark and
    // the kelp, in the middle the corals on the floor (their orange and red
    // the only warm colours down there); at the end the surface layer, its
    // sky bright blue above the sea.
    const auto sky = [](int r, int g, int b) { return b > 170 && b > r + 60; };
    const auto coral = [](int r, int g, int b) { return r > 60 && r > g + 15 && r > b + 30; };
    for (int frame : {5, 80}) {
        Shot s;
        ASSERT_TRUE(s.read(shot_path("water", frame))) << frame;
        EXPECT_LT(s.share(0.25, 0.75, 0.15, 0.5, sky), 0.01) << frame;
        double bright = (s.mean(0, 1, 0.15, 0.78, 0) + s.mean(0, 1, 0.15, 0.78, 1) + s.mean(0, 1, 0.15, 0.78, 2)) / 3;
        EXPECT_LT(bright, 110.0) << frame;
    }
    Shot middle, end;
    ASSERT_TRUE(middle.read(shot_path("water", 80)));
    EXPECT_GT(middle.share(0.25, 0.82, 0.45, 0.95, coral), 0.01) << "no corals in sight";
    ASSERT_TRUE(end.read(shot_path("water", kWaterFrames)));
    EXPECT_GT(end.share(0.25, 0.75, 0.15, 0.5, sky), 0.9) << "no sky above the surface";
    remove_shots("water", kWaterFrames, kWaterShotEvery);
}

TEST_F(WorldFlights, ChicagoAlongTheLakefrontAndIntoTheCity)
{
    ASSERT_FALSE(bin_dir().empty());
    Flight f = fly("chicago", kChicagoFlight, kChicagoFrames, testing::TempDir() + "volo_chicago_%d.png",
                   kChicagoShotEvery, "-h -5");
    ASSERT_EQ(f.status, 0) << f.out << f.err;
    ASSERT_GE(f.poses.size(), (size_t)kChicagoFrames) << f.out;
    const Pose &start = f.at(1);
    EXPECT_NEAR(start.position[0], 33444.0f, 1.0f);
    EXPECT_NEAR(start.position[1], 425.0f, 1.0f);
    EXPECT_NEAR(start.position[2], 6565.0f, 1.0f);
    for (const auto &[frame, pose] : f.poses) {
        SCOPED_TRACE(frame);
        const float *p = pose.position;
        EXPECT_GE(p[0], -16000.0f);
        EXPECT_LE(p[0], 60000.0f);
        EXPECT_GE(p[2], -28000.0f);
        EXPECT_LE(p[2], 36000.0f);
        EXPECT_GT(p[1], 100.0f) << "above the streets";
    }
    // The city at night: buildings beside the promenade at the start, lit
    // windows on the walls passed in the middle, towers ahead at the end.
    // Nothing drawn: the black erase colour, or the haze's dark blue.
    const auto empty = [](int r, int g, int) { return r + g == 0; };
    const auto lit = [](int r, int g, int b) { return r > 150 && g > 100 && b < g - 30; };
    Shot start_shot, middle, end;
    ASSERT_TRUE(start_shot.read(shot_path("chicago", 5)));
    ASSERT_TRUE(middle.read(shot_path("chicago", 125)));
    ASSERT_TRUE(end.read(shot_path("chicago", kChicagoFrames)));
    EXPECT_LT(start_shot.share(0, 1, 0.17, 0.7, empty), 0.5);
    EXPECT_GT(start_shot.share(0, 1, 0.17, 0.7, lit), 0.005);
    EXPECT_GT(middle.share(0, 1, 0.17, 0.7, lit), 0.005);
    EXPECT_LT(end.share(0, 1, 0.17, 0.7, empty), 0.3);
    remove_shots("chicago", kChicagoFrames, kChicagoShotEvery);
}
