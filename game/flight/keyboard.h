// The game's keyboard routine: the keys held for the keyboard controls, the
// mouse buttons, the text entry of the track editor and the desk keys that
// change fog, brightness, overlay, texturing, freezes, the control device and
// restart while the program runs.
#pragma once
#include <cstdint>

// KeyboardState::lookKeys: arrows held.
enum LookKey : uint32_t { kLookUp = 0x1, kLookDown = 0x2, kLookLeft = 0x4, kLookRight = 0x8 };
// KeyboardState::keyButtons: other keys held.
enum KeyButton : uint32_t { kKeySpace = 0x1, kKeyCtrl = 0x2, kKeyBrake = 0x100, kKeyShift = 0x200 };
// KeyboardState::mouseButtons.
enum MouseButton : uint32_t { kMouseLeft = 0x1, kMouseMiddle = 0x2, kMouseRight = 0x4 };

inline constexpr int kTextEntryMax = 16;

struct KeyboardState {
    uint32_t lookKeys;
    uint32_t keyButtons;
    int32_t shiftHeld;              // a Shift key is down: the desk keys go the other way
    uint32_t mouseButtons;
    int32_t textEntryActive;
    char textBuffer[kTextEntryMax + 1];
    int32_t textLength;
    float brightness;               // the picture's gamma
};

// The engine's keyboard routine: `code` is an engine key code (mouse buttons
// 101..103; 513 a typed character with the character in `pressed`),
// `pressed` 1 on press and 0 on release.
void KeyEvent(int code, int pressed);
// Empties the text and starts taking keys into it.
void StartTextEntry();
void EndTextEntry();

const KeyboardState &Keyboard();
// Back to the values the program starts with.
void KeyboardReset();
