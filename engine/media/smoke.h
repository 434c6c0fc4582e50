// Smoke: an emitter of puffs. A smoke object is an instance of the
// definition "GVU_SMOKE_DEF" (priority 10000) whose sim data holds the
// emitter; its sim routine emits, ages, moves and fades the puffs and its
// pre-draw routine draws them as textured squares facing the viewer.
//
// Puffs are emitted at the emission position in the smoke instance's frame
// and then live in world space, so a smoke instance attached below a moving
// instance leaves its puffs behind. Sizes and velocities are in the smoke
// instance's units (scaled by its world scale).
#pragma once

struct GV_Obi;

// Called once when the smoke has ended: emission over and the last puff
// gone. GVU_smk_free itself may serve.
typedef int (*GVU_SmkRoutine)(GV_Obi *obi);

int GVU_smk_create(GV_Obi **obi);
int GVU_smk_free(GV_Obi *obi);
// Creates the default texture if needed, activates the instance and starts
// emitting (again from the start when it had ended).
int GVU_smk_start(GV_Obi *obi);
int GVU_smk_set_routine(GV_Obi *obi, GVU_SmkRoutine routine);
// Seconds of emission; 0 emits until the count is reached or for ever.
int GVU_smk_set_duration(GV_Obi *obi, float duration);
// Puffs per second (default 15).
int GVU_smk_set_rate(GV_Obi *obi, float rate);
// Share of a puff's strength kept per 1/30 s (0..1, default 1: no fading
// beyond the colour table).
int GVU_smk_set_decay(GV_Obi *obi, float decay);
// Most puffs emitted in all; 0 = no limit.
int GVU_smk_set_count(GV_Obi *obi, int count);
int GVU_smk_set_position(GV_Obi *obi, const float position[3]);
// Keyed tables over a puff's age: n keys of time (ascending) and value
// (size: 1 float, colour: r g b a, velocity: x y z per second).
int GVU_smk_set_size_table(GV_Obi *obi, int n, const float times[], const float sizes[]);
int GVU_smk_set_color_table(GV_Obi *obi, int n, const float times[], const float colors[]);
int GVU_smk_set_velocity_table(GV_Obi *obi, int n, const float times[], const float velocities[]);

// Inquiries: the settings as stored, the live puffs, emitting or not.
int GVU_smk_inq_settings(GV_Obi *obi, float *duration, float *rate, float *decay, int *count);
int GVU_smk_inq_puff_count(GV_Obi *obi, int *count);
int GVU_smk_inq_emitting(GV_Obi *obi, int *emitting);
