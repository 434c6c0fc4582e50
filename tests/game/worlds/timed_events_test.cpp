// The timed event schedule: regions, windows and periods, and removal by a
// routine's result during the pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/sound.h"
#include "game/shell/game_state.h"
#include "game/worlds/timed_events.h"
#include "tests/support/test_sound.h"

namespace {

// Each call of note is logged as "name@index" in call order, where index is the event's position
// in the schedule at the time it is called.
std::vector<std::string> g_called;
// note returns this value. A result of 0 takes the event out of the schedule, so SetUp puts it
// back to 1, which keeps the event.
int g_result = 1;

int note(TimedEvent *e, int index)
{
    g_called.push_back(e->name + std::string("@") + std::to_string(index));
    return g_result;
}

// Builds an active event with a window from 0 to 1000000 that calls note. Its point is the
// region's origin, and a goes into boxMax[0], the size used by the cube and the column.
TimedEvent event(const char *name, int kind, float x, float y, float z, float a)
{
    TimedEvent e = {};
    e.active = 1;
    e.kind = kind;
    e.start = 0.0f;
    e.end = 1000000.0f;
    e.callback = note;
    snprintf(e.name, sizeof e.name, "%s", name);
    e.point[0] = x;
    e.point[1] = y;
    e.point[2] = z;
    e.boxMax[0] = a;
    return e;
}

class TimedEvents : public testing::Test {
protected:
    void SetUp() override
    {
        TimedEventClear();
        g_called.clear();
        g_result = 1;
        // 10 s have passed since the mission start. The window's start and end are measured from
        // that start, not from game.now.
        game = GameState{};
        game.now = 100.0f;
        game.run.missionStart = 90.0f;
    }
    void craft_at(float x, float y, float z)
    {
        game.observer.position[0] = x;
        game.observer.position[1] = y;
        game.observer.position[2] = z;
    }
};

} // namespace

TEST_F(TimedEvents, RegionsOfTheFourKinds)
{
    struct Case {
        TimedEvent e;
        float x, y, z;
        bool called;
    } cases[] = {
        // A box holds its bounds.
        {[] { TimedEvent e = event("box", kEventBox, 0, 0, 0, 10); e.boxMax[1] = e.boxMax[2] = 10; return e; }(),
         10, 0, 10, true},
        {[] { TimedEvent e = event("box", kEventBox, 0, 0, 0, 10); e.boxMax[1] = e.boxMax[2] = 10; return e; }(),
         10.01f, 5, 5, false},
        // A cube is strict on every axis.
        {event("cube", kEventCube, 100, 200, 300, 50), 149.9f, 151, 251, true},
        {event("cube", kEventCube, 100, 200, 300, 50), 150, 200, 300, false},
        {event("cube", kEventCube, 100, 200, 300, 50), 100, 250, 300, false},
        // A column does not look at the height.
        {event("column", kEventColumn, 100, 200, 300, 50), 51, -90000, 349, true},
        {event("column", kEventColumn, 100, 200, 300, 50), 100, 0, 350, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.e.name) + " " + std::to_string(c.x) + " " + std::to_string(c.y) + " " +
                     std::to_string(c.z));
        TimedEventClear();
        g_called.clear();
        TimedEventAdd(c.e);
        craft_at(c.x, c.y, c.z);
        TimedEventsStep();
        EXPECT_EQ(g_called.size(), c.called ? 1u : 0u);
    }
}

TEST_F(TimedEvents, WindowPeriodAndActiveFlag)
{
    craft_at(0, 0, 0);
    TimedEvent late = event("late", kEventColumn, 0, 0, 0, 10);
    late.start = 14.0f;  // 10 s have passed since the mission start: only
    late.end = 14.95f;   // the evaluation at 14.9 s falls in this window
    TimedEvent periodic = event("periodic", kEventColumn, 0, 0, 0, 10);
    periodic.period = 5.0f;
    TimedEvent idle = event("idle", kEventColumn, 0, 0, 0, 10);
    idle.active = 0;
    TimedEventAdd(late);
    TimedEventAdd(periodic);
    TimedEventAdd(idle);
    // late is out of its window here, because 10 < 14.
    TimedEventsStep();  // periodic: last 0, 100 s ago
    game.now = 104.9f;
    // 14.9 s is inside late's window; periodic's last call was 4.9 s ago, under its period of 5.
    TimedEventsStep();
    game.now = 105.0f;
    // Now 15 s is past late's end, and 5 s since periodic's last call is enough for a call.
    TimedEventsStep();
    EXPECT_EQ(g_called, (std::vector<std::string>{"periodic@1", "late@0", "periodic@1"}));
    // idle is never called, but its last time moves forward with the others.
    EXPECT_EQ(TimedEventAt(2)->last, 105.0f) << "an inactive event is still timed";
}

TEST_F(TimedEvents, RemovedEventIsFollowedByTheNextInTheSamePass)
{
    craft_at(0, 0, 0);
    TimedEventAdd(event("a", kEventColumn, 0, 0, 0, 10));
    TimedEventAdd(event("b", kEventColumn, 0, 0, 0, 10));
    TimedEventAdd(event("c", kEventColumn, 5000, 0, 0, 10));  // not reached
    TimedEventAdd(event("d", kEventColumn, 0, 0, 0, 10));
    g_result = 0;
    // a is removed, so b moves to index 0; b is removed, so c takes index 0 and d is at index 1.
    // That matches the logged indices.
    TimedEventsStep();
    EXPECT_EQ(g_called, (std::vector<std::string>{"a@0", "b@0", "d@1"}));
    ASSERT_EQ(TimedEventCount(), 1);
    EXPECT_STREQ(TimedEventAt(0)->name, "c");
}

// A sound event plays its effect at its point each time the craft is in its
// region, and stays.
TEST_F(TimedEvents, SoundEventPlaysItsEffectAtItsPoint)
{
    ASSERT_TRUE(test_sound_start());
    craft_at(9000, -1000, -4000);
    // dx = 538 and dz = 238, both inside the size of 4000.
    TimedEvent crow = event("crow", kEventColumn, 9538, -1060, -4238, 4000);
    crow.callback = PlaySoundEvent;
    crow.parameter = kTestClick;
    crow.period = 5.0f;
    TimedEventAdd(crow);
    TimedEventsStep();
    // The event returns with a result that keeps it in the schedule.
    ASSERT_EQ(TimedEventCount(), 1);
    int playing = 0;
    for (int c = 0; c < kSoundChannels; c++) {
        const SoundChannel &ch = SoundChannelAt(c);
        if (ch.state == kChannelFree) continue;
        playing++;
        EXPECT_EQ(ch.sound, kTestClick);
        EXPECT_EQ(ch.position[0], 9538.0f);
        EXPECT_EQ(ch.position[2], -4238.0f);
    }
    EXPECT_EQ(playing, 1);
    SoundRelease();
}

// A routine that empties the schedule (a world restart) ends the pass safely.
TEST_F(TimedEvents, RoutineMayClearTheSchedule)
{
    craft_at(0, 0, 0);
    TimedEvent e = event("restart", kEventColumn, 0, 0, 0, 10);
    // The callback empties the schedule in the middle of the pass, so "next" is never reached.
    // Neither routine is note, so nothing is logged.
    e.callback = [](TimedEvent *, int) {
        TimedEventClear();
        return 0;
    };
    TimedEventAdd(e);
    TimedEventAdd(event("next", kEventColumn, 0, 0, 0, 10));
    TimedEventsStep();
    EXPECT_EQ(TimedEventCount(), 0);
    EXPECT_TRUE(g_called.empty());
}
