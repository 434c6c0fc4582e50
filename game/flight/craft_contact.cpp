// Owns the craft's contact with the ground and the objects: a probe along
// the craft's axis, the world's contact hook, the push-out, the bounce and
// the scrape.
#include <cmath>
#include <cstring>

#include "devices/sound.h"
#include "engine/core/obi.h"
#include "game/flight/craft.h"
#include "game/flight/destruction.h"
#include "game/flight/object_state.h"
#include "game/flight/segment_hit.h"
#include "game/shell/game_state.h"
#include "game/worlds/world_table.h"

namespace {

// The probe: 300 either way of a point 30 below the craft, along its axis.
constexpr float kProbeHalfLength = 300.0f, kProbeDrop = 30.0f;
constexpr float kBounceDamping = 2.7f;
constexpr float kScrapeInterval = 0.2f;

void remember_pose()
{
    CraftState &c = Craft();
    memcpy(c.previousPosition, game.observer.position, sizeof c.previousPosition);
    memcpy(c.previousAngles, game.observer.angles, sizeof c.previousAngles);
    SyncCraftInstance();
}

// The damage value of an object with a state block, 0 without one.
int damage_of(GV_Obi *object)
{
    const ObjectState *s = ObjectStateOf(object);
    return s ? s->damage : 0;
}

void touch_record(const HitResult &hit)
{
    CraftState &c = Craft();
    c.contactFlags |= kContactCatalogued;
    c.lastContact = *hit.record;
    if (hit.record->flags & kCatalogueRams) {
        DamageCraft(&game.observer, damage_of(hit.object));
        DispatchHitEffect(hit.record, hit.object, hit.point, hit.corners, nullptr);
    }
}

// Out of the surface along its normal, from the probe end that went in.
void push_out(const HitResult &hit, const float e1[3], const float e2[3])
{
    const float *n = hit.plane;
    float s = n[0] * (e2[0] - e1[0]) + n[1] * (e2[1] - e1[1]) + n[2] * (e2[2] - e1[2]);
    const float *end = s <= 0.0f ? e2 : e1;
    float push = std::fabs(n[0] * end[0] + n[1] * end[1] + n[2] * end[2] + n[3]) + 1.0f;
    for (int k = 0; k < 3; k++) game.observer.position[k] += n[k] * push;
}

void bounce(const HitResult &hit, int hookResult)
{
    Observer &o = game.observer;
    CraftState &c = Craft();
    const float *n = hit.plane;
    float b = 2.0f * (n[0] * o.velocity[0] + n[1] * o.velocity[1] + n[2] * o.velocity[2]);
    for (int k = 0; k < 3; k++) o.velocity[k] -= n[k] * b;
    o.velocity[1] /= kBounceDamping;
    o.fallSpeed = 0.0f;
    StartHitShake(0.4f, 0.01f, 0.03f);
    if (game.now - c.lastScrape >= kScrapeInterval) {
        c.lastScrape = game.now;
        if (hookResult == 0) PlayOn(kSoundScrape, o.instance);
    }
}

} // namespace

void CraftContact()
{
    Observer &o = game.observer;
    CraftState &c = Craft();
    if (c.previousAngles[0] == kNoPreviousPitch) {
        remember_pose();
        return;
    }
    float h = std::cos(o.angles[0]) * kProbeHalfLength;
    float dx = std::sin(o.angles[1]) * h, dy = std::sin(o.angles[0]) * kProbeHalfLength,
          dz = std::cos(o.angles[1]) * h;
    const float *p = o.position;
    float e1[3] = {p[0] + dx, p[1] - dy - kProbeDrop, p[2] + dz};
    float e2[3] = {p[0] - dx, p[1] + dy - kProbeDrop, p[2] - dz};
    c.contactFlags = 0;
    int hookResult = CurrentWorldContact(e1, e2);
    c.contactFlags |= (uint32_t)hookResult;
    SyncCraftInstance();
    HitResult hit;
    SegmentHit(&hit, e1, e2, o.instance, 1, 1);
    if (hit.hit) {
        c.contactFlags |= kContactTouched;
        if (hit.record) touch_record(hit);
        push_out(hit, e1, e2);
        bounce(hit, hookResult);
    }
    remember_pose();
}
