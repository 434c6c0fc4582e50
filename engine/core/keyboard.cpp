/*
 * Holds one shared keyboard state and routes window-system events into it. The state is the
 * application's routine for engine key codes and a 128-entry table of character routines. Key
 * events are translated from virtual-key codes to engine codes. Characters go first to their table
 * routine and then to the application routine, while mouse buttons and scripted codes go straight
 * to the application routine. The table starts empty, and Escape is bound only once
 * GVI_key_table_init runs.
 */
#include "engine/core/keyboard.h"

#include "engine/core/message.h"
#include "engine/core/sys.h"

namespace {

struct KeyboardState {
    GV_KeyboardRoutine routine = nullptr;
    GV_KeyTableRoutine table[128] = {};
};
KeyboardState g_keys;

// The character argument is ignored; any key bound to this routine stops the run.
void stop_routine(int) { GV_sys_set_run_state(GV_RUN_STOP); }

const int kDigits[] = {46, 8, 14, 15, 22, 23, 30, 31, 38, 39};
const int kLetters[] = {11, 36, 28, 18, 17, 19, 26, 27, 40, 34, 35, 42, 44,
                        37, 41, 48, 10, 24, 12, 25, 33, 29, 16, 21, 32, 20};
const int kKeypad[] = {59, 58, 64, 65, 63, 69, 70, 67, 68, 75};

int translate_single(int vk)
{
    switch (vk) {
    case 8: return 61;
    case 9: return 9;
    case 13: return 51;
    case 27: return 7;
    case 32: return 83;
    case 46: return 62;
    case 45: return 161;
    case 16: case 160: return 6;
    case 161: return 5;
    case 17: case 162: return 3;
    case 163: return 145;
    case 18: case 164: return 143;
    case 165: return 144;
    case 20: return 4;
    case 144: return 166;
    case 145: return 159;
    case 33: return 163;
    case 34: return 165;
    case 35: return 164;
    case 36: return 162;
    case 37: return 73;
    case 38: return 81;
    case 39: return 80;
    case 40: return 74;
    case 106: return 168;
    case 107: return 169;
    case 109: return 76;
    case 110: return 66;
    case 186: return 43;
    case 187: return 54;
    case 188: return 45;
    case 189: return 47;
    case 190: return 52;
    case 191: return 53;
    case 192: return 55;
    case 219: return 49;
    case 220: return 57;
    case 221: return 56;
    case 222: return 50;
    default: return -1;
    }
}

void call_routine(int code, int value)
{
    // With no routine set, events are dropped silently.
    if (g_keys.routine) g_keys.routine(code, value);
}

} // namespace

void GV_sys_set_user_keyboard(GV_KeyboardRoutine routine) { g_keys.routine = routine; }
GV_KeyboardRoutine GV_sys_inq_user_keyboard() { return g_keys.routine; }

void GVI_key_table_init()
{
    for (auto &r : g_keys.table) r = nullptr;
    g_keys.table[27] = stop_routine;
}

int GV_key_bind(int character, GV_KeyTableRoutine routine)
{
    // GVI_refuse logs a detail message and returns -1, which becomes this function's result.
    if (character < 0 || character > 127) return GVI_refuse(__func__, "character is not 0 to 127");
    g_keys.table[character] = routine;
    return 0;
}

int GVI_key_translate(int vk, int extended)
{
    // Codes outside 8..222 are rejected before any table is indexed.
    if (vk < 8 || vk > 222) return -1;
    if (vk == 13 && extended) return 82;
    // ASCII digit and capital-letter codes index kDigits and kLetters directly, so 'C' uses
    // kLetters[2].
    if (vk >= '0' && vk <= '9') return kDigits[vk - '0'];
    if (vk >= 'A' && vk <= 'Z') return kLetters[vk - 'A'];
    if (vk >= 96 && vk <= 105) return kKeypad[vk - 96];
    // Codes 112..123 map to consecutive engine codes 146..157, so 114 gives 148.
    if (vk >= 112 && vk <= 123) return 146 + (vk - 112);
    return translate_single(vk);
}

void GVI_key_deliver_key(int vk, int extended, int pressed)
{
    int code = GVI_key_translate(vk, extended);
    // Codes with no translation are dropped, and any nonzero pressed is passed as 1.
    if (code >= 0) call_routine(code, pressed ? 1 : 0);
}

void GVI_key_deliver_char(int character, int repeat)
{
    // Each repetition is delivered separately; a repeat of 0 or less delivers nothing.
    for (int i = 0; i < repeat; i++) {
        // A character outside 0..127 skips the table but still reaches the application routine.
        if (character >= 0 && character < 128 && g_keys.table[character])
            g_keys.table[character](character);
        call_routine(GV_KEY_CHARACTER, character);
    }
}

void GVI_key_deliver_mouse_button(int button, int pressed)
{
    // Entry 0 is a placeholder so the button number indexes the table directly; other buttons are
    // ignored.
    static const int kCodes[] = {0, GV_KEY_MOUSE_LEFT, GV_KEY_MOUSE_MIDDLE, GV_KEY_MOUSE_RIGHT};
    if (button >= 1 && button <= 3) call_routine(kCodes[button], pressed ? 1 : 0);
}

void GVI_key_deliver_code(int code, int value) { call_routine(code, value); }
