// Projectiles: where missiles leave, how fast they go, what a hit does to
// an object with hit points, that a shot never hits its shooter, and enemy
// bullets bursting near the craft.
#include <cmath>

#include "combat_fixture.h"
#include "game/flight/angles.h"

namespace {

using Projectiles = CombatTest;

float speed_of(GV_Obi *obi) { return ObjectStateOf(obi)->speed; }

} // namespace

TEST(Angles, WrapAndApproxDistance)
{
    struct Wrap {
        float in, out;
    } wraps[] = {{0.5f, 0.5f}, {3.0f, 3.0f}, {1.5f * kPi, -0.5f * kPi}, {-1.5f * kPi, 0.5f * kPi},
                 {2.5f * kPi, 0.5f * kPi}, {3.5f * kPi, -0.5f * kPi}, {-7.25f * kPi, 0.75f * kPi}};
    for (const Wrap &w : wraps) EXPECT_NEAR(WrapAngle(w.in), w.out, 1e-4f) << w.in;
    // The larger component plus a third of the smaller, x with z first.
    EXPECT_FLOAT_EQ(ApproxDistance(300.0f, 0.0f, -600.0f), 700.0f);
    EXPECT_FLOAT_EQ(ApproxDistance(0.0f, -900.0f, 300.0f), 1000.0f);
    EXPECT_FLOAT_EQ(ApproxDistance2D(-30.0f, 90.0f), 100.0f);
}

// Two missiles in a row leave 140 to either side of the craft and 25 below
// it; a missile starts at half its top speed and gains 600 a frame until it
// reaches or passes the top. Nothing is launched before the run is hostile.
TEST_F(Projectiles, AlternateSidesAndSpeedRamp)
{
    Observer &o = game.observer;
    place(1000, 500, 2000, 0, 0.5f);
    EXPECT_EQ(LaunchMissile(o.position, o.angles, o.instance, nullptr, 8000, 500, 0.6f, 0.6f), nullptr);
    game.run.hostile = 1;
    GV_Obi *a = LaunchMissile(o.position, o.angles, o.instance, nullptr, 8000, 500, 0.6f, 0.6f);
    GV_Obi *b = LaunchMissile(o.position, o.angles, o.instance, nullptr, 8000, 500, 0.6f, 0.6f);
    ASSERT_TRUE(a && b);
    float pa[3], pb[3];
    position_of(a, pa);
    position_of(b, pb);
    for (const float *p : {pa, pb}) {
        EXPECT_NEAR(std::hypot(p[0] - 1000.0f, p[2] - 2000.0f), 140.0f, 0.01f);
        EXPECT_FLOAT_EQ(p[1], 475.0f);
        // Sideways: across the heading (-sin 0.5, -cos 0.5).
        EXPECT_NEAR((p[0] - 1000.0f) * -std::sin(0.5f) + (p[2] - 2000.0f) * -std::cos(0.5f), 0.0f, 0.01f);
    }
    EXPECT_NEAR(pa[0] + pb[0], 2000.0f, 0.01f) << "opposite sides";

    struct Case {
        int frames;
        float speed;
    } ramp[] = {{0, 4000.0f}, {1, 4600.0f}, {6, 7600.0f}, {7, 8200.0f}, {10, 8200.0f}};
    int done = 0;
    for (const Case &c : ramp) {
        for (; done < c.frames; done++) step(a);
        EXPECT_FLOAT_EQ(speed_of(a), c.speed) << c.frames;
    }
}

// A shot passing through its own shooter goes on; the same shot through
// another object hits it.
TEST_F(Projectiles, AShotNeverHitsItsShooter)
{
    game.run.hostile = 1;
    place(0, 5000, 0, 0, 0);  // the craft out of the way
    SyncCraftInstance();
    GV_Obi *shooter = CreateTank(0, 0.0f), *other = CreateTank(0, 0.0f);
    put(shooter, 0, 0, -1000);
    put(other, 0, 0, -3000);
    const float angles[3] = {0, 0, 0};
    struct Case {
        float from, to;
        GV_Obi *struck;
    } cases[] = {
        {0.0f, -2000.0f, nullptr},    // through the shooter only
        {-2000.0f, -4000.0f, other},  // through the other tank
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        const float from[3] = {0, 0, c.from}, to[3] = {0, 0, c.to};
        GV_Obi *bullet = FireBullet(from, angles, shooter, 10000.0f, 450, -1);
        ASSERT_NE(bullet, nullptr);
        InstanceRef shot = RefTo(bullet);
        EXPECT_EQ(ProjectileHit(from, to, bullet, ObjectStateOf(bullet)), c.struck != nullptr);
        EXPECT_EQ(Live(shot) != nullptr, c.struck == nullptr);
        EXPECT_EQ(ObjectStateOf(shooter)->hitPoints, 2000);
        if (c.struck) {
            EXPECT_EQ(ObjectStateOf(c.struck)->hitPoints, 2000 - 450);
        }
        if (Live(shot)) RemoveInstance(bullet);
        tick(0.25f);
    }
}

// A tank (2000 hit points, reactions smoke, fire and stop) under the
// craft's missiles of 500: it smokes from the first hit, burns and stops at
// half strength (and catches fire again at each later hit), and only the
// fourth hit destroys it, for 10000 points.
TEST_F(Projectiles, ATankDiesOnlyWhenItsHitPointsRunOut)
{
    game.run.hostile = 1;
    GV_Obi *tank = CreateTank(0, 400.0f);
    put(tank, 0, 0, -2000);
    InstanceRef target = RefTo(tank);
    ObjectState *s = ObjectStateOf(tank);
    struct Case {
        int hitPoints;
        bool smoking;
        float speed;
        int fires;
    } hits[] = {
        {1500, true, 400.0f, 0},
        {1000, true, 0.0f, 1},
        {500, true, 0.0f, 2},
        {0, false, 0.0f, 0},  // destroyed
    };
    Observer &o = game.observer;
    place(0, 0, 0, 0, 0);
    int n = 0;
    for (const Case &c : hits) {
        SCOPED_TRACE(++n);
        GV_Obi *missile = LaunchMissile(o.position, o.angles, o.instance, tank, 8000, 500, 0.6f, 0.6f);
        const float from[3] = {0, 0, -1000}, to[3] = {0, 0, -2100};
        InstanceRef fired = RefTo(missile);
        EXPECT_EQ(ProjectileHit(from, to, missile, ObjectStateOf(missile)), 1);
        EXPECT_FALSE(Live(fired));
        if (c.hitPoints > 0) {
            ASSERT_TRUE(Live(target));
            EXPECT_EQ(s->hitPoints, c.hitPoints);
            EXPECT_EQ(s->header.smoke != nullptr, c.smoking);
            EXPECT_EQ(s->speed, c.speed);
            EXPECT_EQ(roots_named("FIRE"), c.fires);
            EXPECT_EQ(game.run.score, 0);
        } else {
            EXPECT_FALSE(Live(target));
            EXPECT_EQ(game.run.score, 10000);
            EXPECT_EQ(roots_named("BURN"), 5 + 1 + 12) << "thrown pieces, the sinking one and the debris";
        }
    }
}

// An enemy bullet within 2000 of the craft bursts (one chance in ten a
// frame), doing half its damage at 2000 and all of it at 0; beyond 2000 it
// never bursts.
TEST_F(Projectiles, NearMissBurstDamage)
{
    game.run.hostile = 1;
    GV_Obi *tank = CreateTank(0, 0.0f);
    put(tank, 0, -5000, 0);
    place(0, 0, 0, 0, 0);
    struct Case {
        float distance;
        int damage;  // 0: no burst
    } cases[] = {{0.0f, 450}, {1000.0f, 337}, {1999.0f, 225}, {2000.0f, 225}, {2001.0f, 0}};
    const float angles[3] = {0, 0, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.distance);
        tick(0.25f);
        const float at[3] = {c.distance, 0, 0};
        GV_Obi *bullet = FireBullet(at, angles, tank, 0.0f, 450, -1);
        ASSERT_NE(bullet, nullptr);
        put(bullet, c.distance, 0, 0);
        game.observer.energy = kMaxEnergy;
        game.observer.effectState = kEffectNone;
        InstanceRef shot = RefTo(bullet);
        for (int frames = 0; frames < 300 && Live(shot); frames++) step(bullet);
        EXPECT_EQ(kMaxEnergy - game.observer.energy, c.damage);
        EXPECT_EQ(Live(shot) != nullptr, c.damage == 0) << "a bullet that bursts is gone";
        if (c.damage) {
            EXPECT_EQ(game.observer.effectState, kEffectShake);
        }
        if (Live(shot)) RemoveInstance(bullet);
    }
}
