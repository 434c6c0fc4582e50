// Sound effects placed in the scene, addressed by their index in the sound
// table (SoundEffect). Each play helper returns the channel that plays the
// sound, or -1 when none does (sound off, no free channel, an empty slot).
// Every request is reported on standard output at DETAIL level, so that a
// run can be checked for the sounds it asked for.
#pragma once

struct GV_Obi;

// Plays the effect once at a fixed point.
int PlayAt(int index, const float point[3]);
// Plays the effect in a loop at a fixed point.
int PlayLoopAt(int index, const float point[3]);
// Plays the effect once, following an instance.
int PlayOn(int index, GV_Obi *instance);
// As PlayOn, refused while a channel is already playing this effect.
int PlayOnExclusive(int index, GV_Obi *instance);
// Plays the effect in a loop, following an instance.
int PlayLoopOn(int index, GV_Obi *instance);
