// The overlay objects and what they draw every frame: the screen-space
// "HUD2D" (whose post-draw routine is the in-game overlay), the world-space
// "HUD3D" (the path dots), the 3-D overlay "NEW_HUD3D" with its compass, the
// per-frame overlay update (targets, radar, lock), the statistics line and
// the channel's final routine (sound update, help picture, network frame).
#pragma once

struct GV_Chn;
struct GV_Obi;

// "HUD2D" and "HUD3D", kept across runs (start-up).
void CreateOverlayObjects();
// "NEW_HUD3D" and "COMPASS" from their definitions (start-up, after the
// common load); both start shown.
void CreateHud3D();
// The compass's sim routine: the gimbal follows the craft's heading and shows
// its pitch and roll.
int CompassStep(GV_Obi *obi, void *data);

// Queued every frame: target selection, the radar, the lock reticle.
void OverlayUpdate();
// Queued while statistics are on: frame rate, polygon counts, free texture
// memory and the observer's pose in the bitmap font.
void DrawStatistics();
// The channel's final routine.
int ChannelFinalRoutine(GV_Chn *chn, void *data);
// The path dots' post-draw routine: the first camera track ahead of the
// current segment, while the path dots are on.
int PathDots(GV_Obi *obi, void *data);
