// Fog: a type, a colour and a ramp of up to 12 (distance, amount) keys from
// which the near and far (opaque) distances follow.
#pragma once

struct GV_Fog;

inline constexpr int GV_FOG_MAX_KEYS = 12;

int GV_fog_create(GV_Fog **fog);
int GV_fog_set_name(GV_Fog *fog, const char *name);
int GV_fog_inq_by_name(const char *name, GV_Fog **fog);
// 0 linear, 1 exponential, 2 exponential squared; the GL values 9729, 2048
// and 2049 are accepted for them.
int GV_fog_set_type(GV_Fog *fog, int type);
int GV_fog_inq_type(GV_Fog *fog, int *type);
int GV_fog_set_on(GV_Fog *fog, int on);
int GV_fog_set_color(GV_Fog *fog, const float color[4]);
int GV_fog_inq_color(GV_Fog *fog, float color[4]);
// Replaces the ramp: `count` keys of (distance, amount).
int GV_fog_set_ramp(GV_Fog *fog, int count, const float keys[][2]);
// Makes `distance` the opaque distance (<= 0 becomes 0.0001).
int GV_fog_set_far(GV_Fog *fog, float distance);
int GV_fog_inq_far(GV_Fog *fog, float *distance);
int GV_fog_inq_near(GV_Fog *fog, float *distance);
int GV_fog_set_visibility(GV_Fog *fog, float factor);
int GV_fog_inq_visibility(GV_Fog *fog, float *factor);

// Engine-internal: 1 when the fog is on; the opaque distance (far x
// visibility factor); loading the fog into the render layer.
int GVI_fog_is_on(const GV_Fog *fog);
float GVI_fog_opaque_distance(const GV_Fog *fog);
void GVI_fog_apply(const GV_Fog *fog);
void GVI_fog_init();
