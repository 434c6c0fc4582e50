// The player's craft: its scene instance, the two flight models, the view
// (wobble, hat look, zoom), contact with the ground and objects, damage,
// energy, the hit shake and the death sequence. The craft's record is
// game.observer; what else it keeps is the CraftState below.
#pragma once
#include <cstdint>

#include "game/flight/filters.h"
#include "game/worlds/catalogue.h"

struct Observer;

// CraftState::contactFlags.
enum ContactFlag : uint32_t {
    kContactTouched = 0x1,      // the probe touched something
    kContactCatalogued = 0x2,   // what it touched has a catalogue record
    kContactGroundEnd1 = 0x4,   // the world's ground guard lifted the first probe end
    kContactGroundEnd2 = 0x8,   // ... the second
};

inline constexpr float kNoPreviousPitch = 32000.0f;

struct CraftState {
    uint32_t contactFlags;        // of the last contact step
    CatalogueRecord lastContact;  // the record of the last object touched
    int32_t missilesThisRun;      // missile presses since the mission started (stick model)
    int32_t bulletsThisRun;
    float throttle;               // the stick model's throttle filter
    float smoothed[6];            // the six-axis model's axis filters
    float viewHeading;            // hat look
    float zoom;                   // field of view factor
    WobbleFilter pitchWobble, rollWobble;
    float previousPosition[3];    // the pose at the last contact step
    float previousAngles[3];      // previousAngles[0] is kNoPreviousPitch before the first
    float lastScrape;             // `now` of the last scrape sound
    float autoTurnEnd;            // `now` when the last auto-turn finished
    uint32_t previousButtons;     // for the missile button's edge
    float penaltyTaken;           // seconds of the death's time penalty taken so far
};

CraftState &Craft();
// Back to the values the program starts with (the observer too).
void CraftReset();

// Makes the craft's instance "VEHICLEA" and readies the craft (start-up).
void CraftSetup();
// Moves the craft's instance to the observer.
void SyncCraftInstance();
// 1 when the craft is strictly within `half` of `point` on every axis.
int CraftInCube(const float point[3], float half);
// 1 when the craft is strictly within `half` of (x, z) on x and z.
int CraftInColumn(float x, float z, float half);

// One frame of flight: wobble, controls, the flight model of the device,
// auto-turn and angle wrap.
void ObserverStep();
// The craft against the ground and the objects: probe, push-out, bounce.
void CraftContact();
// Runs the hit shake and the death sequence.
void UpdateCraftEffects();
// Energy regeneration, and the death when it has run out.
void UpdateCraftEnergy();
// Takes energy from the craft and shakes it (not in god mode, not while the
// craft is out of the player's hands).
void DamageCraft(Observer *observer, int amount);
// Starts a hit shake, unless the craft is dying.
void StartHitShake(float duration, float amplitude, float period);
