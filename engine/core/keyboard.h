// Keyboard and mouse events to the application's keyboard routine: the key
// table of character routines, virtual-key translation and event delivery.
#pragma once

typedef void (*GV_KeyboardRoutine)(int code, int value);
typedef void (*GV_KeyTableRoutine)(int character);

// Engine codes of the mouse buttons and of typed characters.
enum {
    GV_KEY_MOUSE_RIGHT = 101,
    GV_KEY_MOUSE_MIDDLE = 102,
    GV_KEY_MOUSE_LEFT = 103,
    GV_KEY_CHARACTER = 513,
};

void GV_sys_set_user_keyboard(GV_KeyboardRoutine routine);
GV_KeyboardRoutine GV_sys_inq_user_keyboard();

// Clears the key table and binds Escape (27) to the stop routine.
void GVI_key_table_init();
// Binds a routine to a character code 0..127 (null clears). Returns 0 or -1.
int GV_key_bind(int character, GV_KeyTableRoutine routine);

// Engine key code of a virtual-key code (the Windows numbering), -1 if none.
int GVI_key_translate(int vk, int extended);

// Deliveries, as the window system's events arrive.
void GVI_key_deliver_key(int vk, int extended, int pressed);
void GVI_key_deliver_char(int character, int repeat);
void GVI_key_deliver_mouse_button(int button, int pressed);  // 1 left, 2 middle, 3 right
// A key event already in engine codes (scripted input).
void GVI_key_deliver_code(int code, int value);
