// The channel window and its GL context, through SDL2. One code path for a
// real window and for off-screen runs (SDL's offscreen driver with EGL).
#pragma once

struct GVP_WindowEvent {
    enum Kind {
        NONE,
        QUIT,          // the window system asks the program to end
        KEY,           // key pressed or released: vk, extended, pressed
        CHAR,          // typed character: ch
        MOUSE_BUTTON,  // button 1 left, 2 middle, 3 right; pressed
        MOUSE_MOTION,  // x, y in window pixels, origin top left
        WINDOW_SHOWN,
        WINDOW_CLOSED,
    };
    Kind kind = NONE;
    int vk = 0;          // virtual-key code (the Windows numbering)
    int extended = 0;    // 1 for keypad Enter and other extended keys
    int pressed = 0;
    int ch = 0;
    int button = 0;
    int x = 0, y = 0;
};

// True when a display can be reached (DISPLAY or WAYLAND_DISPLAY is set).
bool GVP_display_available();

// Opens the window and its GL 2.1 compatibility context. With `headless`, SDL's
// offscreen driver is used and nothing is shown. Returns 0, or -1 with the
// reason in GVP_win_last_error().
int GVP_win_open(int width, int height, bool headless, bool double_buffer);
const char *GVP_win_last_error();
void GVP_win_close();
bool GVP_win_is_open();
bool GVP_win_is_headless();

// Changes the window's size in pixels and shows it.
void GVP_win_set_size(int width, int height);
void GVP_win_inq_size(int *width, int *height);
void GVP_win_set_title(const char *title);
void GVP_win_show_cursor(bool shown);

// Presents the back buffer.
void GVP_win_swap();
// Sets the swap interval: 1 waits for the display's refresh, 0 does not.
void GVP_win_set_vsync(int interval);

// Fetches one pending event without waiting; returns 1 when one was fetched.
int GVP_win_poll(GVP_WindowEvent *event);
