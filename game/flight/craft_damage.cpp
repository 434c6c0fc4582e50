// Owns what happens to the craft when it is hit or runs out of energy: the
// hit shake, damage, energy regeneration, and the death sequence with its
// fog flash and its 10-second time penalty.
#include <cmath>

#include "devices/sound.h"
#include "engine/scene/fog.h"
#include "game/flight/craft.h"
#include "game/flight/fog_flash.h"
#include "game/shell/game_state.h"

namespace {

constexpr float kShakeDuration = 0.4f, kShakeAmplitude = 0.01f, kShakePeriod = 0.03f;
constexpr int kEnergyRegeneration = 2;
constexpr float kDeathDuration = 3.0f;
constexpr float kDeathDriftSpeed = 600.0f, kDeathDriftKeep = 0.91f, kDeathDrop = 100.0f;
constexpr float kDeathFirstPhase = 1.2f;
constexpr float kDeathPenalty = 10.0f;
// A "-10" time notice shown for 3.0 s: amount, minus bit, tenths shown.
constexpr uint32_t kDeathNotice = (30u << 16) | 0x8000u | 10u;

void start_shake(Observer &o, float duration, float amplitude, float period)
{
    if (o.effectState == kEffectDeath) return;
    o.effectState = kEffectShake;
    o.effectWord = 0;
    o.effectStart = game.now;
    o.effectDuration = duration;
    o.effectAmplitude = amplitude;
    o.shakePeriod = period;
}

void start_death(float duration)
{
    Observer &o = game.observer;
    o.effectState = kEffectDeath;
    o.effectPhase = 1;
    o.effectWord = 0;
    o.effectDuration = duration;
    o.effectStart = game.now;
    o.effectAmplitude = kDeathDriftSpeed;
    o.driftDir[0] = 0.0f, o.driftDir[1] = 0.0f, o.driftDir[2] = 1.0f;
    Craft().penaltyTaken = 0.0f;
    game.run.timeNotice = kDeathNotice;
}

// The fog flickers between black and a pale blue seven times in a second,
// then comes back to what it was.
void death_fog_flash()
{
    static const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    static const float pale[4] = {0.5f, 0.5f, 0.7f, 1.0f};
    float present[4] = {0.0f, 0.0f, 0.0f, 0.0f}, range = 0.0f;
    GV_Fog *fog = nullptr;
    GV_fog_inq_by_name("HAZE", &fog);
    GV_fog_inq_color(fog, present);
    GV_fog_inq_far(fog, &range);
    FogFlashStart(black, pale, present, 0.0f, 5000.0f, range, 7, 1.0f, 0.3f);
}

// The death costs 10 s of the clock in all, taken as it runs: from the time
// bonus the mission clock is computed from, and from the clock shown.
void take_penalty(float total)
{
    CraftState &c = Craft();
    float step = total - c.penaltyTaken;
    c.penaltyTaken = total;
    RunState &run = game.run;
    run.timeBonus -= step;
    run.remainingTime = run.remainingTime > step ? run.remainingTime - step : 0.0f;
}

void shake_step(Observer &o, float e)
{
    if (o.shakePeriod > 0.0f) o.angles[0] += (int)(e / o.shakePeriod) % 2 == 0 ? o.effectAmplitude : -o.effectAmplitude;
    if (e > o.effectDuration - 1.0f) {
        o.shakePeriod *= 1.023f;
        o.effectAmplitude /= 1.033f;
    }
}

// Energy shown refilling, the clock losing its 10 s, and the craft thrown
// backwards and down, rolling, then levelling out.
void death_step(Observer &o, float e)
{
    float q = e / o.effectDuration;
    o.energy = (int)(q * kMaxEnergy);
    take_penalty(q * kDeathPenalty);
    if (o.effectPhase == 1) {
        if (e >= kDeathFirstPhase) {
            o.effectPhase = 3;
        } else {
            o.angles[2] = std::sin(e * 3.1415f / 0.8f) * 0.2f;
            o.angles[0] -= 0.005f;
            o.angles[1] += 0.02f;
        }
    } else {
        float m = 1.0f - (e - kDeathFirstPhase) * 0.4f;
        if (m < 0.0f) m = 0.0f;
        o.angles[2] = std::sin(e * 3.1415f / 0.8f) * m * 0.2f;
        if (o.angles[0] < 0.0f) o.angles[0] += 0.0025f;
    }
    o.position[0] += o.effectAmplitude * o.driftDir[0];
    o.position[2] += o.effectAmplitude * o.driftDir[2];
    o.position[1] -= kDeathDrop;
    o.effectAmplitude *= kDeathDriftKeep;
}

void end_effect(Observer &o)
{
    if (o.effectState == kEffectDeath) {
        o.energy = kMaxEnergy;
        o.controlsEnabled = 1;
        o.fallSpeed = 0.0f;
        take_penalty(kDeathPenalty);
    }
    o.effectState = kEffectNone;
}

} // namespace

void StartHitShake(float duration, float amplitude, float period)
{
    start_shake(game.observer, duration, amplitude, period);
}

void DamageCraft(Observer *observer, int amount)
{
    if (!observer || game.options.godMode || !observer->controlsEnabled) return;
    observer->energy -= amount;
    start_shake(*observer, kShakeDuration, kShakeAmplitude, kShakePeriod);
    if (observer->energy < 1) observer->energy = 0;
}

void UpdateCraftEnergy()
{
    Observer &o = game.observer;
    if (o.energy != 0) {
        o.energy = o.energy + kEnergyRegeneration > kMaxEnergy ? kMaxEnergy : o.energy + kEnergyRegeneration;
        return;
    }
    // The energy a dying craft shows starts from 0: that is no new death.
    if (o.effectState == kEffectDeath) return;
    o.fallSpeed = -1.0f;
    o.deathTime = game.now;
    PlayOn(kSoundDeath, o.instance);
    o.controlsEnabled = 0;
    start_death(kDeathDuration);
    death_fog_flash();
}

void UpdateCraftEffects()
{
    Observer &o = game.observer;
    if (o.effectState == kEffectNone) return;
    float e = game.now - o.effectStart;
    if (e > o.effectDuration) {
        end_effect(o);
        return;
    }
    if (o.effectState == kEffectShake) shake_step(o, e);
    else if (o.effectState == kEffectDeath) death_step(o, e);
    SyncCraftInstance();
}
