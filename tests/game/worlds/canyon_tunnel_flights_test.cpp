// Scripted flights of the real program off-screen in the canyon ("-c") and
// the tunnel ("-t") from their start positions: the craft's pose of every
// frame is checked against the ground it flies over (read in this process
// from the same data tree), and screenshots from the craft show what the
// player sees there.
#include <cmath>
#include <filesystem>

#include "engine/cmd/cms.h"
#include "engine/core/surface.h"
#include "engine/run/loop.h"
#include "tests/game/flight/scripted_flight.h"
#include "tests/game/screenshot.h"

namespace {

class Engine : public testing::Environment {
public:
    void SetUp() override { GV_sys_init(); }
};
const testing::Environment *const kEngine = testing::AddGlobalTestEnvironment(new Engine);

// The surface `name` of a world's model, imported in this process from the
// world's directory of the tree the program runs on.
GV_Sur *world_surface(const char *dir, const char *import, const char *name)
{
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(bin_dir()) / ".." / dir);
    testing::internal::CaptureStderr();
    GV_cms_execute(import);
    testing::internal::GetCapturedStderr();
    std::filesystem::current_path(old);
    GV_Sur *sur = nullptr;
    GV_sur_inq_by_name(name, &sur);
    return sur;
}

// A screenshot of the program's frame `frame`, with the mean colour of a
// band of rows and the count of pixels of a kind.
struct Picture : Screenshot {
    // Mean red, green and blue of rows y0..y1 (0 at the top).
    std::vector<double> mean(int y0, int y1) const
    {
        std::vector<double> m(3, 0.0);
        for (int y = y0; y < y1; y++)
            for (int x = 0; x < w; x++)
                for (int c = 0; c < 3; c++) m[c] += at(x, y)[c];
        for (double &v : m) v /= (double)(y1 - y0) * w;
        return m;
    }
    // Pixels of a kind in the middle of the picture, clear of the overlay's
    // clock, icons, radar and compass.
    template <typename F>
    int count_in_middle(F is) const
    {
        int n = 0;
        for (int y = h / 8; y < h * 2 / 3; y++)
            for (int x = w / 6; x < w * 5 / 6; x++) n += is(at(x, y));
        return n;
    }
    // Mean red, green and blue of the pixels that are not black (where
    // something was drawn).
    std::vector<double> drawn_mean() const
    {
        std::vector<double> m(3, 0.0);
        int n = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            if (rgba[i] + rgba[i + 1] + rgba[i + 2] < 10) continue;
            for (int c = 0; c < 3; c++) m[c] += rgba[i + c];
            n++;
        }
        for (double &v : m) v /= n ? n : 1;
        return m;
    }
};

Picture shot(const std::string &pattern, int playFrame)
{
    Picture p;
    std::string path = pattern;
    path.replace(path.find("%d"), 2, std::to_string(playFrame + kPlayStart));
    EXPECT_TRUE(p.read(path)) << path;
    return p;
}

void remove_shots(const std::string &pattern, int frames)
{
    for (int frame = 15; frame <= frames + kPlayStart; frame += 15) {
        std::string path = pattern;
        path.replace(path.find("%d"), 2, std::to_string(frame));
        std::remove(path.c_str());
    }
}

// Full throttle along the canyon from the start: the nose down a little,
// then up again to fly low over the river, under the first arch, until the
// floor rises towards the second arch and the craft skims it.
const char kCanyonFlight[] =
    "5 key 6 1\n"
    "60 key 81 1\n"
    "68 key 81 0\n"
    "120 key 74 1\n"
    "128 key 74 0\n";

// Full throttle down the tunnel: the nose up off the start's dive, a touch
// right into the hall, the nose up again past the spotlights, left into the
// exit chamber's light and on into the tube beyond.
const char kTunnelFlight[] =
    "1 key 74 1\n"
    "14 key 74 0\n"
    "5 key 6 1\n"
    "20 key 80 1\n"
    "25 key 80 0\n"
    "200 key 74 1\n"
    "208 key 74 0\n"
    "290 key 73 1\n"
    "306 key 73 0\n";

bool waterfall(const unsigned char *p) { return p[2] > 200 && p[0] > 170; }

} // namespace

TEST(WorldFlights, CanyonFromTheStartToTheSecondArch)
{
    ASSERT_FALSE(bin_dir().empty());
    std::string shots = testing::TempDir() + "volo_canyon_%d.png";
    const int frames = 420;
    Flight f = fly("canyon", kCanyonFlight, frames, shots, 15, "-c");
    ASSERT_EQ(f.status, 0) << f.out << f.err;
    ASSERT_GE(f.poses.size(), (size_t)frames);
    GV_Sur *terrain = world_surface("canyon", "import file=canter.flt name=CANTER structure=on geometry=on", "CANTER");
    ASSERT_NE(terrain, nullptr);

    const Pose &start = f.at(0), &end = f.at(frames - 1);
    EXPECT_EQ(std::vector<float>(start.position, start.position + 3), (std::vector<float>{28480, 3076, 10202}));
    EXPECT_NEAR(start.angles[1], -0.73f, 1e-4f);
    // Inside the terrain's square, never less than 12 above it (the pose is
    // printed to a tenth).
    float lowest = 1e9f;
    for (const auto &[frame, pose] : f.poses) {
        const float *p = pose.position;
        EXPECT_TRUE(p[0] > -20000 && p[0] < 80000 && std::fabs(p[2]) < 40000) << frame;
        const float from[3] = {p[0], p[1] + 10000.0f, p[2]};
        GV_SurCell *cell = nullptr;
        GV_sur_inq_cell_3d(terrain, from, &cell);
        float h = 0;
        ASSERT_EQ(GV_sur_inq_height(cell, p[0], p[2], &h), 0) << frame;
        EXPECT_GE(p[1], h + 12.0f - 0.1f) << frame;
        lowest = std::min(lowest, p[1] - h);
    }
    EXPECT_LT(lowest, 100.0f) << "it flew low over the floor";
    EXPECT_GT(std::hypot(end.position[0] - start.position[0], end.position[2] - start.position[2]), 20000.0f);
    EXPECT_FALSE(f.frames_of("GV: sound 18 once on VEHICLEA").empty()) << "the rising floor was met";

    // Red rock under a violet sky, the waterfall at the head of the canyon
    // ahead, growing as the craft nears it.
    Picture first = shot(shots, 15), middle = shot(shots, 210), late = shot(shots, 375);
    for (const Picture *p : {&first, &middle}) {
        std::vector<double> m = p->mean(0, p->h);
        EXPECT_GT(m[0], m[2] + 25.0) << "red rock";
    }
    std::vector<double> sky = first.mean(0, first.h / 10);
    EXPECT_GT(sky[2], sky[0] + 20.0) << "sky above";
    int falls[3] = {first.count_in_middle(waterfall), middle.count_in_middle(waterfall), late.count_in_middle(waterfall)};
    EXPECT_GT(falls[0], 100);
    EXPECT_GT(falls[1], falls[0]);
    EXPECT_GT(falls[2], 2 * falls[1]);
    remove_shots(shots, frames);
}

TEST(WorldFlights, TunnelThroughTheHallAndTheExitLight)
{
    ASSERT_FALSE(bin_dir().empty());
    std::string shots = testing::TempDir() + "volo_tunnel_%d.png";
    const int frames = 600;
    Flight f = fly("tunnel", kTunnelFlight, frames, shots, 15, "-t");
    ASSERT_EQ(f.status, 0) << f.out << f.err;
    ASSERT_GE(f.poses.size(), (size_t)frames);
    GV_Sur *floor = world_surface("tunnel", "import file=tunnel.flt name=TUNNEL structure=on geometry=on", "TUNNEL");
    ASSERT_NE(floor, nullptr);

    const Pose &start = f.at(0), &end = f.at(frames - 1);
    EXPECT_NEAR(start.position[0], 41974.0f, 1.0f);
    EXPECT_NEAR(start.position[2], -67000.0f, 100.0f) << "pushed off the end wall behind it";
    // Over the floor between the tunnel's ends, never less than 30 above it.
    bool atTheExit = false;
    for (const auto &[frame, pose] : f.poses) {
        const float *p = pose.position;
        EXPECT_TRUE(p[2] >= -138559.0f && p[2] <= -67000.0f) << frame;
        GV_SurCell *cell = nullptr;
        GV_sur_inq_cell(floor, nullptr, p[0], p[2], &cell);
        float h = 0;
        ASSERT_EQ(GV_sur_inq_height(cell, p[0], p[2], &h), 0) << frame << ": off the floor";
        EXPECT_GE(p[1], h + 30.0f - 0.1f) << frame;
        atTheExit |= std::fabs(p[2] + 85000.0f) < 500.0f;
    }
    EXPECT_TRUE(atTheExit);
    EXPECT_LT(end.position[2], -100000.0f);

    // Dark in the tunnel; in the exit chamber whatever is drawn is bright and
    // warm in the light pouring in (beyond the haze's reach the picture is
    // the channel's black); dark again beyond, in the blue of the tunnel.
    std::vector<double> inside = shot(shots, 15).mean(0, 480), exitLight = shot(shots, 345).drawn_mean(),
                        beyond = shot(shots, 585).mean(0, 480);
    EXPECT_LT(inside[0] + inside[1] + inside[2], 150.0);
    EXPECT_GT(exitLight[0] + exitLight[1] + exitLight[2], 300.0);
    EXPECT_GT(exitLight[0], exitLight[2] + 20.0);
    EXPECT_LT(beyond[0] + beyond[1] + beyond[2], 200.0);
    EXPECT_GT(beyond[2], beyond[0]);
    remove_shots(shots, frames);
}
