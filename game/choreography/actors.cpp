// Owns the actor models, the actor instances' making, placing and firing.
#include "game/choreography/actors.h"

#include <cmath>
#include <cstdio>

#include "engine/core/obi.h"
#include "engine/scene/scene.h"
#include "game/flight/angles.h"
#include "game/flight/effects.h"
#include "game/flight/projectiles.h"
#include "game/flight/targeting.h"
#include "game/flight/threats/threat_common.h"
#include "game/shell/game_state.h"
#include "game/worlds/world_loading.h"

namespace {

// Missiles of the recorded aircraft, as the craft launches them.
constexpr float kMissileSpeed = 8000.0f;
// Damage of a missile hit; the turn rate below is passed twice, for both turn arguments of
// LaunchMissile.
constexpr int kMissileDamage = 500;
constexpr float kMissileTurnRate = 0.6f;
// The tank's gun.
constexpr float kMuzzleReach = 0.6f;      // of the tank's length, ahead of its origin
constexpr float kShellSpeed = 10000.0f;
// Passed to Explosion at the muzzle for each shot.
constexpr float kMuzzleFlash = 200.0f;
constexpr int kShellDamage = 450;
constexpr float kRotorStep = 1.0f;        // radians a frame

// One GroundFollow kept across calls of FollowGroundAsTank; its box comes from ImportActorModels.
struct Actors {
    GroundFollow recordedTank = {};       // the craft flown as a tank: the model's box
};
Actors g_actors;

// An instance of the definition, named after it and added to the view's scene; null when it cannot
// be made.
GV_Obi *instance_of(const char *definition)
{
    GV_Obi *obi = nullptr;
    if (GV_obi_create_by_name(definition, &obi) != 0 || !obi) return nullptr;
    GV_obi_set_name(obi, definition);
    GV_scn_add_object(game.view.scene, obi);
    return obi;
}

// The plane's two trails, one behind each nozzle.
void add_trails(GV_Obi *plane)
{
    static const float left[3] = {18.0f, -6.0f, 150.0f}, right[3] = {-18.0f, -6.0f, 150.0f};
    ContrailOf(plane, left, "TRAIL_L");
    ContrailOf(plane, right, "TRAIL_R");
}

// Passes the sine and cosine of the heading, angles[1], that FollowGround takes along with the
// pose it adjusts.
void follow_ground(GroundFollow *g, float position[3], float angles[3])
{
    FollowGround(g, position, angles, std::sin(angles[1]), std::cos(angles[1]));
}

void turn_rotor(VcrActor *actor)
{
    if (!actor->rotor) return;
    actor->rotorAngle += kRotorStep;
    // The angle is kept below kTwoPi by one subtraction; for example 6.0 + 1.0 = 7.0 becomes about
    // 0.72.
    if (actor->rotorAngle >= kTwoPi) actor->rotorAngle -= kTwoPi;
    GV_obi_set_rotation_y(actor->rotor, actor->rotorAngle);
}

void tank_fire(VcrActor *actor, const VcrRecord &record)
{
    // The shot aims along the recorded pose plus the barrel's pitch and the turret's yaw.
    float barrel = 0.0f, turret = 0.0f;
    GV_obi_inq_rotation_x(actor->barrel, &barrel);
    GV_obi_inq_rotation_y(actor->turret, &turret);
    const float aim[3] = {record.angles[0] + barrel, record.angles[1] + turret, record.angles[2]};
    // The muzzle lies reach ahead along the aim: a box depth of 10 gives 6, and at heading 0 and
    // pitch 0 the muzzle is 6 toward -z.
    float reach = actor->ground.box[2] * kMuzzleReach;
    const float muzzle[3] = {record.position[0] - std::sin(aim[1]) * reach,
                             record.position[1] + std::sin(aim[0]) * reach,
                             record.position[2] - std::cos(aim[1]) * reach};
    Explosion(muzzle, kMuzzleFlash, -1);
    SmokePuff(muzzle[0], muzzle[1], muzzle[2], 1.0f);
    FireBullet(muzzle, aim, actor->instance, kShellSpeed, kShellDamage, kSoundTankGun);
}

} // namespace

void ImportActorModels()
{
    // Each model is imported through a command; later code finds them by these names.
    Issue("import file=racep.flt name=PLAYER");
    Issue("import file=f22.flt name=PLANE scale=(1.2,1.2,1.2)");
    Issue("import file=tank.flt name=TANK geometry=on structure=on scale=(0.9, 0.9, 0.9 )");
    Issue("import file=heli.flt name=HELICO structure=on geometry=on ");
    // A TANK instance is made only to measure its box for FollowGroundAsTank, then freed.
    GV_Obi *tank = nullptr;
    if (GV_obi_create_by_name("TANK", &tank) == 0 && tank) {
        BoxSize(tank, g_actors.recordedTank.box);
        GV_obi_free(tank);
    }
}

int CreateActor(VcrActor *actor, int kind)
{
    *actor = VcrActor{};
    actor->kind = kind;
    // Each kind maps to the name it was imported under; any other kind gives no definition.
    const char *definition = kind == VCR_KIND_PLAYER ? "PLAYER"
                           : kind == VCR_KIND_PLANE  ? "PLANE"
                           : kind == VCR_KIND_HELICO ? "HELICO"
                           : kind == VCR_KIND_TANK   ? "TANK"
                                                     : nullptr;
    // NONE and unknown kinds leave a cleared actor with no instance and still succeed.
    if (!definition) return 0;
    actor->instance = instance_of(definition);
    if (!actor->instance) {
        printf("VCR: no actor %s: its model is not loaded\n", definition);
        return -1;
    }
    if (kind == VCR_KIND_PLANE) add_trails(actor->instance);
    // The rotor that PlaceActor turns is found by path under the instance.
    if (kind == VCR_KIND_HELICO) GV_obi_inq_by_path(actor->instance, ".../hblade", &actor->rotor);
    if (kind == VCR_KIND_TANK) {
        BoxSize(actor->instance, actor->ground.box);
        GV_obi_inq_by_path(actor->instance, ".../trt", &actor->turret);
        GV_obi_inq_by_path(actor->instance, ".../barrel", &actor->barrel);
    }
    return 0;
}

void PlaceActor(VcrActor *actor, const VcrRecord &record)
{
    if (!actor->instance) return;
    // The record's pose is copied so ground following can change the copy and not the record.
    float position[3] = {record.position[0], record.position[1], record.position[2]};
    float angles[3] = {record.angles[0], record.angles[1], record.angles[2]};
    if (actor->kind == VCR_KIND_TANK) follow_ground(&actor->ground, position, angles);
    GV_obi_set_position(actor->instance, position);
    GV_obi_set_rotation(actor->instance, angles);
    if (actor->kind == VCR_KIND_HELICO) turn_rotor(actor);
}

void ActorFire(VcrActor *actor, const VcrRecord &record)
{
    if (!actor->instance) return;
    // Tanks fire their gun; every other kind launches a missile at the current locked target.
    if (actor->kind == VCR_KIND_TANK) {
        tank_fire(actor, record);
        return;
    }
    LaunchMissile(record.position, record.angles, actor->instance, LockedTarget(), kMissileSpeed, kMissileDamage,
                  kMissileTurnRate, kMissileTurnRate);
}

// Uses the shared box from ImportActorModels; before that call the box is all zeros.
void FollowGroundAsTank(float position[3], float angles[3]) { follow_ground(&g_actors.recordedTank, position, angles); }
