// Animated sequences: a textured square that shows a list of textures one
// after another. GVU_ani_create makes a definition (priority 10000) whose
// sim-data template holds the sequence; every instance of it plays its own
// copy: the sim routine advances the frame, the pre-draw routine draws the
// square with the current frame's texture.
#pragma once

#include "engine/core/obd.h"

// Loops "for ever" (all bits set).
inline constexpr int GVU_ANI_FOREVER = -1;

// A new, unnamed sequence definition (name it with GV_obd_set_name).
int GVU_ani_create(GV_Obd **obd);
// Appends a frame: the texture named like the file's root (last component
// without extension) when one exists, else a new texture of that name made
// from the file and defined. At most 1000 frames. Instances made afterwards
// get the frame.
int GVU_ani_add_frame(GV_Obd *obd, const char *path);
// On an instance of a sequence:
// loop count (1 by default, GVU_ANI_FOREVER for ever).
int GVU_ani_set_loops(GV_Obi *obi, int loops);
// Called once, with (instance, null), when the last loop ends.
int GVU_ani_set_end_routine(GV_Obi *obi, GV_ObiRoutine routine);
// 1 starts playing from the first frame; 0 stops.
int GVU_ani_set_running(GV_Obi *obi, int running);
// Frames per second; -1.0 (the default) shows one frame per engine frame.
int GVU_ani_set_rate(GV_Obi *obi, float rate);
int GVU_ani_set_speed(GV_Obi *obi, float speed);
int GVU_ani_inq_running(GV_Obi *obi, int *running);
int GVU_ani_inq_frame(GV_Obi *obi, int *frame);
int GVU_ani_inq_frame_count(GV_Obd *obd, int *count);
