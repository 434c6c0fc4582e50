// Cameras: a chain of transform nodes (the first made with the camera), a
// field of view with its bounds and a zoom factor. The camera's world
// transform is node 0 moved by node 1 and so on down the chain.
#pragma once

struct GV_Cam;

inline constexpr int GV_CAM_LAST_NODE = 32767;

typedef int (*GV_CamRoutine)(GV_Cam *cam, void *data);

int GV_cam_create(GV_Cam **cam);
int GV_cam_set_name(GV_Cam *cam, const char *name);
int GV_cam_inq_by_name(const char *name, GV_Cam **cam);
int GV_cam_set_on(GV_Cam *cam, int on);
// Appends a node to the chain.
int GV_cam_add_transform(GV_Cam *cam);
int GV_cam_set_position(GV_Cam *cam, int node, const float position[3]);
int GV_cam_set_rotation(GV_Cam *cam, int node, const float rotation[3]);
int GV_cam_set_position_rotation(GV_Cam *cam, int node, const float position[3], const float rotation[3]);
// World position and rotation at the end of `node` (node 0: node 0 itself).
int GV_cam_inq_position_rotation(GV_Cam *cam, int node, float position[3], float rotation[3]);
// Radians; values outside the bounds become the nearer bound.
int GV_cam_set_field_of_view(GV_Cam *cam, float fov);
int GV_cam_inq_field_of_view(GV_Cam *cam, float *fov);
int GV_cam_set_field_of_view_limits(GV_Cam *cam, float minimum, float maximum);
int GV_cam_inq_zoom(GV_Cam *cam, float *zoom);
int GV_cam_set_routine(GV_Cam *cam, GV_CamRoutine routine, void *data);

// Engine-internal.
// The camera's world matrix (16 floats, row vectors), rebuilt when a node changed.
const float *GVI_cam_world_matrix(GV_Cam *cam);
// Frame step: each camera that is on runs its routine and updates its chain.
void GVI_cam_frame();
void GVI_cam_init();
int GVI_cam_is_camera(const void *handle);
