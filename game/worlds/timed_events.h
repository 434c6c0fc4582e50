// The timed event schedule: events that test, at most once per period and
// inside a window of game time, whether the craft is in a region, and call
// their routine when it is (the prairie's buoys, farm ambush and ambient
// sounds).
#pragma once

struct GV_Obi;
struct TimedEvent;

// Called when the test passes, with the event and its index; returning 0
// removes the event.
typedef int (*TimedEventCallback)(TimedEvent *event, int index);

enum TimedEventKind {
    kEventBox = 1,       // point..boxMax, bounds included
    kEventCube = 2,      // cube of half-size boxMax[0] around point, strict
    kEventInstance = 3,  // the same cube around the instance's position
    kEventColumn = 4,    // square column around point (height not tested), strict
};

struct TimedEvent {
    int active;              // 1: tested
    int kind;                // TimedEventKind
    float start, end;        // window, seconds since the mission start
    float last;              // `now` of the last evaluation
    float period;            // seconds between evaluations
    int parameter;           // for sound events: the sound effect index
    char name[28];
    GV_Obi *instance;        // kEventInstance
    TimedEventCallback callback;
    float point[3];          // box minimum, or the centre
    float boxMax[3];         // box maximum; for the other kinds boxMax[0] is the half-size
};

// Appends a copy of `event`. Returns 1.
int TimedEventAdd(const TimedEvent &event);
// Removes the event at `index`; the later ones move down. Returns 1 when one went.
int TimedEventRemoveAt(int index);
void TimedEventClear();
int TimedEventCount();
TimedEvent *TimedEventAt(int index);

// Evaluates every event once (a frame of play): inside its window and when
// its period has passed since the last evaluation, an active event tests the
// craft's position and calls its routine. An event removed by its routine's
// result is followed, in the same pass, by the one that moved into its place.
void TimedEventsStep();

// The routine of a sound event: plays the effect `parameter` once at
// `point`; the event goes on.
int PlaySoundEvent(TimedEvent *event, int index);

// The region tests, also used by the craft code: strictly inside the cube of
// half-size `half` around `centre`, or inside its column (y not tested).
bool InCube(const float p[3], const float centre[3], float half);
bool InColumn(const float p[3], const float centre[3], float half);
