// Owns one frame of the craft's flight: the wobble of the view, the two
// flight models (stick-like devices and the six-axis device), the weapons'
// buttons, the auto-turn, the angle wrap, hat look and zoom.
#include <cmath>
#include <cstdio>

#include "engine/core/gvmath.h"
#include "engine/core/message.h"
#include "engine/core/sys.h"
#include "engine/scene/camera.h"
#include "game/flight/angles.h"
#include "game/flight/controls.h"
#include "game/flight/craft.h"
#include "game/flight/projectiles.h"
#include "game/flight/targeting.h"
#include "game/shell/frame_time_window.h"
#include "game/shell/game_state.h"
#include "game/worlds/world_table.h"

namespace {

// The per-frame constants below assume this rate: at 30 frames a second, f is 1.
constexpr float kFramesPerSecond = 30.0f;
constexpr float kDegreesToRadians = 6.28318f / 360.0f;
// Stick model.
constexpr int kStickRange = 32700, kThrottleRange = 65000, kLinearPercent = 1;
// The forward input is raised by 8 percent before the curve; for example, -50000 becomes -54000.
constexpr double kThrottleGain = 1.08;
constexpr float kThrottleKeep = 0.89f;
// The pitch factor reaches zero at a nose angle of 1/2.332, about 0.43 rad.
constexpr float kPitchAuthority = 2.332f;
// Only upward pitch is capped.
constexpr float kMaxPitch = 0.78f;
// These act per frame, not per second: they are not scaled by dt.
constexpr float kDragXZ = 0.9548f, kDragY = 0.94f, kTurnKeep = 0.87f;
// On a braking surface, velocities and turn rates are halved every frame.
constexpr float kSurfaceBrake = 0.5f;
// Presses beyond these limits are still counted and still make the run hostile.
constexpr int kMissilesPerRun = 10, kBulletsPerRun = 400;
// Weapons of the craft.
constexpr float kMissileSpeed = 8000.0f, kMissileTurnRate = 0.6f;
constexpr int kMissileDamage = 500;
constexpr float kBulletSpeed = 27000.0f;
constexpr int kBulletDamage = 200;
// Auto-turn.
constexpr float kAutoTurnPause = 1.2f, kAutoTurnStep = 0.03f;
// View.
constexpr float kHatStep = 0.19634955f, kHatSettled = 0.1f;

// The thrust vector in the craft's frame is rotated into world axes by the craft's angles.
void thrust_in_world(float x, float y, float z, const float angles[3], float w[3])
{
    float m[9];
    const float v[3] = {x, y, z};
    GV_mat_from_rotation(angles, m);
    GV_mat_transform_vector(v, m, w);
}

void hat_look()
{
    CraftState &c = Craft();
    // Hat positions 0..7 become a target of -hat*pi/4; for example, position 2 gives -pi/2.
    float target = -((float)game.controls.hat * kTwoPi / 8.0f);
    float d = AngleDiff(c.viewHeading, target);
    // The view moves pi/16 per frame, not scaled by dt, until it is within 0.1 rad of the target.
    if (std::fabs(d) >= kHatSettled) {
        c.viewHeading += d > 0.0f ? kHatStep : -kHatStep;
        // Only the upward wrap is applied; the heading can go negative.
        if (c.viewHeading > kTwoPi) c.viewHeading -= kTwoPi;
    }
    const float rotation[3] = {0.0f, c.viewHeading, 0.0f};
    GV_cam_set_rotation(game.view.camera, 1, rotation);
}

void zoom()
{
    CraftState &c = Craft();
    uint32_t b = game.controls.buttons;
    // ZoomOut wins over ZoomIn; the factor scales the view angle, so 2 widens the view.
    float target = b & kButtonZoomOut ? 2.0f : b & kButtonZoomIn ? 0.5f : 1.0f;
    // The zoom narrows 0.05 and widens 0.1 per frame, so going from 0.9 to 2.0 takes about 11
    // frames.
    if (std::fabs(c.zoom - target) > 0.01f) c.zoom += c.zoom - target >= 0.0f ? -0.05f : 0.1f;
    GV_cam_set_field_of_view(game.view.camera, game.options.viewAngle * c.zoom * kDegreesToRadians);
}

bool missile_pressed()
{
    // Only a press that is new since the last frame counts; each flight model stores
    // previousButtons at its end.
    return (game.controls.buttons & kButtonMissile) && !(Craft().previousButtons & kButtonMissile);
}

void launch_missile()
{
    Observer &o = game.observer;
    // The same turn rate is passed for both turn arguments.
    LaunchMissile(o.position, o.angles, o.instance, LockedTarget(), kMissileSpeed, kMissileDamage,
                  kMissileTurnRate, kMissileTurnRate);
}

void fire_bullet()
{
    Observer &o = game.observer;
    FireBullet(o.position, o.angles, o.instance, kBulletSpeed, kBulletDamage, kSoundGun);
}

// The stick-like devices (stick, board, keyboard): inertia, a throttle
// filter, banking turns and a limited climb; a run has 10 missiles and 400
// bullets.
void stick_model(float dt)
{
    RunState &run = game.run;
    Observer &o = game.observer;
    CraftState &c = Craft();
    // Frozen flight skips reading the controls, so previousButtons also stays as it was.
    if (run.freezeFlight) return;
    // The counters are reset on each frame of the mission's first second.
    if (game.now - run.missionStart < 1.0f) c.missilesThisRun = c.bulletsThisRun = 0;
    float f = dt * kFramesPerSecond;
    float k = CurrentWorldBrakes(o.position) ? kSurfaceBrake : 1.0f;
    run.missileFired = 0;
    ControlState &in = game.controls;
    // With the controls disabled, as during death, the inputs and buttons are zeroed and the
    // throttle is dropped, so nothing fires.
    if (!o.controlsEnabled) {
        c.throttle = 0.0f;
        in.transX = in.transY = in.transZ = in.rotX = in.rotY = in.rotZ = 0;
        in.buttons = 0;
    } else {
        ReadControls();
    }
    // At 1 percent linear, the response is almost quadratic: half stick (16350) gives 163 + 81*99
    // = 8182, about a quarter of full.
    float p = (float)ResponseCurve(in.rotX, kStickRange, kLinearPercent);
    float y = (float)ResponseCurve(in.rotY, kStickRange, kLinearPercent);
    int t = ResponseCurve((int)(in.transZ * kThrottleGain), kThrottleRange, kLinearPercent);
    c.throttle = (float)t + c.throttle * kThrottleKeep;
    // Pitch input is weakened, and beyond 0.43 rad reversed, the further the
    // nose already points that way.
    if (p < 0.0f && o.angles[0] > 0.0f) p = (1.0f - o.angles[0] * kPitchAuthority) * p;
    if (p > 0.0f && o.angles[0] < 0.0f) p = (o.angles[0] * kPitchAuthority + 1.0f) * p;

    float w[3];
    // The readers used with this model set transX and transY to 0, so only the throttle pushes the
    // craft.
    thrust_in_world(in.transX / 9000.0f, in.transY / 16000.0f, c.throttle / 130000.0f, o.angles, w);
    // The old velocity is dragged, the thrust is added, and then the surface brake applies.
    o.velocity[0] = (o.velocity[0] * kDragXZ + w[0]) * k;
    o.velocity[1] = (o.velocity[1] * kDragY + w[1]) * k;
    o.velocity[2] = (o.velocity[2] * kDragXZ + w[2]) * k;
    // Pitch comes from p; both the yaw rate and the roll come from the yaw input, so turning banks
    // the craft.
    o.angularVelocity[0] = (o.angularVelocity[0] * kTurnKeep + p / -5500000.0f) * k;
    o.angularVelocity[1] = (o.angularVelocity[1] * kTurnKeep + y / -3800000.0f) * k;
    // The roll angle is set directly from this rate, not integrated, so the bank follows the
    // current turn input.
    o.angularVelocity[2] = (o.angularVelocity[2] * kTurnKeep + y / -280000.0f) * k;
    if (run.speedCap != kNoSpeedCap) {
        // The cap is tested on the sum of absolute components, and scaling all three makes that
        // sum equal the cap.
        float sum = std::fabs(o.velocity[0]) + std::fabs(o.velocity[1]) + std::fabs(o.velocity[2]);
        if (sum > run.speedCap)
            for (float &v : o.velocity) v *= run.speedCap / sum;
    }
    // A nonzero fallSpeed, -1 at death, grows by 60 per second downward and is added to the
    // vertical velocity.
    if (o.fallSpeed != 0.0f) {
        o.fallSpeed -= dt * 60.0f;
        o.velocity[1] += o.fallSpeed;
    }
    // Movement is scaled by frame time, but drag is not.
    for (int a = 0; a < 3; a++) o.position[a] += o.velocity[a] * f;
    o.angles[0] += o.angularVelocity[0] * f;
    o.angles[1] += o.angularVelocity[1] * f;
    o.angles[2] = o.angularVelocity[2];
    if (o.angles[0] > kMaxPitch) o.angles[0] = kMaxPitch;

    if (missile_pressed()) {
        // The counter grows on every press, even beyond the limit.
        if (++c.missilesThisRun <= kMissilesPerRun) launch_missile();
        run.hostile = 1;
        run.missileFired = 1;
    }
    if (in.buttons & kButtonGun) {
        run.hostile = 1;
        if (++c.bulletsThisRun <= kBulletsPerRun) fire_bullet();
    }
    // Stored after firing, so next frame's edge test compares against this frame.
    c.previousButtons = in.buttons;
    hat_look();
    zoom();
    SyncCraftInstance();
}

// The six-axis device: filtered axes drive position and angles directly,
// scaled by the mean frame time.
void spaceball_model(float dt)
{
    RunState &run = game.run;
    Observer &o = game.observer;
    CraftState &c = Craft();
    if (run.freezeFlight) return;
    run.missileFired = 0;
    ReadControls();
    // The frame factor comes from FrameTimeWindowPush's result rather than from this frame's dt
    // alone.
    float f = FrameTimeWindowPush(dt) * kFramesPerSecond;
    const ControlState &in = game.controls;
    // The gain is doubled or halved by the ZoomOut and Slower edges in the control reader.
    float g = ControlReaderState().translationGain;
    float *s = c.smoothed;
    s[0] = LowPass(in.transX * g / 1.5f, s[0], 200, 150, 5, 10);
    s[1] = LowPass(in.transY * g / 1.5f, s[1], 200, 150, 5, 10);
    s[2] = LowPass(in.transZ * g * 2.0f, s[2], 200, 150, 5, 10);
    s[3] = LowPass((float)(in.rotX >> 1), s[3], 700, 250, 100, 10);
    s[4] = LowPass((float)in.rotY, s[4], 700, 250, 100, 10);
    s[5] = LowPass(in.rotZ * 1.2f, s[5], 700, 250, 100, 10);
    float w[3];
    // Sideways and vertical thrust are negated.
    thrust_in_world(-s[0], -s[1], s[2], o.angles, w);
    for (int a = 0; a < 3; a++) {
        // Velocity is replaced, not accumulated, so the filters give the only inertia.
        o.velocity[a] = w[a] * f;
        o.angularVelocity[a] = -s[3 + a] * f;
        o.position[a] += o.velocity[a];
        o.angles[a] += o.angularVelocity[a];
    }
    // Hat look runs on a single screen only; the field of view stays fixed at the view angle, with
    // no zoom.
    if (game.options.screenRole == kScreenSingle) hat_look();
    GV_cam_set_field_of_view(game.view.camera, game.options.viewAngle * kDegreesToRadians);
    if (missile_pressed()) {
        // This model has no per-run missile or bullet limit.
        launch_missile();
        run.hostile = 1;
        run.missileFired = 1;
    }
    if (in.buttons & kButtonGun) {
        run.hostile = 1;
        fire_bullet();
    }
    c.previousButtons = in.buttons;
    SyncCraftInstance();
}

void finish_auto_turn()
{
    // Clearing the target and stamping the time starts the 1.2 s pause before another auto-turn.
    game.observer.targetHeading = kNoTargetHeading;
    Craft().autoTurnEnd = game.now;
}

// Turns the craft towards the heading a world's border guard asked for.
void auto_turn()
{
    Observer &o = game.observer;
    if (o.targetHeading == kNoTargetHeading || game.now - Craft().autoTurnEnd <= kAutoTurnPause) return;
    float d = AngleDiff(o.angles[1], o.targetHeading);
    // A remaining difference against turnDirection ends the turn where it stands; a turnDirection
    // of 0 never ends it this way.
    if (d * (float)o.turnDirection < 0.0f) {
        finish_auto_turn();
    } else if (d > -kAutoTurnStep && d < kAutoTurnStep) {
        o.angles[1] += d;
        finish_auto_turn();
    } else {
        // The turn is 0.03 rad per frame, not scaled by dt; a half turn takes about 105 frames.
        o.angles[1] += d > 0.0f ? kAutoTurnStep : -kAutoTurnStep;
    }
}

// A DETAIL line per frame with the craft's pose as the frame begins, for
// checking runs: what the frame asks for (weapons, sounds) follows it.
void report_pose()
{
    const Observer &o = game.observer;
    int frame = 0;
    GV_sys_inq_frame_number(&frame);
    G_msg(stdout, G_MSG_SEV_DETAIL, G_MSG_FLAG_NONE,
          "craft %d position %.1f %.1f %.1f angles %.4f %.4f %.4f velocity %.2f %.2f %.2f energy %d\n", frame,
          o.position[0], o.position[1], o.position[2], o.angles[0], o.angles[1], o.angles[2], o.velocity[0],
          o.velocity[1], o.velocity[2], o.energy);
}

} // namespace

void ObserverStep()
{
    // The pose is logged before anything changes it this frame.
    report_pose();
    Observer &o = game.observer;
    CraftState &c = Craft();
    float dt = game.now - game.prevNow;
    // The wobble steps are scaled by frame time: pitch by dt*30 over 2400, roll by dt*36 over
    // 1200.
    o.angles[0] += WobbleStep(&c.pitchWobble, dt * 30.0f) / 2400.0f;
    o.angles[2] += WobbleStep(&c.rollWobble, dt * 36.0f) / 1200.0f;
    SyncCraftInstance();
    int device = game.options.inputDevice;
    // Every other device, including the reduced-strength keyboard, goes to the six-axis model.
    if (device == kInputJoystick || device == kInputBoard || device == kInputKeyboard) stick_model(dt);
    else spaceball_model(dt);
    auto_turn();
    // Each angle is corrected by at most one turn, so a value beyond two turns stays out of range.
    for (float &a : o.angles) a = UnwindOnce(a);
}
