// The craft's flight: the wobble filter, both flight models, the weapons'
// buttons, the auto-turn, the angle wrap, hat look and zoom.
#include <cmath>

#include "craft_fixture.h"
#include "game/flight/projectiles.h"

namespace {

constexpr int kShift = 6, kCtrl = 3, kSpace = 83, kUp = 81, kDown = 74, kRight = 80;

using Flight = CraftTest;

} // namespace

// With the craft's values the wobble swings between about -0.54 and +0.54,
// once every 94 steps or so.
TEST(Wobble, RangeAndPeriod)
{
    WobbleFilter f;
    WobbleInit(&f, 0.006f, 0.06f, 0.1f, 0);
    float lo = 0.0f, hi = 0.0f;
    int lastPeak = -1, periods = 0, totalSteps = 0;
    float previous = 0.0f, rising = true;
    for (int n = 0; n < 2000; n++) {
        float out = WobbleStep(&f, 1.0f);
        lo = std::min(lo, out), hi = std::max(hi, out);
        if (rising && out < previous) {  // a peak
            if (lastPeak >= 0) periods++, totalSteps += n - lastPeak;
            lastPeak = n;
        }
        rising = out >= previous;
        previous = out;
    }
    EXPECT_NEAR(hi, 0.54f, 0.02f);
    EXPECT_NEAR(lo, -0.54f, 0.02f);
    ASSERT_GT(periods, 10);
    EXPECT_NEAR((float)totalSteps / periods, 94.0f, 2.0f);
    // Warm-up steps are steps of 1.
    WobbleFilter a, b;
    WobbleInit(&a, 0.006f, 0.06f, 0.1f, 30);
    WobbleInit(&b, 0.006f, 0.06f, 0.1f, 0);
    for (int n = 0; n < 30; n++) WobbleStep(&b, 1.0f);
    EXPECT_EQ(a.output, b.output);
    EXPECT_EQ(a.step, b.step);
}

TEST(LowPassFilter, WeightsOfTheSixAxisModel)
{
    // Translation: k = e^(-200/1500); rotation: k = e^(-700/2500).
    EXPECT_NEAR(LowPass(10000.0f, 0.0f, 200, 150, 5, 10), 1.0f - 0.8752f, 1e-4f);
    EXPECT_NEAR(LowPass(0.0f, 1.0f, 200, 150, 5, 10), 0.8752f, 1e-4f);
    EXPECT_NEAR(LowPass(700000.0f, 0.0f, 700, 250, 100, 10), 1.0f - 0.7558f, 1e-4f);
}

// Full throttle moves the craft along (-sin heading, -cos heading), and
// pitch up climbs: the thrust turns with the engine's rotation of the craft.
TEST_F(Flight, ThrottleMovesAlongTheHeading)
{
    for (float heading : {0.0f, 1.5708f, -1.0f, 2.5f}) {
        SCOPED_TRACE(heading);
        place(0, 0, 0, 0, heading);
        game.observer.velocity[0] = game.observer.velocity[1] = game.observer.velocity[2] = 0.0f;
        Craft().throttle = 0.0f;
        KeyEvent(kShift, 1);
        for (int n = 0; n < 60; n++) fly();
        KeyEvent(kShift, 0);
        const float *p = game.observer.position;
        float d = std::hypot(p[0], p[2]);
        EXPECT_GT(d, 2000.0f);
        EXPECT_NEAR(p[0] / d, -std::sin(heading), 1e-3f);
        EXPECT_NEAR(p[2] / d, -std::cos(heading), 1e-3f);
        EXPECT_NEAR(p[1], 0.0f, 1e-3f);
        EXPECT_NEAR(game.observer.angles[1], heading, 1e-6f);
    }
    place(0, 0, 0, 0.3f, 0.0f);
    KeyEvent(kShift, 1);
    fly();
    EXPECT_GT(game.observer.velocity[1], 0.0f) << "nose up climbs";
}

// The keyboard's arrows: right turns right (heading decreases) and banks,
// down lifts the nose.
TEST_F(Flight, TurnAndClimbWithTheArrows)
{
    place(0, 0, 0, 0, 0);
    KeyEvent(kRight, 1);
    for (int n = 0; n < 10; n++) fly();
    KeyEvent(kRight, 0);
    EXPECT_LT(game.observer.angles[1], -0.05f);
    EXPECT_LT(game.observer.angles[2], -0.01f);
    KeyEvent(kDown, 1);
    for (int n = 0; n < 10; n++) fly();
    EXPECT_GT(game.observer.angles[0], 0.05f);
}

// The stick model's pitch rate after one frame, against the rule that
// weakens pitch input the further the nose already points that way.
TEST_F(Flight, PitchAuthorityAndLimit)
{
    struct Case {
        int key;           // up arrow: rotX +20000 (nose down), down arrow: -20000 (nose up)
        float pitch;
        float factor;      // of the full input's contribution
    } cases[] = {
        {kDown, 0.0f, 1.0f},
        {kDown, 0.2f, 1.0f - 0.2f * 2.332f},
        {kDown, 0.6f, 1.0f - 0.6f * 2.332f},   // beyond 0.43 rad the input reverses
        {kDown, -0.2f, 1.0f},                  // nose-up input with the nose down: full
        {kUp, -0.2f, 1.0f - 0.2f * 2.332f},
        {kUp, 0.2f, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " at " << c.pitch);
        place(0, 0, 0, c.pitch, 0);
        game.observer.angularVelocity[0] = 0.0f;
        KeyEvent(c.key, 1);
        fly();
        KeyEvent(c.key, 0);
        float p = (float)ResponseCurve(c.key == kUp ? 20000 : -20000, 32700, 1);
        EXPECT_NEAR(game.observer.angularVelocity[0], c.factor * p / -5500000.0f, 1e-7f);
    }
    // Nose up stops at 0.78; there is no limit the other way.
    place(0, 0, 0, 0.77f, 0);
    game.observer.angularVelocity[0] = 0.2f;
    fly();
    EXPECT_EQ(game.observer.angles[0], 0.78f);
    place(0, 0, 0, -1.5f, 0);
    game.observer.angularVelocity[0] = -0.2f;
    fly();
    EXPECT_LT(game.observer.angles[0], -1.6f);
}

// Above the water's surface the stick model halves every velocity and rate
// each frame; elsewhere (and in other worlds) only the drag applies.
TEST_F(Flight, WaterSurfaceBrake)
{
    struct Case {
        int world;
        float y, k;
    } cases[] = {{kWater, 5913.0f, 0.5f}, {kWater, 5912.0f, 1.0f}, {kPrairie, 9000.0f, 1.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.world << " " << c.y);
        game.options.world = c.world;
        place(0, c.y, 0, 0, 0);
        Observer &o = game.observer;
        o.velocity[0] = 100.0f, o.velocity[1] = 100.0f, o.velocity[2] = 0.0f;
        o.angularVelocity[1] = 0.1f;
        fly();
        EXPECT_FLOAT_EQ(o.velocity[0], 100.0f * 0.9548f * c.k);
        EXPECT_FLOAT_EQ(o.velocity[1], 100.0f * 0.94f * c.k);
        EXPECT_FLOAT_EQ(o.angularVelocity[1], 0.1f * 0.87f * c.k);
    }
}

// A cap limits the sum of the absolute velocities; -1 is no cap.
TEST_F(Flight, SpeedCap)
{
    const float uncapped = (300.0f + 100.0f) * 0.9548f + 100.0f * 0.94f;
    struct Case {
        float cap, sum;
    } cases[] = {{kNoSpeedCap, uncapped}, {50.0f, 50.0f}, {1000.0f, uncapped}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cap);
        game.run.speedCap = c.cap;
        Observer &o = game.observer;
        o.velocity[0] = 300.0f, o.velocity[1] = -100.0f, o.velocity[2] = 100.0f;
        fly();
        float sum = std::fabs(o.velocity[0]) + std::fabs(o.velocity[1]) + std::fabs(o.velocity[2]);
        EXPECT_NEAR(sum, c.sum, 1e-3f);
        EXPECT_NEAR(o.velocity[0] / o.velocity[2], 3.0f, 1e-4f) << "the direction is kept";
    }
}

// A run allows 10 missiles and 400 bullets; the 11th press still makes the
// run hostile. The first press with the run not yet hostile launches nothing.
TEST_F(Flight, MissilesAndBulletsOfARun)
{
    std::string out = details([] {
        KeyEvent(kCtrl, 1);
        fly();
        KeyEvent(kCtrl, 0);
        fly();
    });
    EXPECT_EQ(count(out, "missile launched"), 0) << "not hostile yet";
    EXPECT_EQ(game.run.hostile, 1);
    out = details([] {
        for (int press = 2; press <= 10; press++) {
            KeyEvent(kCtrl, 1);
            fly();
            EXPECT_EQ(game.run.missileFired, 1);
            KeyEvent(kCtrl, 0);
            fly();
            EXPECT_EQ(game.run.missileFired, 0);
        }
    });
    EXPECT_EQ(count(out, "missile launched by VEHICLEA"), 9);
    game.run.hostile = 0;
    out = details([] {
        KeyEvent(kCtrl, 1);
        fly();
        fly();  // held: no new press
        KeyEvent(kCtrl, 0);
    });
    EXPECT_EQ(Craft().missilesThisRun, 11);
    EXPECT_EQ(count(out, "missile launched"), 0) << "the 11th press launches nothing";
    EXPECT_EQ(game.run.hostile, 1);

    // Frames 0.25 s apart, so that the bullets' shared interval of 0.2 s
    // never holds one back.
    out = details([] {
        KeyEvent(kSpace, 1);
        for (int n = 0; n < 405; n++) fly(0.25f);
        KeyEvent(kSpace, 0);
    });
    EXPECT_EQ(count(out, "bullet fired by VEHICLEA"), 400);

    // A new mission gives a new allowance.
    game.run.missionStart = game.now;
    out = details([] {
        KeyEvent(kCtrl, 1);
        fly();
    });
    EXPECT_EQ(Craft().missilesThisRun, 1);
    EXPECT_EQ(count(out, "missile launched by VEHICLEA"), 1);
}

// Frozen flight moves nothing; with controls disabled the keys are ignored
// and the throttle dies.
TEST_F(Flight, FreezeAndDisabledControls)
{
    place(10, 20, 30, 0.1f, 0.2f);
    game.observer.velocity[2] = -50.0f;
    game.run.freezeFlight = 1;
    KeyEvent(kShift, 1);
    fly();
    EXPECT_EQ(game.observer.position[2], 30.0f);
    game.run.freezeFlight = 0;
    fly();
    EXPECT_LT(Craft().throttle, -40000.0f);
    game.observer.controlsEnabled = 0;
    fly();
    EXPECT_EQ(Craft().throttle, 0.0f);
    EXPECT_EQ(game.controls.transZ, 0);
}

// The six-axis model integrates the filtered axes directly, scaled by the
// mean frame time, for all three angles.
TEST_F(Flight, SixAxisModel)
{
    game.options.inputDevice = kInputSpaceball;
    GVP_JoyState &s = *GVP_joy_virtual(1);
    s.present = true;
    s.axes[2] = 20000 - 3;   // transZ 20000
    s.axes[4] = 10000 - 3;   // rotY 10000
    place(0, 0, 0, 0, 0);
    fly();
    float kt = std::exp(-200.0f / 1500.0f), kr = std::exp(-700.0f / 2500.0f);
    float s2 = 20000.0f * 40.0f * 2.0f / 10000.0f * (1.0f - kt);
    float s4 = 10000.0f / 700000.0f * (1.0f - kr);
    EXPECT_NEAR(game.observer.angles[1], -s4, 1e-6f);
    EXPECT_NEAR(game.observer.position[2], s2, 1e-3f) << "thrust along +z at heading 0";
    EXPECT_NEAR(game.observer.velocity[2], s2, 1e-3f);
    EXPECT_EQ(game.observer.position[0], 0.0f);
}

// The auto-turn steers 0.03 a frame towards the heading asked for, stops
// when it would go past it, and rests 1.2 s between turns.
TEST_F(Flight, AutoTurn)
{
    game.options.inputDevice = kInputSpaceball;  // no inertia: only the auto-turn turns
    place(0, 0, 0, 0, 0);
    Observer &o = game.observer;
    o.targetHeading = 0.1f;
    o.turnDirection = 1;
    fly();
    EXPECT_NEAR(o.angles[1], 0.03f, 1e-6f);
    fly(), fly();
    EXPECT_NEAR(o.angles[1], 0.09f, 1e-6f);
    fly();
    EXPECT_NEAR(o.angles[1], 0.1f, 1e-6f) << "the last step lands on the target";
    EXPECT_EQ(o.targetHeading, kNoTargetHeading);
    // A new target within 1.2 s waits.
    o.targetHeading = -0.5f;
    o.turnDirection = -1;
    for (int n = 0; n < 30; n++) fly();
    EXPECT_NEAR(o.angles[1], 0.1f, 1e-6f);
    for (int n = 0; n < 10; n++) fly();
    EXPECT_LT(o.angles[1], 0.1f);
    // Approaching from the wrong side ends the turn at once.
    o.angles[1] = -1.0f;
    fly();
    EXPECT_EQ(o.targetHeading, kNoTargetHeading);
    EXPECT_EQ(o.angles[1], -1.0f);
}

TEST_F(Flight, AnglesWrapOnceAfterTheStep)
{
    game.run.freezeFlight = 1;
    struct Case {
        float in, out;
    } cases[] = {{6.3f, 6.3f - 6.2831855f}, {-6.3f, -6.3f + 6.2831855f}, {13.0f, 13.0f - 6.2831855f},
                 {6.28f, 6.28f}, {-1.0f, -1.0f}};
    for (const Case &c : cases) {
        place(0, 0, 0, c.in, c.in, c.in);
        fly();
        for (float a : game.observer.angles) EXPECT_FLOAT_EQ(a, c.out) << c.in;
    }
}

// The hat turns the view in steps of pi/16 until within 0.1 rad of its
// direction; the zoom buttons narrow and widen the field of view.
TEST_F(Flight, HatLookAndZoom)
{
    game.options.inputDevice = kInputJoystick;
    GVP_JoyState &s = *GVP_joy_virtual(0);
    s.present = true;
    s.axes[2] = 32767;
    s.hat = 2;  // right
    float rotation[3], position[3];
    for (int n = 1; n <= 9; n++) {
        fly();
        GV_cam_inq_position_rotation(game.view.camera, 1, position, rotation);
        EXPECT_NEAR(rotation[1], -0.19634955f * (n < 8 ? n : 8), 1e-5f) << "frame " << n;
    }
    s.hat = 0;
    for (int n = 0; n < 8; n++) fly();
    EXPECT_NEAR(Craft().viewHeading, 0.0f, 1e-5f);

    float fov = 0.0f;
    fly();
    EXPECT_FLOAT_EQ(Craft().zoom, 1.0f) << "0.9 rises to 1";
    s.buttons[2] = 1;  // zoom in
    for (int n = 0; n < 8; n++) fly();
    EXPECT_NEAR(Craft().zoom, 0.6f, 1e-5f);
    fly(), fly(), fly();
    EXPECT_NEAR(Craft().zoom, 0.5f, 0.01f);
    GV_cam_inq_field_of_view(game.view.camera, &fov);
    EXPECT_NEAR(fov, 30.0f * Craft().zoom * 6.28318f / 360.0f, 1e-6f);
    s.buttons[2] = 0;
    s.buttons[3] = 1;  // zoom out
    for (int n = 0; n < 20; n++) fly();
    EXPECT_NEAR(Craft().zoom, 2.0f, 0.01f);
}
