// Owns the requests for missiles and bullets. The projectiles themselves
// (their flight, homing and hits) are not built yet: each request made while
// the run is hostile is counted and reported, and nothing flies.
#include "game/flight/projectiles.h"

#include <cstdio>

#include "devices/sound.h"
#include "engine/core/message.h"
#include "game/shell/game_state.h"

namespace {

struct Projectiles {
    WeaponRequests requests = {};
};
Projectiles g_projectiles;

} // namespace

void LaunchMissile(const float position[3], const float angles[3], GV_Obi *owner, GV_Obi *target, float maxSpeed,
                   int damage, float pitchRate, float headingRate)
{
    if (!game.run.hostile) return;
    g_projectiles.requests.missiles++;
    G_msg(stdout, G_MSG_SEV_DETAIL, G_MSG_FLAG_NONE, "missile requested at (%.0f, %.0f, %.0f) heading %.3f\n",
          position[0], position[1], position[2], angles[1]);
    PlayAt(kSoundMissile, position);  // the launch is heard although nothing flies yet
}

void FireBullet(const float position[3], const float angles[3], GV_Obi *owner, float speed, int damage, int sound)
{
    if (!game.run.hostile) return;
    g_projectiles.requests.bullets++;
    G_msg(stdout, G_MSG_SEV_DETAIL, G_MSG_FLAG_NONE, "bullet requested at (%.0f, %.0f, %.0f) heading %.3f\n",
          position[0], position[1], position[2], angles[1]);
    if (sound != -1) PlayAt(sound, position);
}

GV_Obi *LockedTarget() { return nullptr; }

const WeaponRequests &WeaponRequestsMade() { return g_projectiles.requests; }
