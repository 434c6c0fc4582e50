// Owns the effect sprites (explosions, fires), the smoke emitters the game
// makes, the flak burst, and the sprites' facing.
#include "game/flight/effects.h"

#include <cmath>
#include <cstdio>

#include "devices/sound.h"
#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/media/sequence.h"
#include "engine/media/smoke.h"
#include "engine/scene/scene.h"
#include "game/flight/angles.h"
#include "game/flight/object_state.h"
#include "game/flight/portal.h"
#include "game/shell/game_state.h"
#include "game/worlds/instance_removal.h"
#include "game/worlds/texture_sequence.h"
#include "game/worlds/world_loading.h"

namespace {

constexpr int kPassThrough = 1;       // intersection mask: hit tests pass through
constexpr int kKeptAcrossRuns = 2;    // intersection mask: a world clear leaves it
constexpr int kExplosionPriority = 50000, kExplosionCounterWrap = 30000;
constexpr int kSmokePriority = 10000;
constexpr int kBurstPriority = 10000;
constexpr int kBurstFrames = 23;
constexpr float kBurstRate = 30.0f;
// The smoke tables are in hundreds of world units: the emitter instance is
// scaled by this, so a puff of size 4 is 400 across and rises 100 a second.
constexpr float kSmokeScale = 100.0f;
// Where puffs leave the emitter, in world units from it.
constexpr float kSmokeEmitter = 50.0f;
constexpr int kFacingSlots = 256;

struct Effects {
    GV_Obd *explosion = nullptr;   // "ANIM_EXP"
    GV_Obd *fire = nullptr;        // "FIRE"
    int explosionCounter = 0;      // newer explosions get lower priorities
    InstanceRef facing[kFacingSlots] = {};  // sprites turned to the craft, oldest overwritten
    int nextFacing = 0;
    GV_Obi *burst = nullptr;       // the one flak burst, kept across runs
    Sequence *burstSequence = nullptr;
};
Effects g_effects;

GV_Obd *define_sprite(const char *name, const char *pattern, int frames)
{
    GV_Obd *obd = nullptr;
    if (GVU_ani_create(&obd) != 0) return nullptr;
    GV_obd_set_name(obd, name);
    char file[64];
    for (int i = 0; i < frames; i++) {
        snprintf(file, sizeof file, pattern, i);
        GVU_ani_add_frame(obd, file);
    }
    return obd;
}

int remove_when_done(GV_Obi *obi, void *)
{
    RemoveInstance(obi);
    return 0;
}

GV_Obi *sprite(GV_Obd *obd, const float position[3], const float scale[3], int loops)
{
    GV_Obi *obi = nullptr;
    if (!obd || GV_obi_create(obd, &obi) != 0) return nullptr;
    GV_obi_set_isect_mask(obi, kPassThrough);
    GV_obi_set_position(obi, position);
    GV_obi_set_scaling(obi, scale);
    GVU_ani_set_loops(obi, loops);
    GVU_ani_set_running(obi, 1);
    GVU_ani_set_end_routine(obi, remove_when_done);
    GV_scn_add_object(game.view.scene, obi);
    FaceCraft(obi);
    return obi;
}

// Turns `obi` about y so that its front (+z) faces the craft.
void face(GV_Obi *obi)
{
    float p[3];
    GV_obi_inq_position(obi, p);
    const float *q = game.observer.position;
    GV_obi_set_rotation_y(obi, std::atan2(p[0] - q[0], p[2] - q[2]) + kPi);
}

struct SmokeTables {
    float decay;
    float colours[2][4];
    float colourTimes[2];
    float sizes[3];
};

GV_Obi *smoke(const SmokeTables &t, float duration, float rate)
{
    static const float sizeTimes[3] = {0.0f, 4.0f, 6.0f};
    static const float velocityTimes[5] = {0.0f, 9.0f, 12.0f, 18.0f, 25.0f};
    static const float velocities[5][3] = {{0, 1, 0}, {0.3f, 0.7f, 0}, {0.5f, 0.5f, 0}, {0.7f, 0.3f, 0}, {1.0f, 0, 0}};
    GV_Obi *obi = nullptr;
    if (GVU_smk_create(&obi) != 0) return nullptr;
    GV_obi_set_name(obi, "SMOKE");
    const float scale[3] = {kSmokeScale, kSmokeScale, kSmokeScale};
    GV_obi_set_scaling(obi, scale);
    GVU_smk_set_decay(obi, t.decay);
    GVU_smk_set_duration(obi, duration);
    GVU_smk_set_rate(obi, rate);
    GVU_smk_set_color_table(obi, 2, t.colourTimes, &t.colours[0][0]);
    GVU_smk_set_size_table(obi, 3, sizeTimes, t.sizes);
    GVU_smk_set_velocity_table(obi, 5, velocityTimes, &velocities[0][0]);
    GVU_smk_start(obi);
    const float emitter = kSmokeEmitter / kSmokeScale;
    const float at[3] = {emitter, emitter, emitter};
    GVU_smk_set_position(obi, at);
    return obi;
}

} // namespace

void LoadEffectSprites()
{
    g_effects.explosion = define_sprite("ANIM_EXP", "aex%03d.rgb", 18);
    g_effects.fire = define_sprite("FIRE", "fire%02d.rgb", 16);
}

GV_Obi *Explosion(const float position[3], float size, int sound)
{
    const float scale[3] = {size, size, size};
    GV_Obi *obi = sprite(g_effects.explosion, position, scale, 1);
    if (obi) GV_obi_set_priority(obi, NextExplosionPriority());
    if (++g_effects.explosionCounter > kExplosionCounterWrap) g_effects.explosionCounter = 0;
    // (The channel's loudness factor 1.0 and range 50000 are set here once
    // the sound effects offer them.)
    if (sound != -1) PlayAt(sound, position);
    return obi;
}

int NextExplosionPriority() { return kExplosionPriority - g_effects.explosionCounter; }

GV_Obi *Fire(const float position[3], float size, int loops)
{
    const float scale[3] = {1.5f * size, size, size};
    return sprite(g_effects.fire, position, scale, loops);
}

// Attached smoke stays with its object until the object goes (the object's
// state names it): freeing itself when it ends would leave that name
// pointing at whatever the engine makes next in its place.
GV_Obi *AttachedSmoke(GV_Obi *instance, float strength)
{
    static const SmokeTables tables = {0.99f, {{0, 0, 0, 0.99f}, {0.9f, 0.9f, 0.9f, 0.0f}}, {0.0f, 5.0f}, {4.0f, 2.7f, 2.0f}};
    GV_Obi *obi = smoke(tables, strength + 10.0f, strength);
    if (!obi) return nullptr;
    if (instance) {
        GV_obi_attach(instance, obi);
    } else {
        GVU_smk_set_routine(obi, GVU_smk_free);
        GV_scn_add_object(game.view.scene, obi);
    }
    return obi;
}

GV_Obi *SmokePuff(float x, float y, float z, float strength)
{
    static const SmokeTables tables = {0.8f, {{0.9f, 0.9f, 0.6f, 0.99f}, {0.9f, 0.9f, 0.9f, 0.0f}}, {0.0f, 8.0f}, {2.0f, 1.7f, 1.0f}};
    GV_Obi *obi = smoke(tables, strength, strength);
    if (!obi) return nullptr;
    const float at[3] = {x, y, z};
    GV_obi_set_position(obi, at);
    GV_obi_set_isect_mask(obi, kPassThrough);
    GV_obi_set_priority(obi, kSmokePriority);
    GVU_smk_set_routine(obi, GVU_smk_free);
    GV_scn_add_object(game.view.scene, obi);
    return obi;
}

void FaceCraft(GV_Obi *sprite)
{
    if (!sprite) return;
    face(sprite);
    g_effects.facing[g_effects.nextFacing] = RefTo(sprite);
    g_effects.nextFacing = (g_effects.nextFacing + 1) % kFacingSlots;
}

void LoadBurst()
{
    Issue("import file=fsm.flt name=FSM scale=(1.0, 0.75, 1.0)");
    GV_Obi *burst = nullptr;
    if (GV_obi_create_by_name("FSM", &burst) == 0) {
        GV_obi_set_priority(burst, kBurstPriority);
        // Kept across runs, and never in the way of a hit test or the craft.
        GV_obi_set_isect_mask(burst, kKeptAcrossRuns | kPassThrough);
        GV_obi_set_active(burst, 0);
        GV_scn_add_object(game.view.scene, burst);
    }
    g_effects.burst = burst;
    SequenceFree(g_effects.burstSequence);
    g_effects.burstSequence = SequenceLoad("FSM000", "fsm000.3df", kBurstFrames);
}

int BurstReady()
{
    int active = 0;
    GV_obi_inq_active(g_effects.burst, &active);
    return !active;
}

void ShowBurst(const float position[3])
{
    GV_Obi *burst = g_effects.burst;
    if (!burst || !BurstReady()) return;
    GV_obi_set_active(burst, 1);
    GV_obi_set_position(burst, position);
    face(burst);
    SequenceSetRate(g_effects.burstSequence, kBurstRate);
    SequenceSetCycles(g_effects.burstSequence, 1);
    SequencePlay(g_effects.burstSequence, 1);
    // (The channel's range 70000 is set here once the sound effects offer it.)
    PlayOn(kSoundBurst, burst);
}

void EffectsStep()
{
    if (GV_Obi *burst = g_effects.burst; burst && !BurstReady()) {
        face(burst);
        SequenceStep(g_effects.burstSequence);
        if (!SequenceIsPlaying(g_effects.burstSequence)) GV_obi_set_active(burst, 0);
    }
    for (InstanceRef &ref : g_effects.facing) {
        if (!ref.obi) continue;
        if (GV_Obi *obi = Live(ref)) face(obi);
        else ref = {};
    }
    PortalAfterStep();
}

void FreeEffects()
{
    SequenceFree(g_effects.burstSequence);
    g_effects.burstSequence = nullptr;
}
