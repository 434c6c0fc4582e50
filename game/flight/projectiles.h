// Everything that flies and hits: the craft's and the threats' homing
// missiles, bullets, the launchers' missiles and the radar's rings. Each is
// a scene instance whose sim routine is ProjectileStep and whose sim data is
// an object state block with a ProjectileRecord.
#pragma once
#include <cstdint>

#include "game/flight/object_state.h"

struct GV_Obi;

enum ProjectileKind { kBullet = 0, kMissile = 1, kLauncherMissile = 2 };

struct ProjectileRecord {
    float travelled;           // removed beyond 25000
    int32_t kind;              // ProjectileKind
    InstanceRef target;        // steered towards while it lives
    InstanceRef owner;         // the shooter, never hit by its own shot
    float lastStep;            // `now` of the last step
    float pitchRate, headingRate;  // radians per second
};

// A homing missile launched from the side of `position` (left and right in
// turn, 140 from it), steering towards `target` (null: straight on) with the
// turn rates (0: 0.8). Nothing while the run is not hostile yet.
GV_Obi *LaunchMissile(const float position[3], const float angles[3], GV_Obi *owner, GV_Obi *target,
                      float maxSpeed, int damage, float pitchRate, float headingRate);
// As LaunchMissile, from `position` itself.
GV_Obi *LaunchFromPosition(const float position[3], const float angles[3], GV_Obi *owner, GV_Obi *target,
                           float maxSpeed, int damage, float pitchRate, float headingRate);
// One bullet with a little random spread; at most one every 0.2 s for all
// shooters together. `sound` plays at it unless -1. Nothing while the run is
// not hostile yet.
GV_Obi *FireBullet(const float position[3], const float angles[3], GV_Obi *owner, float speed, int damage, int sound);
// Makes `missile` (a patriot's rack missile in the scene) a launcher missile
// after the craft (rates 0: 0.9). At most one every 0.2 s; nothing while the
// run is not hostile yet. Returns 1 when it was armed.
int ArmLauncherMissile(GV_Obi *missile, GV_Obi *owner, int damage, float pitchRate, float headingRate);
// The radar's ring, after the craft (rates 0: 0.7). Nothing while the run is
// not hostile yet.
GV_Obi *LaunchRing(const float position[3], const float angles[3], GV_Obi *owner, int damage, float pitchRate,
                   float headingRate);

// The sim routine of every projectile: steering, the speed ramp, the hit
// test every second frame, enemy bullets bursting near the craft.
int ProjectileStep(GV_Obi *projectile, void *data);
// Tests the flight from `from` to `to`; on a hit the struck object takes it
// and the projectile explodes and is removed. Returns 1 on a hit.
int ProjectileHit(const float from[3], const float to[3], GV_Obi *projectile, ObjectState *state);
// Takes `damage` from the hit points of an object with the damage
// reactions; returns 1 when they have run out.
int ApplyHit(GV_Obi *object, ObjectState *state, int damage);

// A missile's smoke trail, and the trail of a burning piece of debris.
GV_Obi *MissileTrail(GV_Obi *source);
GV_Obi *BurningTrail(GV_Obi *source);
// A plane's contrail from `offset` (in the plane's frame), named `name`.
GV_Obi *ContrailOf(GV_Obi *plane, const float offset[3], const char *name);
