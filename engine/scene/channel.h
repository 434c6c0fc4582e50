// Channels: a viewport in a window showing one scene through one camera,
// with near and far clipping, a view offset, erase settings, the matrices
// of the five view slots and four routines called while it is drawn.
#pragma once

struct GV_Chn;
struct GV_Cam;
struct GV_Scn;
struct GV_Fbf;

typedef int (*GV_ChnRoutine)(GV_Chn *chn, void *data);

int GV_chn_create(GV_Chn **chn);
int GV_chn_inq_first(GV_Chn **chn);
int GV_chn_set_name(GV_Chn *chn, const char *name);
int GV_chn_set_camera(GV_Chn *chn, GV_Cam *cam);
int GV_chn_set_scene(GV_Chn *chn, GV_Scn *scn);
int GV_chn_inq_scene(GV_Chn *chn, GV_Scn **scn);
int GV_chn_set_parent(GV_Chn *chn, GV_Chn *parent);
int GV_chn_set_near(GV_Chn *chn, float distance);
int GV_chn_set_far(GV_Chn *chn, float distance);
int GV_chn_inq_near_far(GV_Chn *chn, float *near_distance, float *far_distance);
// left, right, bottom, top in normalised window coordinates (-1..1).
int GV_chn_set_viewport(GV_Chn *chn, const float viewport[4]);
int GV_chn_set_view_offset(GV_Chn *chn, const float rotation[3]);
int GV_chn_set_erase_color(GV_Chn *chn, const float color[4]);
int GV_chn_set_erase_state(GV_Chn *chn, int state);
// Routines 0..3: 0 after erasing, 1 after the scene and the child channels,
// 2 (the final routine) and 3 after that, for top-level channels only.
int GV_chn_set_routine(GV_Chn *chn, int which, GV_ChnRoutine routine, void *data);
int GV_chn_set_final_routine(GV_Chn *chn, GV_ChnRoutine routine, void *data);
// The frame's channel routine (run at the channel step of every frame).
int GV_chn_set_frame_routine(GV_Chn *chn, GV_ChnRoutine routine, void *data);
// Pointer position normalised to the channel's viewport.
int GV_chn_inq_pointer(GV_Chn *chn, float xy[2]);
int GV_chn_inq_view_matrix(GV_Chn *chn, int slot, float m[16]);
int GV_chn_inq_projection_matrix(GV_Chn *chn, int slot, float m[16]);
// The far distance drawing uses: the fog's opaque distance when it is nearer.
int GV_chn_inq_effective_far(GV_Chn *chn, float *distance);
// The viewport in window pixels (x, y, width, height).
int GV_chn_inq_viewport_pixels(GV_Chn *chn, int rect[4]);

// Engine-internal.
void GVI_chn_init();
// Frame step: each top-level channel's frame routine, then its children's.
void GVI_chn_frame();
// Slot matrices are recomputed on first use after this (start of a frame).
void GVI_chn_invalidate_all();
// Draws a channel and its children into its format's window.
void GVI_chn_draw(GV_Chn *chn, int width, int height);
void GVI_chn_set_format(GV_Chn *chn, GV_Fbf *fbf);
GV_Fbf *GVI_chn_format(const GV_Chn *chn);
GV_Chn *GVI_chn_parent(const GV_Chn *chn);
int GVI_chn_count();
// The view matrix of the view slot being drawn (16 floats, row vectors), for
// draw routines that face the viewer; the last one drawn outside drawing (the
// identity before any).
const float *GVI_chn_drawing_view();
GV_Chn *GVI_chn_at(int i);
