// The game window's keys as the board's keyboard emulation knows them: the
// PC keyboard's set-1 make codes (128 added for extended keys), which name
// the keys of "key.dat".
#pragma once

// The set-1 scan code of an engine key code (the codes the engine hands the
// game's keyboard routine), or 0 for a code without a key on the PC
// keyboard (mouse buttons, typed characters).
int BoardScanCode(int engineKey);
