// SDL key symbols to the Windows virtual-key numbering the engine translates.
#pragma once

// Returns the virtual-key code of an SDL keycode (0 when it has none) and
// sets *extended for keys the window system marks as extended (keypad Enter).
int GVP_vk_from_sdl(int sdl_keycode, int *extended);
