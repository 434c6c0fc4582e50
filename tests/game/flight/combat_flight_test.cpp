// A scripted combat flight of the real program off-screen in the prairie,
// against the threats its population places: missiles at a patrolling tank
// until it burns, missiles at a hovering helicopter until it burns, then a
// stop in front of the tank on the western route until a shot hits. The
// frames are checked in the program's reports and in the screenshots.
#include <cmath>

#include "formats/png.h"
#include "scripted_flight.h"

namespace {

// Frames of play. The first missile press only makes the run hostile; the
// craft turns right towards the tank roaming at (7226..8612, -7779..-5491),
// locks it from about frame 45 and fires six missiles (the first two burn
// the row of poplars standing in the line of fire); then it turns left
// to the helicopter hovering at (-9236, -248, 1770), locks it and fires
// three; then it turns right towards the tank of the western route, and
// lets go of the throttle to wait for its shot.
const char kCombatFlight[] =
    "5 key 3 1\n6 key 3 0\n"
    "10 key 6 1\n10 key 80 1\n26 key 80 0\n30 key 74 1\n33 key 74 0\n"
    "60 key 3 1\n61 key 3 0\n68 key 3 1\n69 key 3 0\n76 key 3 1\n77 key 3 0\n84 key 3 1\n85 key 3 0\n"
    "92 key 3 1\n93 key 3 0\n100 key 3 1\n101 key 3 0\n"
    "165 key 73 1\n185 key 73 0\n188 key 74 1\n191 key 74 0\n"
    "290 key 3 1\n291 key 3 0\n298 key 3 1\n299 key 3 0\n306 key 3 1\n307 key 3 0\n"
    "385 key 80 1\n417 key 80 0\n"
    "480 key 6 0\n";
constexpr int kFrames = 680;
constexpr int kShotEvery = 10;

std::string shot_path(int playFrame)
{
    return testing::TempDir() + "volo_combat_" + std::to_string(playFrame + kPlayStart) + ".png";
}

// Share of the picture's pixels that look like fire: bright, red over
// green over blue.
double fiery(int playFrame)
{
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    if (png_read_rgba(shot_path(playFrame), &w, &h, &rgba) != 0) return -1.0;
    long n = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
        if (r > 200 && g > 90 && g < r - 20 && b < g - 40) n++;
    }
    return (double)n / ((double)w * h);
}

int first_frame_of(const Flight &f, const std::string &what)
{
    std::vector<int> frames = f.frames_of(what);
    return frames.empty() ? -1 : frames[0];
}

} // namespace

TEST(CombatFlight, TankAndHelicopterBurnAndATankShotHits)
{
    ASSERT_FALSE(bin_dir().empty());
    Flight f = fly("combat", kCombatFlight, kFrames, testing::TempDir() + "volo_combat_%d.png", kShotEvery);
    ASSERT_EQ(f.status, 0) << f.err;

    // The first press made the run hostile and launched nothing; the other
    // nine missiles left, each once.
    std::vector<int> launches = f.frames_of("GV: missile launched by VEHICLEA");
    EXPECT_EQ(launches, (std::vector<int>{60, 68, 76, 84, 92, 100, 290, 298, 306}));
    EXPECT_GE(first_frame_of(f, "GV: locked TANK"), 40);
    EXPECT_LT(first_frame_of(f, "GV: locked TANK"), 60);

    // Two poplars burn for 189 each; the tank takes four hits of 500 and
    // burns for 10000; the helicopter two and burns for 15000.
    EXPECT_EQ(f.frames_of("GV: TREE015A destroyed by the craft").size(), 2u);
    int tankBurns = first_frame_of(f, "GV: TANK destroyed by the craft, score 10378");
    ASSERT_GT(tankBurns, 0) << f.out;
    EXPECT_EQ(f.frames_of("GV: missile of VEHICLEA hit TANK").size(), 4u);
    int heliBurns = first_frame_of(f, "GV: HELI destroyed by the craft, score 25378");
    ASSERT_GT(heliBurns, tankBurns) << f.out;
    EXPECT_GE(f.frames_of("GV: missile of VEHICLEA hit HELI").size(), 2u);

    // A shot at the waiting craft (the tank's 450, or first the missile of
    // a plane come over the fields): the energy falls by at least 450 (less
    // what it has regained in the frame) and the view shakes.
    int hit = first_frame_of(f, " hit VEHICLEA");
    ASSERT_GT(hit, heliBurns) << f.out;
    EXPECT_EQ(f.at(hit).energy, 2500);
    EXPECT_LE(f.at(hit + 1).energy, 2500 - 450 + 2);
    int turns = 0;
    for (int frame = hit + 1; frame < hit + 8; frame++) {
        float before = f.at(frame).angles[0] - f.at(frame - 1).angles[0];
        float after = f.at(frame + 1).angles[0] - f.at(frame).angles[0];
        turns += before * after < 0.0f;
    }
    EXPECT_GE(turns, 4) << "the pitch swings up and down";

    // The screenshots: fire where the tank and the helicopter blew up, none
    // to speak of in the same view before the first missile reached the tank
    // (the fields are yellow).
    auto shot_after = [](int frame) { return (frame + kPlayStart) / kShotEvery * kShotEvery + kShotEvery - kPlayStart; };
    int firstHit = first_frame_of(f, "GV: missile of VEHICLEA hit TANK");
    EXPECT_LT(fiery(shot_after(firstHit) - 2 * kShotEvery), 0.01);
    EXPECT_GT(fiery(shot_after(tankBurns)), 0.005) << "(two missiles more: the tank burns farther off)";
    EXPECT_GT(fiery(shot_after(heliBurns)), 0.02);
    for (int frame = 0; frame <= kFrames + kPlayStart; frame += kShotEvery)
        std::remove((testing::TempDir() + "volo_combat_" + std::to_string(frame) + ".png").c_str());
}
