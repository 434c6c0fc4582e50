/*
 * Wraps an SDL window with an OpenGL 2.1 context and turns SDL's events into GVP_WindowEvent
 * values. A single global WindowState holds the window, its context and a queue of translated
 * events. GVP_win_open must succeed before the size, title, swap and poll calls have any effect,
 * since each does nothing without a window. GVP_win_poll reads SDL one event at a time through
 * translate, which may queue none, one or two events, and hands them back in order. Headless mode
 * uses SDL's offscreen driver with a hidden window.
 */
#include "platform/window.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/keymap.h"


namespace {

// Every GVP_win_* call works on this one global, so there is at most one window at a time.
struct WindowState {
    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;
    bool headless = false;
    bool library_loaded = false;
    std::string error;
    std::deque<GVP_WindowEvent> pending;  // events made from one SDL event
};
WindowState g_win;

bool alt_held() { return (SDL_GetModState() & KMOD_ALT) != 0; }

// Control characters the window system delivers as typed characters for
// keys that SDL's text input leaves out (Escape, Enter, Backspace, Tab, and
// Ctrl with a letter).
int control_char_for(const SDL_KeyboardEvent &key)
{
    // Keys not listed here, other than Ctrl with a letter, give 0 and make no character.
    switch (key.keysym.sym) {
    case SDLK_ESCAPE: return 27;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    default: break;
    }
    // Ctrl with a letter gives 1 for a through 26 for z; for example Ctrl+C gives 3.
    if ((key.keysym.mod & KMOD_CTRL) && key.keysym.sym >= SDLK_a && key.keysym.sym <= SDLK_z)
        return 1 + (key.keysym.sym - SDLK_a);
    return 0;
}

void translate(const SDL_Event &e)
{
    GVP_WindowEvent out;
    switch (e.type) {
    case SDL_QUIT:
        out.kind = GVP_WindowEvent::QUIT;
        g_win.pending.push_back(out);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        out.kind = GVP_WindowEvent::KEY;
        // A key without a virtual-key code makes no KEY event but may still make a CHAR event
        // below.
        out.vk = GVP_vk_from_sdl(e.key.keysym.sym, &out.extended);
        out.pressed = e.type == SDL_KEYDOWN;
        if (out.vk) g_win.pending.push_back(out);
        // Only presses make characters, and none are made while Alt is held, the same as for text
        // input below.
        int ch = out.pressed ? control_char_for(e.key) : 0;
        if (ch && !alt_held()) {
            GVP_WindowEvent c;
            c.kind = GVP_WindowEvent::CHAR;
            c.ch = ch;
            g_win.pending.push_back(c);
        }
        break;
    }
    case SDL_TEXTINPUT:
        if (alt_held()) break;
        // Only single-byte characters reach the engine's 0..127 key table.
        for (const char *p = e.text.text; *p; p++) {
            unsigned char c = (unsigned char)*p;
            // Bytes of 128 and over, which covers every byte of a multi-byte UTF-8 character, are
            // dropped, while the ASCII bytes of the same text are kept.
            if (c >= 128) continue;
            GVP_WindowEvent t;
            t.kind = GVP_WindowEvent::CHAR;
            t.ch = c;
            g_win.pending.push_back(t);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out.kind = GVP_WindowEvent::MOUSE_BUTTON;
        // Left, middle and right become 1, 2 and 3; any other button gives 0 and is dropped.
        out.button = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2
                   : e.button.button == SDL_BUTTON_RIGHT ? 3 : 0;
        out.pressed = e.type == SDL_MOUSEBUTTONDOWN;
        if (out.button) g_win.pending.push_back(out);
        break;
    case SDL_MOUSEMOTION:
        out.kind = GVP_WindowEvent::MOUSE_MOTION;
        out.x = e.motion.x;
        out.y = e.motion.y;
        g_win.pending.push_back(out);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SHOWN) {
            out.kind = GVP_WindowEvent::WINDOW_SHOWN;
            g_win.pending.push_back(out);
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            out.kind = GVP_WindowEvent::WINDOW_CLOSED;
            g_win.pending.push_back(out);
        }
        break;
    default:
        break;
    }
}

} // namespace

bool GVP_display_available()
{
    const char *x = getenv("DISPLAY");
    const char *wl = getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

int GVP_win_open(int width, int height, bool headless, bool double_buffer)
{
    // An open window is left as it is, and the arguments of a second call are ignored.
    if (g_win.window) return 0;
    g_win.headless = headless;
    // The hint has to be set before the video subsystem starts, or it does not select the
    // offscreen driver.
    if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        g_win.error = SDL_GetError();
        return -1;
    }
    // The GL library stays loaded for the life of the process: closing and
    // reopening the window then costs no driver reload, and tools that look
    // at the process at exit (leak checkers) still find the driver's code.
    if (!g_win.library_loaded) g_win.library_loaded = SDL_GL_LoadLibrary(nullptr) == 0;
    // These attributes apply to the next window made, so they are set before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, double_buffer ? 1 : 0);
    Uint32 flags = SDL_WINDOW_OPENGL | (headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    g_win.window = SDL_CreateWindow("volo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width, height, flags);
    if (!g_win.window) {
        g_win.error = SDL_GetError();
        // On failure the subsystem started above is shut down again, so nothing is left open.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return -1;
    }
    g_win.context = SDL_GL_CreateContext(g_win.window);
    if (!g_win.context) {
        g_win.error = SDL_GetError();
        SDL_DestroyWindow(g_win.window);
        g_win.window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return -1;
    }
    SDL_GL_MakeCurrent(g_win.window, g_win.context);
    // Starts SDL text input, which delivers the SDL_TEXTINPUT events that translate turns into
    // typed CHAR events.
    SDL_StartTextInput();
    return 0;
}

const char *GVP_win_last_error() { return g_win.error.c_str(); }

void GVP_win_close()
{
    if (!g_win.window) return;
    SDL_GL_DeleteContext(g_win.context);
    SDL_DestroyWindow(g_win.window);
    g_win.context = nullptr;
    g_win.window = nullptr;
    // Events queued for the old window are dropped.
    g_win.pending.clear();
}

bool GVP_win_is_open() { return g_win.window != nullptr; }
bool GVP_win_is_headless() { return g_win.headless; }

void GVP_win_set_size(int width, int height)
{
    if (!g_win.window) return;
    SDL_SetWindowSize(g_win.window, width, height);
    // Only a windowed run is shown; a headless window stays hidden.
    if (!g_win.headless) SDL_ShowWindow(g_win.window);
}

void GVP_win_inq_size(int *width, int *height)
{
    *width = *height = 0;
    // Gives the drawable size in pixels, which may differ from the window size on high-density
    // displays; both values stay 0 without a window.
    if (g_win.window) SDL_GL_GetDrawableSize(g_win.window, width, height);
}

void GVP_win_set_title(const char *title)
{
    if (g_win.window) SDL_SetWindowTitle(g_win.window, title);
}

void GVP_win_show_cursor(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

void GVP_win_swap()
{
    if (g_win.window) SDL_GL_SwapWindow(g_win.window);
}

void GVP_win_set_vsync(int interval) { SDL_GL_SetSwapInterval(interval); }

int GVP_win_poll(GVP_WindowEvent *event)
{
    SDL_Event e;
    while (g_win.pending.empty() && g_win.window && SDL_PollEvent(&e)) translate(e);
    if (g_win.pending.empty()) return 0;
    *event = g_win.pending.front();
    g_win.pending.pop_front();
    return 1;
}
