// The graphics "hardware" below the render layer: the GL context and window,
// what the implementation reports, buffer swaps, gamma and the hardware
// environment variables.
#pragma once

struct GVL_HwInfo {
    char vendor[128];
    char renderer[128];
    char version[128];
    int max_texture_size;
    int max_lights;
    int texture_units;      // after GV_ENV_GLIDE_TMU_COUNT
    int texture_objects;    // 1 when texture objects can be created
    int board_count;
    int width, height;      // window size in pixels
};

// Creates the window and GL context at the default resolution (once). With no
// display and GV_ENV_HEADLESS unset it prints why and exits with status 1.
// Returns 0, or -1 when no context can be made.
int GVL_hw_open_context();
bool GVL_hw_context_open();
// Counts the contexts opened so far: GL objects made in an earlier one are gone.
int GVL_hw_inq_context_generation();
const GVL_HwInfo &GVL_hw_inq_info();
bool GVL_hw_has_extension(const char *name);

// The size a board opens at when no format asks for one: GV_ENV_FBF_RESOLUTION,
// else GV_ENV_RESOLUTION_DEFAULT, else 640 x 480.
void GVL_hw_default_resolution(int *width, int *height);

// Opens board `board` at the given size (resizing and showing the window).
// Returns 0, or -1 when there is no such board.
int GVL_hw_open_board(int board, int width, int height);

// Finishes the picture of this frame (pooled vertices drawn, gamma applied);
// done before a screenshot is read and, if nobody did, by the swap.
void GVL_hw_finish_picture();
// Buffer swap: waits while more than `max_pending` swaps are pending, then
// swaps (a flush when single-buffered). Writes the screenshot when asked.
void GVL_hw_swap();
int GVL_hw_inq_pending_swaps();
// Copies the back buffer as RGBA rows from top to bottom (w*h*4 bytes).
void GVL_hw_read_back(unsigned char *rgba, int width, int height);

// Draws the bound 2-D texture over the whole window (texture coordinates
// 0..s_max, 0..t_max), bypassing every state of the render layer and
// restoring it afterwards. With `alpha_cut`, texels of alpha below 0.5 are
// left out. Used for the frame-buffer lock and the gamma pass.
void GVL_hw_cover_window(float s_max, float t_max, bool alpha_cut);

// Gamma of the picture (1.0 = unchanged), applied when the buffers swap.
void GVL_hw_set_gamma(float gamma);
float GVL_hw_inq_gamma();

// Prints the implementation's configuration (GV_ENV_DUMP_CONFIG).
void GVL_sgl_dump_3dfx();

void GVL_hw_shutdown();
