// Light sources: a table sized by the render layer's maximum number of
// lights; each light holds one slot.
#pragma once

struct GV_Lsr;

int GV_lsr_create(GV_Lsr **lsr);
int GV_lsr_set_name(GV_Lsr *lsr, const char *name);
int GV_lsr_inq_by_name(const char *name, GV_Lsr **lsr);
int GV_lsr_set_on(GV_Lsr *lsr, int on);
int GV_lsr_set_ambient(GV_Lsr *lsr, const float color[4]);
int GV_lsr_set_diffuse(GV_Lsr *lsr, const float color[4]);
int GV_lsr_set_specular(GV_Lsr *lsr, const float color[4]);
// Sets ambient, diffuse and specular to the same colour.
int GV_lsr_set_color(GV_Lsr *lsr, const float color[4]);
// A light at infinity shining from `direction` (stored with w = 0).
int GV_lsr_set_direction(GV_Lsr *lsr, const float direction[3]);
int GV_lsr_set_position(GV_Lsr *lsr, const float position[4]);
int GV_lsr_inq_position(GV_Lsr *lsr, float position[4]);
int GV_lsr_inq_colors(GV_Lsr *lsr, float ambient[4], float diffuse[4], float specular[4]);
// Spot cut-off angle in radians, clamped to 0..pi (pi: no cone).
int GV_lsr_set_spot(GV_Lsr *lsr, const float direction[3], float exponent, float cutoff);
int GV_lsr_set_attenuation(GV_Lsr *lsr, float constant, float linear, float quadratic);

// Engine-internal: the table is sized at initialisation; apply loads a light
// into its render-layer slot (with the view matrix current).
void GVI_lsr_init(int max_lights);
void GVI_lsr_apply(const GV_Lsr *lsr);
int GVI_lsr_is_light(const void *handle);
