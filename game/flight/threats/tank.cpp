// Owns the tanks: driving a path or roaming an area on the ground, laying
// the gun on the craft and firing.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "devices/sound.h"
#include "engine/core/obi.h"
#include "game/flight/angles.h"
#include "game/flight/effects.h"
#include "game/flight/projectiles.h"
#include "game/flight/targeting.h"
#include "game/flight/threats/threat_common.h"
#include "game/flight/threats/threats.h"
#include "game/shell/game_state.h"
#include "game/worlds/instance_removal.h"

namespace {

constexpr int kMaxPathPoints = 50;
constexpr int kHitPoints = 2000;
// Stored in goal[0] to mean there is no current goal; tank_step then asks next_goal for one before
// it drives.
constexpr float kNoGoal = 1000000.0f;
constexpr float kGoalReached = 100.0f;
// Used only when mode bit 0 is set: the tank holds still while the craft is more than 15000 units
// away on x and z, or while more than 2 s have passed since it was last drawn.
constexpr float kIdleDistance = 15000.0f, kUnseenTime = 2.0f;
constexpr float kGunRange = 10000.0f;
constexpr float kShotInterval = 4.0f, kLaidWithin = 0.0873f;
constexpr float kBarrelLow = 0.005f, kBarrelHigh = 0.45f;
constexpr float kShotSpeed = 10000.0f;
constexpr int kShotDamage = 450;
constexpr float kLowGround = -600.0f;
constexpr int kLowGroundTries = 100;

// Per-tank state inside the object state block; SetTankPath and SetTankArea fill path and area,
// and pathIndex is the index of the point next_goal takes next.
struct TankRecord {
    int32_t mode;                       // TankMode bits
    float path[kMaxPathPoints][2];      // (x, z)
    float area[4];                      // x min, z min, x max, z max
    int32_t pathLength, pathIndex;
    float goal[2];                      // goal[0] kNoGoal: none
    float lastDrawn, lastShot, lastStep;
    float bodyRate, barrelRate, turretRate;  // radians per second
    GroundFollow ground;
    GV_Obi *turret, *barrel;
};

TankRecord &tank_of(ObjectState *s) { return RecordOf<TankRecord>(s); }

// FollowGround rewrites p[1], r[0] and r[2] from the ground under the box and keeps the heading
// r[1]; then both are written to the instance.
void lay_on_ground(GV_Obi *tank, TankRecord &t, float p[3], float r[3])
{
    FollowGround(&t.ground, p, r, std::sin(r[1]), std::cos(r[1]));
    GV_obi_set_position(tank, p);
    GV_obi_set_rotation(tank, r);
}

void random_area_point(const TankRecord &t, float goal[2])
{
    goal[0] = RandomIn(t.area[0], t.area[2]);
    goal[1] = RandomIn(t.area[1], t.area[3]);
}

// Picks the next goal by mode. Returns false when the tank has come to the
// end of its path (and is gone).
bool next_goal(GV_Obi *tank, TankRecord &t)
{
    // Bit 0 is masked off, so a roaming tank with one other mode bit (3 gives 2) still takes that
    // case, and mode 1 alone gives 0 and falls to default. Two or more of the path, low-ground and
    // chase bits also fall to default, where only bit 0 picks a goal.
    switch (t.mode & ~1) {
    case kTankPath: {
        // Reached only on a path without a restart point: once the last point's goal is reached
        // the instance is removed, and the false return keeps tank_step from touching it again.
        if (t.pathIndex >= t.pathLength) {
            RemoveInstance(tank);
            return false;
        }
        // A restart point is never a goal itself: in an 8-point path whose last point is the
        // restart, taking index 7 sets the goal to point 0 and pathIndex to 1, so such a loop
        // never reaches the end.
        if (t.path[t.pathIndex][0] == kPathRestart) t.pathIndex = 0;
        t.goal[0] = t.path[t.pathIndex][0], t.goal[1] = t.path[t.pathIndex][1];
        t.pathIndex++;
        break;
    }
    case kTankLowGround:
        // The area may have no low ground: the last point drawn serves then.
        for (int i = 0; i < kLowGroundTries; i++) {
            random_area_point(t, t.goal);
            if (GroundAt(t.goal[0], t.goal[1]) < kLowGround) break;
        }
        break;
    case kTankChase: break;
    default:
        if (t.mode & kTankRoam) random_area_point(t, t.goal);
        break;
    }
    return true;
}

void drive(GV_Obi *tank, ObjectState *s, TankRecord &t, float dt, float p[3], float r[3])
{
    // The body turns at most bodyRate·dt towards the goal and moves along the new heading, so the
    // tank drives arcs rather than straight lines; heading 0 moves along -z. The step is clipped
    // to the distance left: at speed 1000 and dt 0.02 it is 20 units, or 12 when only 12 are left.
    float dx = t.goal[0] - p[0], dz = t.goal[1] - p[2];
    float left = ApproxDistance2D(dx, dz);
    float step = s->speed * dt;
    if (step > left) step = left;
    if (dx != 0.0f || dz != 0.0f) r[1] = TurnTowards(r[1], std::atan2(-dx, -dz), t.bodyRate * dt);
    p[0] -= std::sin(r[1]) * step;
    p[2] -= std::cos(r[1]) * step;
    lay_on_ground(tank, t, p, r);
}

// The turret and barrel turn towards the craft (in world terms); the gun
// fires when laid within 5 degrees on both axes, at most every 4 s.
void lay_gun_and_fire(GV_Obi *tank, TankRecord &t, float dt, const float p[3], const float r[3])
{
    float dir[3];
    DirectionToCraft(p, dir);
    // Elevation and azimuth use the same -z-forward convention as drive. The barrel's x and
    // turret's y rotations are relative to the body, so the body's pitch and heading are added to
    // work in world terms and are taken off again before writing back.
    float e = std::asin(-dir[1]), a = std::atan2(-dir[0], -dir[2]);
    float b = 0.0f, th = 0.0f;
    GV_obi_inq_rotation_x(t.barrel, &b);
    GV_obi_inq_rotation_y(t.turret, &th);
    b += r[0], th += r[1];
    b = TurnTowards(b, -e, t.barrelRate * dt);
    th = TurnTowards(th, a, t.turretRate * dt);
    if (game.run.hostile && game.now - t.lastShot > kShotInterval && std::fabs(-e - b) < kLaidWithin &&
        std::fabs(WrapAngle(a - th)) < kLaidWithin) {
        // The muzzle sits 0.6 of the box's z size out along the turret heading, raised by the
        // barrel pitch.
        float reach = t.ground.box[2] * 0.6f;
        const float muzzle[3] = {p[0] - std::sin(th) * reach, p[1] + std::sin(b) * reach, p[2] - std::cos(th) * reach};
        Explosion(muzzle, 200.0f, -1);
        SmokePuff(muzzle[0], muzzle[1], muzzle[2], 1.0f);
        const float angles[3] = {b, th, 0.0f};
        FireBullet(muzzle, angles, tank, kShotSpeed, kShotDamage, kSoundTankGun);
        t.lastShot = game.now;
    }
    b -= r[0], th -= r[1];
    if (b < kBarrelLow) b = kBarrelLow;
    if (b > kBarrelHigh) b = kBarrelHigh;
    GV_obi_set_rotation_y(t.turret, th);
    const float barrel[3] = {b, th, 0.0f};
    GV_obi_set_rotation(t.barrel, barrel);
}

int tank_step(GV_Obi *tank, void *data)
{
    ObjectState *s = (ObjectState *)data;
    TankRecord &t = tank_of(s);
    ReportRadar(tank, kRadarGround);
    float dt = StepTime();
    if (dt == 0.0f) return 0;
    t.lastStep = game.now;
    if (game.run.freezeThreats) return 0;
    float p[3], r[3];
    GV_obi_inq_position(tank, p);
    GV_obi_inq_rotation(tank, r);
    if ((t.mode & 1) && (CraftDistance2D(p) > kIdleDistance || game.now - t.lastDrawn > kUnseenTime)) return 0;
    // A fresh tank, or a goal reached within 100 units, takes the next goal; if next_goal removed
    // the tank, the step returns at once.
    if (t.goal[0] == kNoGoal || ApproxDistance2D(t.goal[0] - p[0], t.goal[1] - p[2]) < kGoalReached) {
        if (!next_goal(tank, t)) return 0;
        lay_on_ground(tank, t, p, r);
    }
    if (t.mode & kTankChase) {
        t.goal[0] = game.observer.position[0];
        t.goal[1] = game.observer.position[2];
    }
    if (t.goal[0] != kNoGoal) drive(tank, s, t, dt, p, r);
    // Gun laying and firing happen only within 10000 units of the craft on x and z, after any
    // driving this frame.
    if (CraftDistance2D(p) > kGunRange) return 0;
    lay_gun_and_fire(tank, t, dt, p, r);
    return 0;
}

int tank_drawn(GV_Obi *tank, void *data)
{
    tank_of((ObjectState *)data).lastDrawn = game.now;
    AddTarget(tank);
    return 0;
}

void place(GV_Obi *tank, float x, float z, const float rotation[3])
{
    ObjectState *s = ObjectStateOf(tank);
    if (!s) return;
    float p[3] = {x, 0.0f, z}, r[3] = {rotation[0], rotation[1], rotation[2]};
    FollowGround(&tank_of(s).ground, p, r, std::sin(r[1]), std::cos(r[1]));
    GV_obi_set_position(tank, p);
    GV_obi_set_rotation(tank, rotation);
}

} // namespace

GV_Obi *CreateTank(int mode, float speed)
{
    ObjectState *s = NewObjectState();
    s->fullHitPoints = s->hitPoints = kHitPoints;
    s->speed = speed;
    s->reactions = kReactSmoke | kReactFire | kReactStop;
    TankRecord &t = tank_of(s);
    t.mode = mode;
    t.lastStep = game.now;
    t.lastShot = -1.0e9f;
    t.goal[0] = kNoGoal;
    // 0.7854 rad/s is 45°/s for the body, 0.3491 about 20°/s for the barrel and 0.9599 about 55°/s
    // for the turret; lastShot lies far in the past so the first shot is not held back.
    t.bodyRate = 0.7854f;
    t.barrelRate = 0.3491f;
    t.turretRate = 0.9599f;
    GV_Obi *tank = PlaceThreat("TANK", s, tank_step, tank_drawn);
    if (!tank) return nullptr;
    // The same state is set as draw data so that tank_drawn receives it and can stamp lastDrawn.
    GV_obi_set_draw_data(tank, (int)kObjectStateBytes, s);
    t.turret = PartOf(tank, ".../trt");
    t.barrel = PartOf(tank, ".../barrel");
    // The box size must be known before place, because FollowGround samples the ground one box x
    // size out and adds the box height.
    BoxSize(tank, t.ground.box);
    static const float upright[3] = {0, 0, 0};
    place(tank, 0.0f, 0.0f, upright);
    PlayLoopOn(kSoundTankEngine, tank);
    return tank;
}

void SetTankPath(GV_Obi *tank, const float points[][2], int count, const float rotation[3], int start)
{
    ObjectState *s = ObjectStateOf(tank);
    if (!s || count < 1) return;
    TankRecord &t = tank_of(s);
    if (count > kMaxPathPoints) count = kMaxPathPoints;
    memcpy(t.path, points, sizeof(float[2]) * (size_t)count);
    t.pathLength = count;
    t.pathIndex = start >= 0 && start < count ? start : 0;
    // Clearing the goal makes the next step take path[pathIndex] as the first goal. The tank
    // already stands there, so on the following frame it is within 100 units and moves on to the
    // next point.
    t.goal[0] = kNoGoal;
    place(tank, t.path[t.pathIndex][0], t.path[t.pathIndex][1], rotation);
}

void SetTankArea(GV_Obi *tank, float xMin, float zMin, float xMax, float zMax)
{
    ObjectState *s = ObjectStateOf(tank);
    if (!s) return;
    TankRecord &t = tank_of(s);
    t.area[0] = xMin, t.area[1] = zMin, t.area[2] = xMax, t.area[3] = zMax;
    float at[2];
    random_area_point(t, at);
    float r[3];
    GV_obi_inq_rotation(tank, r);
    place(tank, at[0], at[1], r);
}
