// The threats' rules of fire: the tank's laying within 5 degrees and its 4
// s between shots, its idling while unseen or far; the patriot's 45-degree
// arc, one missile a second and the reload after four; the launcher's
// salvo of six ending in the upper left tube with a puff of smoke.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "combat_fixture.h"
#include "game/flight/angles.h"

namespace {

using Threats = CombatTest;

} // namespace

// A tank facing -z with the craft 5000 away at an angle: it fires once the
// turret (0.96 rad/s) has come within 0.0873 of the craft, then no sooner
// than 4 s later; not before the run is hostile nor from beyond 10000.
TEST_F(Threats, TankLaysItsGunAndFiresEveryFourSeconds)
{
    struct Case {
        float angle, distance;
        bool hostile;
        int firstFrame;  // 0: no shot in 10 s
    } cases[] = {
        {0.0f, 5000.0f, true, 1},
        {0.3f, 5000.0f, true, 7},
        {-1.0f, 5000.0f, true, 29},
        {0.0f, 5000.0f, false, 0},
        {0.0f, 10500.0f, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        SCOPED_TRACE(c.distance);
        game.run.hostile = c.hostile;
        GV_Obi *tank = CreateTank(0, 0.0f);
        float p[3];
        position_of(tank, p);
        place(p[0] - std::sin(c.angle) * c.distance, p[1], p[2] - std::cos(c.angle) * c.distance, 0, 0);
        float start = game.now;
        std::vector<float> shots = times_of(tank, 300, "bullet fired by TANK");
        if (!c.firstFrame) {
            EXPECT_TRUE(shots.empty());
        } else {
            ASSERT_EQ(shots.size(), 3u);
            EXPECT_NEAR(shots[0] - start, c.firstFrame * kFrame, kFrame / 2.0f);
            for (size_t i = 1; i < shots.size(); i++) {
                EXPECT_GT(shots[i] - shots[i - 1], 4.0f);
                EXPECT_LT(shots[i] - shots[i - 1], 4.0f + 1.5f * kFrame);
            }
        }
        RemoveInstance(tank);
        tick(1.0f);
    }
}

// A roaming tank stays put while it has not been drawn for 2 s or the craft
// is more than 15000 away.
TEST_F(Threats, RoamingTankIdlesUnseenOrFar)
{
    GV_Obi *tank = CreateTank(kTankRoam, 400.0f);
    SetTankArea(tank, 0, 0, 4000, 4000);
    GV_ObiRoutine drawn = GVI_obi_predraw_routine(tank);
    struct Case {
        float craftDistance;
        bool drawnNow;
        bool moves;
    } cases[] = {{20000, true, false}, {5000, false, false}, {5000, true, true}};
    for (const Case &c : cases) {
        float before[3], after[3];
        position_of(tank, before);
        place(before[0] + c.craftDistance, 0, before[2], 0, 0);
        if (c.drawnNow) drawn(tank, GVI_obi_draw_data(tank));
        else tick(2.5f);
        for (int i = 0; i < 5; i++) step(tank);
        position_of(tank, after);
        EXPECT_EQ(after[0] != before[0] || after[2] != before[2], c.moves) << c.craftDistance;
    }
}

// The patriot fires only while the craft heads within 45 degrees of its own
// heading, one missile a second; when all four have left, the rack is
// reloaded and it fires again.
TEST_F(Threats, PatriotArcRateAndReload)
{
    game.run.hostile = 1;
    struct Case {
        float off;
        bool fires;
    } arc[] = {{0.0f, true}, {0.78f, true}, {-0.78f, true}, {0.79f, false}, {-0.79f, false}, {kPi, false}};
    for (const Case &c : arc) {
        GV_Obi *patriot = CreatePatriot(0, 0, 1.0f);
        game.observer.angles[1] = 1.0f + c.off;
        tick(2.0f);
        step(patriot);
        int loaded = 0;
        for (GV_Obi *m : ObjectStateOf(patriot)->header.children) loaded += m != nullptr;
        EXPECT_EQ(loaded, c.fires ? 3 : 4) << c.off;
        RemoveInstance(patriot);
    }

    GV_Obi *patriot = CreatePatriot(0, 0, 0.0f);
    game.observer.angles[1] = 0.0f;
    ObjectState *s = ObjectStateOf(patriot);
    std::vector<float> launches;
    int before = 4;
    for (int frame = 0; frame < 300; frame++) {
        step(patriot);
        int loaded = 0;
        for (GV_Obi *m : s->header.children) loaded += m != nullptr;
        if (loaded == before - 1) launches.push_back(game.now);
        before = loaded;
    }
    ASSERT_GE(launches.size(), 5u);
    for (size_t i = 1; i < 4; i++) {
        EXPECT_GT(launches[i] - launches[i - 1], 1.0f);
        EXPECT_LT(launches[i] - launches[i - 1], 1.0f + 1.5f * kFrame);
    }
    EXPECT_GT(launches[4] - launches[3], 2.5f) << "the reload takes its time";
}

// A salvo of six: the rockets leave the tubes of the upper row first, the
// sixth from the upper left one (40 to the left, 60 above the launcher), and
// a puff of smoke follows; the next salvo waits 2.5 s.
TEST_F(Threats, LauncherSalvoEndsInTheUpperLeftTube)
{
    game.run.hostile = 1;
    GV_Obi *launcher = CreateStaline(0, 0, 0);
    float p[3];
    position_of(launcher, p);
    place(p[0], p[1] + 100.0f, p[2] - 5000.0f, 0, 0);
    std::vector<std::string> lines;
    std::vector<float> times = times_of(launcher, 150, "missile launched by STALINE", &lines);
    ASSERT_GE(times.size(), 7u);
    struct Tube {
        float x, y;
    } tubes[6] = {{40, 30}, {0, 30}, {-40, 30}, {40, 60}, {0, 60}, {-40, 60}};
    for (int i = 0; i < 6; i++) {
        float x, y, z;
        ASSERT_EQ(sscanf(lines[i].c_str(), "GV: missile launched by STALINE at (%f, %f, %f)", &x, &y, &z), 3);
        EXPECT_NEAR(x - p[0], tubes[i].x, 1.0f) << i;
        EXPECT_NEAR(y - p[1], tubes[i].y, 1.0f) << i;
        EXPECT_NEAR(z - p[2], 0.0f, 1.0f) << i;
    }
    EXPECT_EQ(roots_named("SMOKE"), 1) << "one puff after the sixth";
    EXPECT_GT(times[6] - times[5], 2.5f);
    EXPECT_LT(times[6] - times[5], 2.5f + 0.3f + 2.0f * kFrame);
}
