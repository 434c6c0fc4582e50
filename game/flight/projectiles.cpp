// Owns the projectiles: their launch, flight, hits and trails, and the
// resolution of a hit on an object with hit points.
#include "game/flight/projectiles.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "devices/sound.h"
#include "engine/core/gvmath.h"
#include "engine/core/memory.h"
#include "engine/core/message.h"
#include "engine/core/obi.h"
#include "engine/media/trail.h"
#include "engine/scene/scene.h"
#include "game/flight/angles.h"
#include "game/flight/craft.h"
#include "game/flight/destruction.h"
#include "game/flight/effects.h"
#include "game/flight/segment_hit.h"
#include "game/flight/targeting.h"
#include "game/shell/game_state.h"
#include "game/worlds/catalogue.h"
#include "game/worlds/instance_removal.h"

namespace {

constexpr int kPassThrough = 1;
constexpr float kSideOffset = 140.0f, kLaunchDrop = 25.0f;
// The two timestamps in Projectiles enforce this interval, one for all bullets and one for all
// launcher missiles.
constexpr float kShotInterval = 0.2f;     // bullets of all shooters, and launcher missiles
// Added once per frame, not scaled by time, while the speed is below maxSpeed.
constexpr float kSpeedRamp = 600.0f;      // per frame, up to the maximum speed
constexpr float kLauncherTurnRate = 0.9f;
constexpr float kRange = 25000.0f;
constexpr float kNearMiss = 2000.0f;
constexpr float kMissileBlast = 500.0f, kBulletBlast = 150.0f;

// The last shot times start far in the past, so the first bullet and the first launcher missile
// always pass the interval check.
struct Projectiles {
    float side = 1.0f;                 // the craft's launch side, changing every launch
    float lastBullet = -1.0e9f;
    float lastLauncherMissile = -1.0e9f;
};
Projectiles g_projectiles;

ProjectileRecord &record_of(ObjectState *s) { return RecordOf<ProjectileRecord>(s); }

// Used only for log lines. An invalid owner prints as "(none)".
const char *name_of(GV_Obi *obi)
{
    int valid = 0;
    GV_obi_inq_valid(obi, &valid);
    return valid ? GVI_obi_name(obi) : "(none)";
}

struct TrailLook {
    const char *name;
    float roll;
    int length;
    float colour[4];
    bool textureScale;
    float offset[3];
};

// Builds a trail that follows `source` and adds it to the scene. Returns null when the trail
// cannot be created. It passes through hit tests like the projectiles do.
GV_Obi *make_trail(GV_Obi *source, const TrailLook &look, float width)
{
    GV_Obi *trail = nullptr;
    if (GVU_trail_create(&trail) != 0) return nullptr;
    GV_obi_set_name(trail, look.name);
    GV_obi_set_isect_mask(trail, kPassThrough);
    GVU_trail_set_style(trail, 2);
    GVU_trail_set_width(trail, width);
    GVU_trail_set_roll(trail, look.roll);
    GVU_trail_set_point_merging(trail, 0);
    GVU_trail_set_length(trail, look.length);
    GVU_trail_set_color(trail, look.colour);
    if (look.textureScale) {
        static const float scale[2] = {120.0f, 120.0f};
        GVU_trail_set_texture_scale(trail, scale);
    }
    GVU_trail_set_offset(trail, look.offset);
    GVU_trail_set_source(trail, source);
    GVU_trail_set_active(trail, 1);
    GVU_trail_reset(trail);
    GV_scn_add_object(game.view.scene, trail);
    return trail;
}

// A projectile instance of `definition` with its state, in the scene.
GV_Obi *projectile(const char *definition, const float position[3], const float angles[3], ObjectState *s)
{
    // Takes ownership of `s`: on failure the block is freed here, and on success it becomes the
    // instance's sim data.
    GV_Obi *obi = nullptr;
    if (GV_obi_create_by_name(definition, &obi) != 0) {
        G_free(s);
        return nullptr;
    }
    GV_obi_set_isect_mask(obi, kPassThrough);
    GV_obi_set_position(obi, position);
    GV_obi_set_rotation(obi, angles);
    GV_obi_set_sim_routine(obi, ProjectileStep);
    GV_obi_set_sim_data(obi, (int)kObjectStateBytes, s);
    GV_scn_add_object(game.view.scene, obi);
    return obi;
}

// The owner and target are stored as checked references, so a shooter or target freed later reads
// as null instead of a reused instance.
ObjectState *new_state(float maxSpeed, float speed, int kind, GV_Obi *owner, GV_Obi *target, int damage)
{
    ObjectState *s = NewObjectState();
    s->maxSpeed = maxSpeed;
    s->speed = speed;
    s->damage = damage;
    ProjectileRecord &r = record_of(s);
    r.kind = kind;
    r.owner = RefTo(owner);
    r.target = RefTo(target);
    r.lastStep = game.now;
    return s;
}

// Starts at half of maxSpeed. The trail goes into header.trails[0] so that instance removal
// releases it with the missile.
GV_Obi *homing_missile(const float at[3], const float angles[3], GV_Obi *owner, GV_Obi *target, float maxSpeed,
                       int damage, float pitchRate, float headingRate)
{
    ObjectState *s = new_state(maxSpeed, maxSpeed / 2.0f, kMissile, owner, target, damage);
    ProjectileRecord &r = record_of(s);
    r.pitchRate = pitchRate != 0.0f ? pitchRate : 0.8f;
    // Also keyed on pitchRate: a pitchRate of 0 gives 0.8 for both rates, whatever headingRate is.
    r.headingRate = pitchRate != 0.0f ? headingRate : 0.8f;
    // The sound plays before creation, so it is heard even when the instance cannot be made.
    PlayAt(kSoundMissile, at);
    GV_Obi *missile = projectile("MISSILE", at, angles, s);
    if (!missile) return nullptr;
    s->header.trails[0] = MissileTrail(missile);
    G_msg(stdout, G_MSG_SEV_DETAIL, G_MSG_FLAG_NONE, "missile launched by %s at (%.0f, %.0f, %.0f) heading %.3f\n",
          name_of(owner), at[0], at[1], at[2], angles[1]);
    return missile;
}

void remove_projectile(GV_Obi *obi) { RemoveInstance(obi); }

// Steering of the missiles and bullets, whose noses point along -z.
void steer_forward(float *a, const float dir[3], bool hasTarget, float dt, const ProjectileRecord &r, float step,
                   float p[3])
{
    // Without a target the current attitude is kept, so the projectile flies straight on. A target
    // straight above or below gives heading 0.
    float wantedPitch = a[0], wantedHeading = a[1];
    if (hasTarget) {
        wantedPitch = std::asin(dir[1]);
        wantedHeading = dir[0] == 0.0f && dir[2] == 0.0f ? 0.0f : std::atan2(-dir[0], -dir[2]);
    }
    // Each angle turns by at most rate × dt: at 0.8 rad/s and dt 0.05, that is 0.04 rad per frame.
    a[0] = TurnTowards(a[0], wantedPitch, r.pitchRate * dt);
    a[1] = TurnTowards(a[1], wantedHeading, r.headingRate * dt);
    // Moves `step` along the new attitude. At pitch 0 and heading 0 the whole step goes along -z.
    p[1] += std::sin(a[0]) * step;
    float h = std::cos(a[0]) * step;
    p[0] += std::sin(-a[1]) * h;
    p[2] -= std::cos(-a[1]) * h;
}

// Steering of the launcher missile, whose model points the other way (+z).
void steer_backward(float *a, const float dir[3], bool hasTarget, float dt, float step, float p[3])
{
    // Mirrors steer_forward: heading 0 moves along +z, and a positive pitch moves downwards.
    float wantedPitch = a[0], wantedHeading = a[1];
    if (hasTarget) {
        wantedPitch = std::asin(-dir[1]);
        wantedHeading = std::atan2(dir[0], dir[2]);
    }
    // Always uses kLauncherTurnRate, not the rates stored in the record.
    a[0] = TurnTowards(a[0], wantedPitch, kLauncherTurnRate * dt);
    a[1] = TurnTowards(a[1], wantedHeading, kLauncherTurnRate * dt);
    p[1] -= std::sin(a[0]) * step;
    float h = std::cos(a[0]) * step;
    p[0] += std::sin(a[1]) * h;
    p[2] += std::cos(a[1]) * h;
}

// An enemy bullet near the craft may burst: half to full damage by
// proximity. Returns true when it did (and is gone).
bool near_miss(GV_Obi *obi, ObjectState *s, const float p[3])
{
    const float *c = game.observer.position;
    float d = ApproxDistance(c[0] - p[0], c[1] - p[1], c[2] - p[2]);
    // Nothing happens beyond 2000 units. Within that range, rand() % 10 lets about one step in ten
    // burst.
    if (d > kNearMiss || rand() % 10 != 0) return false;
    ShowBurst(p);
    int h = s->damage / 2;
    // With h = damage / 2, the craft takes 2h at distance 0 and h at 2000. For damage 40 at 1000
    // units, that is 10 + 20 = 30.
    DamageCraft(&game.observer, (int)((kNearMiss - d) * (float)h / kNearMiss + (float)h));
    remove_projectile(obi);
    return true;
}

} // namespace

GV_Obi *LaunchMissile(const float position[3], const float angles[3], GV_Obi *owner, GV_Obi *target,
                      float maxSpeed, int damage, float pitchRate, float headingRate)
{
    if (!game.run.hostile) return nullptr;
    float side = g_projectiles.side;
    // The side alternates on every call, even when no missile is made.
    g_projectiles.side = -side;
    float h = angles[1];
    // With heading 0 the offset lies along x: +140 on one side and -140 on the next, 25 units
    // lower.
    const float at[3] = {position[0] + std::cos(-h) * side * kSideOffset, position[1] - kLaunchDrop,
                         position[2] + std::sin(-h) * side * kSideOffset};
    return homing_missile(at, angles, owner, target, maxSpeed, damage, pitchRate, headingRate);
}

GV_Obi *LaunchFromPosition(const float position[3], const float angles[3], GV_Obi *owner, GV_Obi *target,
                           float maxSpeed, int damage, float pitchRate, float headingRate)
{
    if (!game.run.hostile) return nullptr;
    return homing_missile(position, angles, owner, target, maxSpeed, damage, pitchRate, headingRate);
}

GV_Obi *FireBullet(const float position[3], const float angles[3], GV_Obi *owner, float speed, int damage, int sound)
{
    // One interval for all shooters together. The time is recorded even when the bullet cannot be
    // created.
    if (!game.run.hostile || game.now - g_projectiles.lastBullet < kShotInterval) return nullptr;
    g_projectiles.lastBullet = game.now;
    // The start is offset by -25 to -22 in y and +25 to +28 in z, and pitch and heading gain 0 to
    // 0.02 rad.
    int r1 = rand() % 4, r2 = rand() % 4, r3 = rand() % 5, r4 = rand() % 5;
    const float at[3] = {position[0], position[1] + (float)r1 - 25.0f, position[2] + (float)r2 + 25.0f};
    const float spread[3] = {angles[0] + (float)r3 / 200.0f, angles[1] + (float)r4 / 200.0f, angles[2]};
    // Full speed from the start and no target, so a bullet flies straight. It uses the MISSILE
    // model.
    ObjectState *s = new_state(speed, speed, kBullet, owner, nullptr, damage);
    GV_Obi *bullet = projectile("MISSILE", at, spread, s);
    if (!bullet) return nullptr;
    if (sound != -1) PlayAt(sound, at);
    G_msg(stdout, G_MSG_SEV_DETAIL, G_MSG_FLAG_NONE, "bullet fired by %s at (%.0f, %.0f, %.0f) heading %.3f\n",
          name_of(owner), at[0], at[1], at[2], spread[1]);
    return bullet;
}

int ArmLauncherMissile(GV_Obi *missile, GV_Obi *owner, int damage, float pitchRate, float headingRate)
{
    // Arms an instance that is already in the scene instead of creating one. Its target is always
    // the craft, and it ramps from 1500 to 6000.
    if (!game.run.hostile || game.now - g_projectiles.lastLauncherMissile < kShotInterval) return 0;
    int valid = 0;
    GV_obi_inq_valid(missile, &valid);
    if (!valid) return 0;
    g_projectiles.lastLauncherMissile = game.now;
    ObjectState *s = new_state(6000.0f, 1500.0f, kLauncherMissile, owner, game.observer.instance, damage);
    ProjectileRecord &r = record_of(s);
    r.pitchRate = pitchRate != 0.0f ? pitchRate : kLauncherTurnRate;
    r.headingRate = pitchRate != 0.0f ? headingRate : kLauncherTurnRate;
    GV_obi_set_isect_mask(missile, kPassThrough);
    GV_obi_set_sim_routine(missile, ProjectileStep);
    GV_obi_set_sim_data(missile, (int)kObjectStateBytes, s);
    float p[3];
    GV_obi_inq_position(missile, p);
    Explosion(p, 500.0f, kSoundMissile);
    SmokePuff(p[0], p[1], p[2], 3.0f);
    s->header.trails[0] = MissileTrail(missile);
    return 1;
}

GV_Obi *LaunchRing(const float position[3], const float angles[3], GV_Obi *owner, int damage, float pitchRate,
                   float headingRate)
{
    if (!game.run.hostile) return nullptr;
    // Homes on the craft at a constant 3000, using the missile steering and the CIRCLE model, with
    // no trail.
    ObjectState *s = new_state(3000.0f, 3000.0f, kMissile, owner, game.observer.instance, damage);
    ProjectileRecord &r = record_of(s);
    r.pitchRate = pitchRate != 0.0f ? pitchRate : 0.7f;
    r.headingRate = pitchRate != 0.0f ? headingRate : 0.7f;
    PlayAt(kSoundMissile, position);
    return projectile("CIRCLE", position, angles, s);
}

int ProjectileStep(GV_Obi *obi, void *data)
{
    // While threats are frozen, projectiles neither move nor appear on the radar.
    if (game.run.freezeThreats) return 0;
    ObjectState *s = (ObjectState *)data;
    ProjectileRecord &r = record_of(s);
    float p[3], a[3];
    GV_obi_inq_position(obi, p);
    GV_obi_inq_rotation(obi, a);
    // Any projectile not owned by the craft counts as an enemy, including one whose owner is gone.
    bool enemy = Live(r.owner) != game.observer.instance;
    if (enemy) ReportRadar(obi, kRadarProjectile);
    float dt = game.now - game.prevNow;
    // No time has passed, so there is no movement and no hit test this frame.
    if (dt == 0.0f) return 0;
    r.lastStep = game.now;
    if (r.kind == kBullet && enemy && BurstReady() && near_miss(obi, s, p)) return 0;

    float step = s->speed * dt;
    GV_Obi *target = Live(r.target);
    // A dead target is forgotten, so the projectile flies straight from now on.
    if (!target) r.target = {};
    float dir[3] = {0, 0, 0};
    if (target) {
        float t[3];
        GV_obi_inq_position(target, t);
        for (int k = 0; k < 3; k++) dir[k] = t[k] - p[k];
        GV_vec_normalize(dir, dir);
    }
    float before[3] = {p[0], p[1], p[2]};
    if (r.kind == kLauncherMissile) steer_backward(a, dir, target != nullptr, dt, step, p);
    else steer_forward(a, dir, target != nullptr, dt, r, step, p);
    if (s->maxSpeed > s->speed) s->speed += kSpeedRamp;
    GV_obi_set_position(obi, p);
    GV_obi_set_rotation(obi, a);

    // Phase 0 remembers where this frame's movement started. On the next frame, phase 2 tests the
    // whole two-frame segment from that point to p, then returns to 0.
    if (s->hitPhase == 0)
        for (int k = 0; k < 3; k++) s->remembered[k] = before[k];
    if (s->hitPhase != 2) s->hitPhase++;
    if (s->hitPhase == 2) {
        // On a hit the projectile has already been removed, so the step ends here.
        if (ProjectileHit(s->remembered, p, obi, s)) return 0;
        s->hitPhase = 0;
    }
    r.travelled += step;
    // Path length, not straight-line distance: removed once it exceeds 25000.
    if (r.travelled > kRange) remove_projectile(obi);
    return 0;
}

int ProjectileHit(const float from[3], const float to[3], GV_Obi *obi, ObjectState *s)
{
    HitResult hit;
    const CatalogueRecord *record = SegmentHit(&hit, from, to, obi, 0, 1);
    if (!record) return 0;
    ProjectileRecord &r = record_of(s);
    GV_Obi *owner = Live(r.owner);
    GV_Obi *struck = hit.object;
    // Hitting its own shooter is ignored entirely: no damage, no explosion, and the projectile
    // flies on.
    if (struck && struck == owner) return 0;
    int damage = s->damage;
    G_msg(stdout, G_MSG_SEV_DETAIL, G_MSG_FLAG_NONE, "%s of %s hit %s at (%.0f, %.0f, %.0f)\n",
          r.kind == kBullet ? "bullet" : "missile", name_of(owner), record->name, hit.point[0], hit.point[1],
          hit.point[2]);
    // Three cases. An object without hit points gets its hit effect at once. An object with hit
    // points takes damage and gets the effect only when its hit points run out, and only if it
    // carries an object state block. The craft is damaged directly.
    uint32_t f = record->flags;
    if (!(f & kCatalogueHitPoints)) {
        DispatchHitEffect(record, struck, hit.point, hit.corners, owner);
    } else if (!(f & kCatalogueHurtsCraft)) {
        ObjectState *target = ObjectStateOf(struck);
        if (target && ApplyHit(struck, target, damage) == 1) DispatchHitEffect(record, struck, hit.point, hit.corners, owner);
    } else {
        DamageCraft(&game.observer, damage);
    }
    // In every case that reaches here, the projectile explodes and is removed.
    Explosion(hit.point, r.kind == kBullet ? kBulletBlast : kMissileBlast, kSoundBurn);
    remove_projectile(obi);
    return 1;
}

int ApplyHit(GV_Obi *object, ObjectState *s, int damage)
{
    if (damage == 0) return 0;
    // Smoke is attached once, on the first hit while hit points are still full.
    if (s->hitPoints == s->fullHitPoints && (s->reactions & kReactSmoke) && !s->header.smoke)
        s->header.smoke = AttachedSmoke(object, 20.0f);
    s->hitPoints -= damage;
    // When hit points drop below 1, the hit effect is left to the caller. Reactions start at half
    // strength: with 100 full hit points, 50 left triggers them and 51 does not.
    if (s->hitPoints < 1) return 1;
    if (!s->reactions || s->hitPoints > s->fullHitPoints >> 1) return 0;
    // Fire starts again on every later hit at or below half strength.
    if (s->reactions & kReactFire) {
        float p[3];
        GV_obi_inq_position(object, p);
        Fire(p, 400.0f, 20);
    }
    if (s->reactions & kReactStop) s->speed = 0.0f;
    return 0;
}

GV_Obi *MissileTrail(GV_Obi *source)
{
    // A grey, half-transparent, textured smoke trail, offset 500 along z.
    static const TrailLook look = {"TRAIL_R", 0.25f, 9, {0.5f, 0.5f, 0.5f, 0.3f}, true, {0.0f, 0.0f, 500.0f}};
    return make_trail(source, look, 13.0f);
}

GV_Obi *BurningTrail(GV_Obi *source)
{
    // A brighter trail with no texture scale and no offset.
    static const TrailLook look = {"TRAIL_R", 1.25f, 10, {0.8f, 0.8f, 0.9f, 0.5f}, false, {0.0f, 0.0f, 0.0f}};
    return make_trail(source, look, 13.0f);
}

GV_Obi *ContrailOf(GV_Obi *plane, const float offset[3], const char *name)
{
    // Built for each call because the name and offset come from the caller. Nearly white, opaque
    // and 20 long.
    TrailLook look = {name, 0.0f, 20, {1.0f, 0.9f, 1.0f, 1.0f}, false, {offset[0], offset[1], offset[2]}};
    return make_trail(plane, look, 13.0f);
}
