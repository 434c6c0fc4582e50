// The console keyboard: characters typed on the terminal, one at a time,
// without waiting. Active only when standard input is a terminal.
#pragma once

// Puts the terminal into character mode (no line editing, no echo); the
// previous mode comes back at exit. Returns 0, or -1 when stdin is no terminal.
int GVP_console_enable();
bool GVP_console_enabled();
// True when a character is waiting.
bool GVP_console_key_waiting();
// Reads one waiting character (-1 when none).
int GVP_console_read_char();
void GVP_console_restore();
