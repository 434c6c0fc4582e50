// The frame-buffer lock used for pictures and bitmap text: a CPU-side 5-6-5
// buffer of the 640 x 480 screen (origin at the lower left, rows of
// `stride` pixels) that is composited onto the picture when unlocked.
#pragma once
#include <cstdint>

enum GVL_LfbBuffer { GVL_LFB_FRONT = 0, GVL_LFB_BACK = 1 };

struct GVL_LfbInfo {
    uint16_t *pixels;
    int stride;   // pixels per row
    int width;    // 640
    int height;   // 480
};

// Locks a buffer for writing. The buffer holds the current picture, so
// pixels not written stay as they are. Returns 0, or -1 when no frame buffer
// exists or a lock is already held.
int GVL_lfb_lock(int buffer, GVL_LfbInfo *info);
// Composites the written pixels; a front-buffer lock is shown at once.
void GVL_lfb_unlock();
