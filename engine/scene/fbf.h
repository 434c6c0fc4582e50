// Frame-buffer formats: a window on one graphics board, its size from
// GV_ENV_FBF_RESOLUTION, and the channels shown in it.
#pragma once

struct GV_Fbf;
struct GV_Chn;

inline constexpr int GV_FBF_MAX_BOARDS = 8;

int GV_fbf_create(GV_Fbf **fbf);
// Opens the format's board and window when needed and shows the channel in it.
int GV_fbf_apply(GV_Fbf *fbf, GV_Chn *chn);
int GV_fbf_inq_size(GV_Fbf *fbf, int *width, int *height);

// Engine-internal: initialisation (the board count is queried) and the
// frame's drawing step: every format with channels draws them and swaps.
void GVI_fbf_init();
void GVI_fbf_draw_all(bool swap_after_draw, void (*before_swap)());
int GVI_fbf_count();
