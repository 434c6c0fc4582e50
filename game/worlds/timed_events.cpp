// Owns the timed event schedule of the current run.
#include "game/worlds/timed_events.h"

#include <cmath>
#include <vector>

#include "devices/sound.h"
#include "engine/core/obi.h"
#include "game/shell/game_state.h"

namespace {
// The one schedule of the run. Pointers from TimedEventAt follow std::vector rules: an add or
// remove can invalidate them.
struct Schedule {
    std::vector<TimedEvent> events;
};
Schedule g_schedule;

// Bounds are inclusive here, unlike the strict cube and column tests.
bool in_box(const float p[3], const float lo[3], const float hi[3])
{
    for (int k = 0; k < 3; k++)
        if (p[k] < lo[k] || p[k] > hi[k]) return false;
    return true;
}

bool craft_in_region(const TimedEvent &e)
{
    const float *p = game.observer.position;
    switch (e.kind) {
    case kEventBox: return in_box(p, e.point, e.boxMax);
    case kEventCube: return InCube(p, e.point, e.boxMax[0]);
    case kEventInstance: {
        float centre[3];
        // The instance's position is read at each test, so the region moves with it; if it cannot
        // be read, the craft counts as outside.
        if (GV_obi_inq_position(e.instance, centre) != 0) return false;
        return InCube(p, centre, e.boxMax[0]);
    }
    case kEventColumn: return InColumn(p, e.point, e.boxMax[0]);
    default: return false;
    }
}
} // namespace

bool InCube(const float p[3], const float c[3], float half)
{
    return std::fabs(p[0] - c[0]) < half && std::fabs(p[1] - c[1]) < half && std::fabs(p[2] - c[2]) < half;
}

bool InColumn(const float p[3], const float c[3], float half)
{
    return std::fabs(p[0] - c[0]) < half && std::fabs(p[2] - c[2]) < half;
}

int PlaySoundEvent(TimedEvent *event, int)
{
    PlayAt(event->parameter, event->point);
    // Returns 1 so that the sound event stays in the schedule and can play again after its period.
    return 1;
}

int TimedEventAdd(const TimedEvent &event)
{
    g_schedule.events.push_back(event);
    return 1;
}

int TimedEventRemoveAt(int index)
{
    if (index < 0 || index >= (int)g_schedule.events.size()) return 0;
    g_schedule.events.erase(g_schedule.events.begin() + index);
    return 1;
}

void TimedEventClear() { g_schedule.events.clear(); }

int TimedEventCount() { return (int)g_schedule.events.size(); }

TimedEvent *TimedEventAt(int index)
{
    if (index < 0 || index >= (int)g_schedule.events.size()) return nullptr;
    return &g_schedule.events[index];
}

void TimedEventsStep()
{
    float now = game.now;
    // The window is measured from the mission start, while period and last use absolute now.
    float elapsed = now - game.run.missionStart;
    // Indices, not iterators: a routine may add or remove events.
    for (int i = 0; i < (int)g_schedule.events.size();) {
        TimedEvent &e = g_schedule.events[i];
        if (elapsed < e.start || elapsed > e.end || now - e.last < e.period) {
            i++;
            continue;
        }
        // last is updated before the active and region tests, so an inactive or out-of-region
        // event also waits a full period. With period 2 and a test at now 10, the next test comes
        // at now 12 or later.
        e.last = now;
        if (!e.active || !craft_in_region(e) || !e.callback) {
            i++;
            continue;
        }
        // The index check covers a routine that shrank the schedule itself; in that case nothing
        // is erased here.
        if (e.callback(&e, i) == 0 && i < (int)g_schedule.events.size()) {
            g_schedule.events.erase(g_schedule.events.begin() + i);
            continue;  // the next event has moved into this place
        }
        i++;
    }
}
