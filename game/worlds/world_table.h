// The world table: one row of data and routines per world, and the shared
// steps that enter, clear, unload and populate the worlds through it. Nothing
// outside the worlds' folder chooses behaviour by world index: it asks the
// table.
#pragma once

struct GV_Sur;

struct WorldEntry {
    float bounds[6];             // minimum x, y, z, maximum x, y, z; minimum y is the floor of falling debris
    char groundName[16];         // the ground surface's name
    GV_Sur *ground;              // that surface, looked up when the world is entered (null when none)
    int attractTrack;            // camera track the attract screens fly, -1 for none
    void (*Load)();              // change into the world's directory and import its data
    void (*Unload)();            // release its definitions and sequences
    int (*Populate)();           // create its instances for a run
    void (*Update)();            // one frame of its animation
    // The craft's contact hook: receives the two ends of the craft's probe,
    // may move the craft and both ends, returns contact flag bits.
    int (*Contact)(float end1[3], float end2[3]);
    void (*FollowGround)();      // keeps the observer above the ground (side screens)
};

// Fills the five rows (done once at start-up).
void FillWorldTable();
// A row by world index (0..4); an index out of range gives the start world's.
WorldEntry &WorldRow(int world);
// The row of game.options.world.
WorldEntry &CurrentWorldRow();

// Loads a world, then looks its ground surface up by name.
void EnterWorld(int world);
// The world whose data is loaded, -1 before the first.
int EnteredWorld();
// Removes every instance not kept across runs (intersection mask bit 2) and
// empties the behaviour record list and the timed event schedule.
void ClearWorld();
// Removes every instance not kept across runs, as ClearWorld does, but
// leaves the behaviour records and timed events: smoke and trails by their
// own release, any other through the instance removal with its state.
void SweepWorld();
void UnloadWorld(int world);
// Returns the world's Populate result (0 without one).
int PopulateWorld(int world);
// ClearWorld, then Populate of the current world: a fresh run of the world.
void RepopulateCurrentWorld();
void UpdateCurrentWorld();
// The current world's contact hook; 0 for a world without one.
int CurrentWorldContact(float end1[3], float end2[3]);
// The current world's ground-following; nothing for a world without one.
void FollowCurrentWorldGround();
// True where the current world brakes the craft: above the water's surface.
bool CurrentWorldBrakes(const float position[3]);
