// The lock: the reticle's way onto a candidate and the lock within 4
// pixels; sissy mode, where nothing is a target and missiles go straight;
// the radar's reports.
#include <cmath>

#include "combat_fixture.h"

namespace {

class Targeting : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        ClearTargets();
        ClearRadar();
        Lock() = LockState{};
    }
    // One frame of the overlay with `target` listed and the candidate at (x, y).
    static void frame(GV_Obi *target, float x, float y)
    {
        AddTarget(target);
        LockState &l = Lock();
        l.candidate = target;
        l.candidateX = x, l.candidateY = y;
        LockStep();
        ClearTargets();
    }
};

} // namespace

// From 200 pixels away the reticle comes 16 pixels a frame, then 3, then the
// rest; it locks in the frame that starts within 4 pixels on both axes, and
// then sits on the candidate wherever it goes. Another candidate loses the
// lock.
TEST_F(Targeting, ReticleReachesTheCandidateAndLocks)
{
    GV_Obi *tank = CreateTank(0, 0.0f), *other = CreateTank(0, 0.0f);
    Lock().reticleX = 100.0f, Lock().reticleY = 240.0f;
    struct Case {
        int frame;
        float x;
        bool locked;
    } cases[] = {{1, 116, false}, {12, 292, false}, {13, 295, false}, {14, 298, false}, {15, 300, true}};
    int done = 0;
    for (const Case &c : cases) {
        for (; done < c.frame; done++) frame(tank, 300.0f, 240.0f);
        EXPECT_FLOAT_EQ(Lock().reticleX, c.x) << c.frame;
        EXPECT_FLOAT_EQ(Lock().reticleY, 240.0f);
        EXPECT_EQ(LockedTarget(), c.locked ? tank : nullptr) << c.frame;
    }
    frame(tank, 340.0f, 200.0f);
    EXPECT_EQ(LockedTarget(), tank);
    EXPECT_FLOAT_EQ(Lock().reticleX, 340.0f);
    frame(other, 342.0f, 200.0f);
    EXPECT_EQ(LockedTarget(), other) << "within 4 pixels at once";
    frame(tank, 200.0f, 200.0f);
    EXPECT_EQ(LockedTarget(), nullptr);
    // No candidate, or no target listed: no lock.
    frame(tank, 200.0f, 200.0f);
    frame(tank, 200.0f, 200.0f);
    Lock().candidate = nullptr;
    LockStep();
    EXPECT_EQ(LockedTarget(), nullptr);
}

// With the sissy option nothing is listed as a target, so nothing locks and
// the craft's missile goes straight; the threats still report to the radar.
TEST_F(Targeting, WithSissyNothingIsATarget)
{
    game.options.sissyMode = 1;
    game.run.hudOn = 1;
    game.run.hostile = 1;
    GV_Obi *tank = CreateTank(0, 0.0f);
    put(tank, 3000, 0, -5000);
    for (int i = 0; i < 20; i++) frame(tank, 320.0f, 240.0f);
    EXPECT_EQ(LockedTarget(), nullptr);
    step(tank);
    int reports = 0;
    RadarReports(&reports);
    EXPECT_EQ(reports, 1);

    Observer &o = game.observer;
    place(0, 0, 0, 0, 0);
    GV_Obi *missile = LaunchMissile(o.position, o.angles, o.instance, LockedTarget(), 8000, 500, 0.6f, 0.6f);
    for (int i = 0; i < 10; i++) step(missile);
    float r[3];
    GV_obi_inq_rotation(missile, r);
    EXPECT_EQ(r[1], 0.0f) << "straight on";
}

// Reports reach the radar only while the overlay is on, at most 20 a frame.
TEST_F(Targeting, RadarReports)
{
    GV_Obi *tank = CreateTank(0, 0.0f);
    int reports = 0;
    ReportRadar(tank, kRadarGround);
    RadarReports(&reports);
    EXPECT_EQ(reports, 0);
    game.run.hudOn = 1;
    for (int i = 0; i < 25; i++) ReportRadar(tank, kRadarGround);
    const RadarEntry *list = RadarReports(&reports);
    EXPECT_EQ(reports, 20);
    EXPECT_EQ(list[19].instance, tank);
    EXPECT_EQ(list[19].kind, kRadarGround);
}
