/*
 * Switches standard input to character mode without echo or waiting, polls it for waiting
 * characters and puts the saved terminal settings back. The saved settings and the enabled flag
 * are shared by every call, so the key checks and reads return nothing until enable has succeeded.
 */
#include "platform/console.h"

#include <cstdlib>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
struct ConsoleState {
    bool enabled = false;
    bool atexit_registered = false;
    termios saved = {};
};
ConsoleState g_console;
} // namespace

int GVP_console_enable()
{
    if (g_console.enabled) return 0;
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &g_console.saved) != 0) return -1;
    termios raw = g_console.saved;
    raw.c_lflag &= ~(ICANON | ECHO);
    // With VMIN and VTIME both zero, read returns at once with no byte when nothing is typed, and
    // GVP_console_read_char turns that into -1.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return -1;
    g_console.enabled = true;
    // The exit handler is registered only once, however often the console is restored and enabled
    // again.
    if (!g_console.atexit_registered) {
        atexit(GVP_console_restore);  // also after a fatal exit
        g_console.atexit_registered = true;
    }
    return 0;
}

bool GVP_console_enabled() { return g_console.enabled; }

bool GVP_console_key_waiting()
{
    if (!g_console.enabled) return false;
    pollfd p = {STDIN_FILENO, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

int GVP_console_read_char()
{
    unsigned char c;
    if (!g_console.enabled || read(STDIN_FILENO, &c, 1) != 1) return -1;
    return c;
}

void GVP_console_restore()
{
    if (!g_console.enabled) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_console.saved);
    g_console.enabled = false;
}
