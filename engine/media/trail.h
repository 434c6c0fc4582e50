// Trails: a line or ribbon that follows a moving instance. A trail is an
// instance of the definition "TRAIL" (priority 100000, so it draws after
// ordinary objects) whose draw data holds the trail; it keeps the newest
// points of the path its source's emission point took, in world space.
#pragma once

struct GV_Obi;

int GVU_trail_create(GV_Obi **obi);
// Releases the trail's points and frees its instance.
int GVU_trail_free(GV_Obi *obi);
// Forgets every point.
int GVU_trail_reset(GV_Obi *obi);
int GVU_trail_set_active(GV_Obi *obi, int active);
// Starts following `source` (joining the list of trails updated every frame);
// null stops. A source that is freed later simply stops the growth.
int GVU_trail_set_source(GV_Obi *obi, GV_Obi *source);
// Emission point in the source's frame.
int GVU_trail_set_offset(GV_Obi *obi, const float offset[3]);
// Number of points kept (0..256; more keeps 256); negative -> -1.
int GVU_trail_set_length(GV_Obi *obi, int length);
int GVU_trail_set_width(GV_Obi *obi, float width);
// 0 or 1 line strip, 2 ribbon of quads, 3 textured ribbon.
int GVU_trail_set_style(GV_Obi *obi, int style);
int GVU_trail_set_color(GV_Obi *obi, const float color[4]);
// Roll of the ribbon about the path, radians.
int GVU_trail_set_roll(GV_Obi *obi, float roll);
// World units per texture repeat across and along a textured ribbon.
int GVU_trail_set_texture_scale(GV_Obi *obi, const float scale[2]);
int GVU_trail_set_point_merging(GV_Obi *obi, int on);
// Line strips: width in pixels and stipple (factor 1, pattern 65535 = solid).
int GVU_trail_set_line(GV_Obi *obi, float width, int stipple_factor, int stipple_pattern);
// Number of points held now.
int GVU_trail_inq_point_count(GV_Obi *obi, int *count);
// Position of point i (0 = oldest).
int GVU_trail_inq_point(GV_Obi *obi, int i, float position[3]);

// Once a frame, after the channel routines: every trail with a source takes
// its new point.
void GVI_trail_frame();
