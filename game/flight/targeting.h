// Targets and the lock: the instances drawn this frame that can be
// targeted, the radar reports of threats and enemy projectiles, the target
// markers, the lock candidate nearest the line of sight and the reticle that
// moves onto it and locks it for the craft's homing missile.
#pragma once

#include "game/shell/radar.h"

struct GV_Obi;

inline constexpr int kMaxTargets = 20;
inline constexpr int kMaxRadarReports = 20;

// Lists `obi` as a target of this frame (not in sissy mode, at most 20).
void AddTarget(GV_Obi *obi);
// The pre-draw routine of an instance that can be targeted: only what is
// drawn is a target.
int TargetWhenDrawn(GV_Obi *obi, void *data);
// Reports (kind, obi) to the radar while the overlay is on (at most 20).
void ReportRadar(GV_Obi *obi, int kind);
void ClearTargets();
void ClearRadar();
int TargetCount();
// The radar reports of this frame.
const RadarEntry *RadarReports(int *count);

// After the scene is drawn: the markers of the targets in range and on
// screen, and the candidate nearest the line of sight.
void SelectTarget();
// The reticle moves towards the candidate and locks it once it is within 4
// pixels on both axes; drawn while the overlay is on.
void LockStep();
// The locked target, or null.
GV_Obi *LockedTarget();

struct LockState {
    GV_Obi *candidate;
    float candidateX, candidateY;  // pixels of the 640 x 480 screen, origin lower left
    GV_Obi *locked;
    float reticleX, reticleY;
};
LockState &Lock();
// The marker's half-size for a target first marked `age` seconds ago: it
// shrinks from 200 pixels onto `size` in 0.6 s.
float MarkerSize(float size, float age);
