// Owns the power buoys' placing, animation and taking, and the fuel icons.
#include "game/worlds/prairie_buoys.h"

#include <cmath>

#include "devices/sound.h"
#include "engine/core/message.h"
#include "engine/core/obi.h"
#include "engine/scene/scene.h"
#include "game/flight/craft.h"
#include "game/flight/filters.h"
#include "game/flight/object_state.h"
#include "game/flight/portal.h"
#include "game/shell/game_state.h"
#include "game/shell/mission.h"
#include "game/worlds/instance_removal.h"
#include "game/worlds/texture_sequence.h"
#include "game/worlds/timed_events.h"
#include "game/worlds/world_positions.h"

namespace {

// Hit-test mask given to each buoy and its marker band, as the prairie gives its sky and shadows,
// so the craft passes through them.
constexpr int kPassThrough = 1;
// Written to boxMax[0] of each buoy's instance event.
constexpr float kEventHalfSize = 3500.0f;
// Used both as the events' end time and as the distance of a buoy whose position cannot be read.
// Such a buoy counts as far away and releases the speed cap.
constexpr float kForever = 1000000.0f;
// Within this distance the craft is slowed down towards the buoy, and
// within kTakenWithin it takes it.
constexpr float kSlowWithin = 2000.0f, kTakenWithin = 300.0f;
constexpr float kBobHeight = 1000.0f, kTurnRate = 3.5f;
constexpr float kMarkerRate = 15.0f;
// What a buoy is worth.
constexpr int kBuoyPoints = 10000, kBuoySeconds = 10;

// What a buoy keeps: where it bobs around, and the oscillator that bobs it.
struct BuoyRecord {
    // Only the height, base[1], is read: the buoy bobs around it. x and z stay where the buoy was
    // placed.
    float base[3];
    WobbleFilter bob;
};

struct Buoys {
    Sequence *marker = nullptr;
};
Buoys g_buoys;

// Null unless the draw data is an ObjectState with the object tag. AnimateBuoy then does nothing.
BuoyRecord *record_of(void *data)
{
    ObjectState *s = (ObjectState *)data;
    return s && s->header.tag == kObjectStateTag ? &RecordOf<BuoyRecord>(s) : nullptr;
}

void show_part(GV_Obi *buoy, const char *path, int visible)
{
    GV_Obi *part = nullptr;
    GV_obi_inq_by_path(buoy, path, &part);
    if (part) GV_obi_set_visible(part, visible);
}

GV_Obi *place_buoy(const positions::Point3 &at)
{
    GV_Obi *buoy = nullptr;
    // Without a "BOU" definition no buoy is made. PlaceBuoys then skips its event and state.
    if (GV_obi_create_by_name("BOU", &buoy) != 0) return nullptr;
    const float p[3] = {(float)at.x, (float)at.y, (float)at.z}, r[3] = {0, 0, 0};
    GV_obi_set_position(buoy, p);
    GV_obi_set_rotation(buoy, r);
    GV_obi_set_isect_mask(buoy, kPassThrough);
    // The pre-draw routine is set before give_state attaches the record. record_of returns null on
    // absent or foreign data, so a frame drawn in between does nothing.
    GV_obi_set_predraw_routine(buoy, AnimateBuoy);
    GV_scn_add_object(game.view.scene, buoy);
    GV_Obi *marker = nullptr;
    // The marker band is optional: when "SLOW" cannot be created the buoy stands without it.
    if (GV_obi_create_by_name("SLOW", &marker) == 0) {
        GV_obi_set_isect_mask(marker, kPassThrough);
        GV_scn_add_object(game.view.scene, marker);
        GV_obi_attach(buoy, marker);
    }
    return buoy;
}

void add_proximity_event(GV_Obi *buoy)
{
    TimedEvent e = {};
    e.active = 1;
    e.kind = kEventInstance;
    e.end = kForever;
    e.instance = buoy;
    e.callback = BuoyProximity;
    e.boxMax[0] = kEventHalfSize;
    TimedEventAdd(e);
}

void give_state(GV_Obi *buoy, const positions::Point3 &at)
{
    ObjectState *s = NewObjectState();
    BuoyRecord &b = RecordOf<BuoyRecord>(s);
    b.base[0] = (float)at.x, b.base[1] = (float)at.y, b.base[2] = (float)at.z;
    WobbleInit(&b.bob, 0.0009f, 0.006f, 0.06f, 0);
    GV_obi_set_draw_data(buoy, (int)kObjectStateBytes, s);
}

float distance_to_craft(GV_Obi *buoy)
{
    float p[3];
    if (GV_obi_inq_position(buoy, p) != 0) return kForever;
    const float *c = game.observer.position;
    float dx = p[0] - c[0], dy = p[1] - c[1], dz = p[2] - c[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The mission's side of a buoy taken: the sound, the count, the portal after
// the last, ten more seconds on the clock and the points.
void buoy_taken()
{
    RunState &run = game.run;
    // The order matters: the count drops first, so the portal test and the icon update both see
    // the new count.
    PlayOn(kSoundBuoy, game.observer.instance);
    --run.buoysLeft;
    G_msg(stdout, G_MSG_SEV_DETAIL, G_MSG_FLAG_NONE, "power buoy taken, %d left\n", run.buoysLeft);
    if (run.buoysLeft == 0) {
        OpenPortal(game.options.world);
        // Stopping the marker sequence is what ends the bands' animation after the last buoy.
        SequencePlay(g_buoys.marker, 0);
        G_msg(stdout, G_MSG_SEV_DETAIL, G_MSG_FLAG_NONE, "the portal opens\n");
    }
    UpdateFuelIcons(run.buoysLeft);
    run.timeBonus += (float)kBuoySeconds;
    PostTimeNotice(TimeNotice(kBuoySeconds, false, 0));
    run.score += kBuoyPoints;
}

} // namespace

void PlaceBuoys(Sequence *marker)
{
    g_buoys.marker = marker;
    // Set to 5 whatever place_buoy manages, since it counts the buoy table's entries.
    game.run.buoysLeft = 5;
    for (const positions::Point3 &at : positions::kBuoys) {
        GV_Obi *buoy = place_buoy(at);
        if (!buoy) continue;
        add_proximity_event(buoy);
        give_state(buoy, at);
    }
    SequencePlay(marker, 1);
    SequenceSetRate(marker, kMarkerRate);
}

int AnimateBuoy(GV_Obi *buoy, void *data)
{
    BuoyRecord *b = record_of(data);
    if (!b || game.run.freezeFlight) return 0;
    // A frame with no time elapsed since the last one changes nothing, so the blink, turn and bob
    // stay in step with time.
    float dt = game.now - game.prevNow;
    if (dt == 0.0f) return 0;
    // Alternates every quarter second: at now 0.3, (int)1.2 is 1, odd, so the buoy is lit; at now
    // 0.6, (int)2.4 is 2, so it is dark.
    int blink = (int)(game.now * 4.0f) % 2 != 0;
    show_part(buoy, ".../lit", blink);
    show_part(buoy, ".../glow", blink);
    show_part(buoy, ".../dark", !blink);
    float r[3], p[3];
    GV_obi_inq_rotation(buoy, r);
    r[1] += kTurnRate * dt;
    GV_obi_set_rotation(buoy, r);
    GV_obi_inq_position(buoy, p);
    // The wobble is stepped with dt scaled by 30, and its output is scaled to 1000 above and below
    // the base height.
    p[1] = b->base[1] + kBobHeight * WobbleStep(&b->bob, dt * 30.0f);
    GV_obi_set_position(buoy, p);
    return 0;
}

int BuoyProximity(TimedEvent *event, int)
{
    RunState &run = game.run;
    // Returning 1 keeps the event; only a taken buoy returns 0 and ends it.
    if (run.playState == kPlayOver) return 1;
    GV_Obi *buoy = event->instance;
    float d = distance_to_craft(buoy);
    if (d > kSlowWithin) {
        run.speedCap = kNoSpeedCap;
        return 1;
    }
    // The cap falls linearly with distance: 50 at 2000, 25.5 at 1000, 8.35 at 300, and 1 at the
    // buoy.
    run.speedCap = 49.0f * d / kSlowWithin + 1.0f;
    // Coming near any buoy sets hostile, which is what lets FarmAmbush wake the farm's launchers.
    run.hostile = 1;
    // The shake starts only when no other effect is running on the observer.
    if (game.observer.effectState == kEffectNone) StartHitShake(1.0f, 0.01f, 0.03f);
    int active = 0;
    GV_obi_inq_active(buoy, &active);
    // An inactive buoy slows the craft but is never taken.
    if (d >= kTakenWithin || !active) return 1;
    // The buoy is removed before the mission's bookkeeping, and the cap is lifted after it because
    // the event is about to end.
    RemoveInstance(buoy);
    buoy_taken();
    run.speedCap = kNoSpeedCap;
    return 0;
}

int UpdateFuelIcons(int left)
{
    GV_Obi *hud = nullptr;
    GV_obi_inq_by_name("NEW_HUD3D", &hud);
    if (!hud) return -1;
    // The icons in the order they go out, each shown while at least `from`
    // buoys are left; the portal icon when none is.
    static const struct {
        const char *path;
        int from;
    } kIcons[] = {{".../fuel04", 5}, {".../fuel03", 4}, {".../fuel02", 3}, {".../fuel01", 2}, {".../fuel5", 1}};
    for (const auto &icon : kIcons) {
        GV_Obi *part = nullptr;
        GV_obi_inq_by_path(hud, icon.path, &part);
        if (part) GV_obi_set_active(part, left >= icon.from);
    }
    GV_Obi *port = nullptr;
    GV_obi_inq_by_path(hud, ".../port", &port);
    if (port) GV_obi_set_active(port, left == 0);
    return 0;
}
