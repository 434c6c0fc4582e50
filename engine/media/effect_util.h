// Shared by the effect utilities (trails, smoke, animated sequences): the
// frame step they advance by, the definitions they make on first use, and
// the matrix and drawing state helpers of their draw routines.
#pragma once

#include "engine/core/obd.h"
#include "engine/media/texture.h"

// The engine's averaged frame time, or 0.05 s when it is not positive.
float GVI_effect_frame_time();

// The definition `name` made on first use with the given priority and
// routines (any may be null), kept in *cache. A definition that was freed
// since is made again.
GV_Obd *GVI_effect_definition(GV_Obd **cache, const char *name, int priority, GV_ObiRoutine sim,
                              GV_ObiRoutine predraw, GV_ObiFreedHook freed);

// The texture `name` the effects of one kind share: the one of that name,
// or, when texturing is on and none exists, one made from `file`, clamped
// along s (and t when `clamp_t`) and defined. Null when texturing is off and
// none exists. *made_ok is false when making it went wrong.
GV_Txr *GVI_effect_default_texture(const char *name, const char *file, bool clamp_t, bool *made_ok);

// Drawing state of a blended, unlit effect: no lighting, both faces,
// blending on, depth test on but no depth writes when `blend`.
void GVI_effect_begin_drawing(bool blend);
// Restores what GVI_effect_begin_drawing changed beyond the state the
// geometry code sets again for itself (depth writes, line width and stipple).
void GVI_effect_end_drawing();
