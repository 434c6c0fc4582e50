// Owns the prairie's timed events (farm sounds, the farm ambush) and its
// behaviour records (hidden launchers, the farm house and its smoke, random
// aircraft).
#include "game/worlds/prairie_events.h"

#include <cstring>

#include "engine/core/obi.h"
#include "engine/media/smoke.h"
#include "game/flight/destruction.h"
#include "game/flight/object_state.h"
#include "game/flight/threats/threats.h"
#include "game/shell/game_state.h"
#include "game/worlds/behaviour_records.h"
#include "game/worlds/instance_removal.h"
#include "game/worlds/timed_events.h"
#include "game/worlds/world_positions.h"

namespace {

// End time for both kinds of farm event.
constexpr float kForever = 1000000.0f;
// Half size of the column around the crow and rooster sounds.
constexpr float kFarmSoundHalfSize = 4000.0f;
constexpr float kCrowPeriod = 5.0f, kRoosterPeriod = 8.0f;
// The church wakes this long after the barn.
constexpr float kChurchDelay = 1.5f;
// Passed to Burn for each building the ambush sets alight.
constexpr int kAmbushPieces = 5, kAmbushBlast = 12;

// Behaviour record names. FarmAmbush finds the hidden launchers by these, and
// RandomAircraftReleased tells the aircraft apart by them.
constexpr char kBarnLauncher[] = "BARN_STALINE";
constexpr char kChurchLauncher[] = "CHURCH_STALINE";
constexpr char kMomHouse[] = "MOM_HOUSE";
constexpr char kMomSmoke[] = "MOM_SMOKE";
constexpr char kRandomPlane[] = "RANDOM_PLANE";
constexpr char kRandomHelicopter[] = "RANDOM_HELICOPTER";

struct FarmEvents {
    float barnTime = 0.0f;  // `now` when the barn burnt
    int randomPlanes = 0;
    int randomHelicopters = 0;  // none are made in the prairie; counted out all the same
    InstanceRef momSmoke = {};  // the puff frees itself when it has run its time
};
FarmEvents g_farm;

// Copies the column's centre into point and its half size into boxMax[0].
TimedEvent column_event(const positions::Column &c, float period, TimedEventCallback callback)
{
    TimedEvent e = {};
    e.active = 1;
    e.kind = kEventColumn;
    e.end = kForever;
    e.period = period;
    e.callback = callback;
    e.point[0] = (float)c.centre.x, e.point[1] = (float)c.centre.y, e.point[2] = (float)c.centre.z;
    e.boxMax[0] = (float)c.half;
    return e;
}

void add_sound_event(const positions::Point3 &at, int sound, float period)
{
    // The sound number travels in the event's parameter for PlaySoundEvent.
    TimedEvent e = column_event({at, kFarmSoundHalfSize}, period, PlaySoundEvent);
    e.parameter = sound;
    TimedEventAdd(e);
}

// The launcher stays inactive under its record, with no release callback, until wake activates it
// or removes it.
void hide_launcher(const positions::Launcher &l, const char *name)
{
    GV_Obi *launcher = CreateStaline((float)l.at.x, (float)l.at.z, (float)l.raised);
    if (!launcher) return;
    GV_obi_set_active(launcher, 0);
    BehaviourAdd(launcher, name, nullptr);
}

// Finds the town by name on every call, so it works without the Models PopulatePrairie kept.
GV_Obi *town_part(const char *path)
{
    GV_Obi *town = nullptr, *part = nullptr;
    GV_obi_inq_by_name("T", &town);
    if (town) GV_obi_inq_by_path(town, path, &part);
    return part;
}

// The building burns and its launcher comes out; without the building (shot
// down already) the launcher goes too. The record is dropped either way.
void wake(const char *record, const char *building)
{
    // The record is dereferenced unchecked; the caller must have found it first, as FarmAmbush
    // does.
    int index;
    BehaviourRecord *r = BehaviourFindByName(record, &index);
    GV_Obi *launcher = r->instance;
    BehaviourRemoveAt(index);
    // The record is already gone by now, so this runs only once per launcher.
    if (GV_Obi *part = town_part(building)) {
        Burn(part, kAmbushPieces, kAmbushBlast);
        GV_obi_set_active(launcher, 1);
    } else if (launcher) {
        RemoveInstance(launcher);
    }
}

} // namespace

void AddFarmSoundEvents()
{
    add_sound_event(positions::kCrowSound, kSoundCrow, kCrowPeriod);
    add_sound_event(positions::kRoosterSound, kSoundRooster, kRoosterPeriod);
}

void PlaceFarmAmbush()
{
    // A period of 0 is passed, unlike the sound events.
    TimedEventAdd(column_event(positions::kFarmAmbush, 0.0f, FarmAmbush));
    hide_launcher(positions::kBarnLauncher, kBarnLauncher);
    hide_launcher(positions::kChurchLauncher, kChurchLauncher);
}

void RegisterMomHouse(GV_Obi *mom)
{
    if (mom) BehaviourAdd(mom, kMomHouse, MomHouseReleased);
}

void RegisterMomSmoke(GV_Obi *smoke)
{
    if (!smoke) return;
    BehaviourAdd(smoke, kMomSmoke, nullptr);
    g_farm.momSmoke = RefTo(smoke);
}

// Waits for hostile, then wakes the barn and keeps the event. Later calls wait 1.5 s and then wake
// the church, which ends the event. With the barn at now 20.0, a call at 21.4 waits and a call at
// 21.6 wakes the church.
int FarmAmbush(TimedEvent *, int)
{
    if (!game.run.hostile) return 1;
    if (BehaviourFindByName(kBarnLauncher, nullptr)) {
        wake(kBarnLauncher, ".../br1");
        g_farm.barnTime = game.now;
        return 1;
    }
    if (game.now - g_farm.barnTime <= kChurchDelay) return 1;
    // Without a church record the event never ends and keeps returning 1 on each call.
    if (!BehaviourFindByName(kChurchLauncher, nullptr)) return 1;
    wake(kChurchLauncher, ".../chu");
    return 0;
}

// Frees the smoke if it is still live, drops its record and its reference, then drops the house's
// own record.
int MomHouseReleased(BehaviourRecord *, int)
{
    int index;
    if (BehaviourFindByName(kMomSmoke, &index)) {
        if (GV_Obi *smoke = Live(g_farm.momSmoke)) GVU_smk_free(smoke);
        g_farm.momSmoke = {};
        BehaviourRemoveAt(index);
    }
    BehaviourRemoveByName(kMomHouse);
    return 1;
}

void CountRandomPlane(GV_Obi *plane)
{
    if (!plane) return;
    // The release callback gives the count back, so MaybeLaunchRandomPlane can launch again below
    // its limit.
    BehaviourAdd(plane, kRandomPlane, RandomAircraftReleased);
    g_farm.randomPlanes++;
}

int RandomPlanes() { return g_farm.randomPlanes; }

// Drops the record and decrements the counter matching its name. Records with any other name are
// left alone.
int RandomAircraftReleased(BehaviourRecord *record, int index)
{
    if (!strcmp(record->name, kRandomPlane)) {
        BehaviourRemoveAt(index);
        g_farm.randomPlanes--;
    } else if (!strcmp(record->name, kRandomHelicopter)) {
        BehaviourRemoveAt(index);
        g_farm.randomHelicopters--;
    }
    return 1;
}

// Called last by PopulatePrairie, so a new run starts with both counts at zero.
void ResetRandomAircraft()
{
    g_farm.randomPlanes = 0;
    g_farm.randomHelicopters = 0;
}
