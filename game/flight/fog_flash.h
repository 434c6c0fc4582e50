// The fog flash: the haze flickers between two colours and ranges a number
// of times, then returns to a third (the craft's death).
#pragma once

// Flashes from colour A with range A to colour B with range B and back,
// `flashes` segments in `flashTime` seconds, then returns towards colour R
// and range R for `returnTime` seconds, ending exactly on them. With range B
// -1 the range goes straight from A to R over the whole time instead.
void FogFlashStart(const float colourA[4], const float colourB[4], const float colourR[4], float rangeA,
                   float rangeB, float rangeR, int flashes, float flashTime, float returnTime);
// One frame of a running flash (the atmosphere step of a frame of play).
void FogFlashStep();
// 1 while a flash runs.
int FogFlashActive();
