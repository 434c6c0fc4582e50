// The craft's and the threats' weapons: homing missiles and bullets.
#pragma once

struct GV_Obi;

// Launches a homing missile from `position` with `angles`, owned by `owner`
// and steering towards `target` (null: straight on). Nothing while the run
// is not hostile yet.
void LaunchMissile(const float position[3], const float angles[3], GV_Obi *owner, GV_Obi *target, float maxSpeed,
                   int damage, float pitchRate, float headingRate);
// Fires one bullet; `sound` plays at it unless -1. Nothing while the run is
// not hostile yet.
void FireBullet(const float position[3], const float angles[3], GV_Obi *owner, float speed, int damage, int sound);
// The target the reticle has locked, or null.
GV_Obi *LockedTarget();

// Launches and shots asked for so far (reported at DETAIL level as well).
struct WeaponRequests {
    int missiles;
    int bullets;
};
const WeaponRequests &WeaponRequestsMade();
