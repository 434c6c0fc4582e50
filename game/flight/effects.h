// Explosions, fires and smoke: animated sprites and puff emitters that
// remove themselves when they are done, and the flak burst that marks an
// enemy bullet's near miss.
#pragma once

struct GV_Obi;

// Defines the sprite sequences "ANIM_EXP" (18 frames) and "FIRE" (16 frames)
// from the files in the working directory (the common load).
void LoadEffectSprites();

// An explosion sprite of `size` at `position`, played once; `sound` plays
// there unless -1. Newer explosions draw after older ones.
GV_Obi *Explosion(const float position[3], float size, int sound);
// A fire sprite 1.5 `size` wide and `size` high, played `loops` times.
GV_Obi *Fire(const float position[3], float size, int loops);
// Smoke rising from `instance` (following it) or, without one, from the
// origin, for `strength` + 10 seconds at `strength` puffs a second.
GV_Obi *AttachedSmoke(GV_Obi *instance, float strength);
// A short pale puff of smoke at a point: `strength` puffs a second for
// `strength` seconds.
GV_Obi *SmokePuff(float x, float y, float z, float strength);

// Sprites turned every frame to face the craft (explosions and fires are
// flat squares).
void FaceCraft(GV_Obi *sprite);

// Loads the flak burst model and its sequence and makes its one instance
// (start-up).
void LoadBurst();
// 1 while no burst is showing.
int BurstReady();
// Shows the burst at `position` unless one is showing.
void ShowBurst(const float position[3]);

// Every frame of play and playback: the burst faces the craft and plays on,
// the sprites face the craft, the portal's removal once it was entered.
void EffectsStep();

// Releases the burst's sequence (shutdown).
void FreeEffects();

// Priority of the next explosion (tests).
int NextExplosionPriority();
