// Owns the keyboard state and the desk keys.
#include "game/flight/keyboard.h"

#include <cstdio>

#include "engine/core/keyboard.h"
#include "engine/core/sys.h"
#include "engine/run/loop.h"
#include "engine/render/hw.h"
#include "engine/scene/fog.h"
#include "game/flight/controls.h"
#include "game/flight/threats/threats.h"
#include "game/shell/game_state.h"

namespace {

// Start values, in field order: nothing held, no mouse buttons, no text entry, an empty text of
// length 0 and a gamma of 1.7. KeyboardReset copies them back.
constexpr KeyboardState kStartKeyboard = {0, 0, 0, 0, 0, "", 0, 1.7f};
KeyboardState g_keys = kStartKeyboard;

// Engine key codes.
enum Key {
    kCodeCtrlLeft = 3, kCodeCtrlRight = 145, kCodeShiftLeft = 6, kCodeShiftRight = 5,
    kCodeZ = 20, kCodeSlash = 53, kCodeSpace = 83, kCodeBackspace = 61,
    kCodeUp = 81, kCodeDown = 74, kCodeLeft = 73, kCodeRight = 80,
    kCodeTab = 9, kCodeF1 = 146, kCodeF7 = 152, kCodeF11 = 156, kCodeF12 = 157,
    kCodeA = 11, kCodeB = 36, kCodeF = 19, kCodeG = 26, kCodeH = 27, kCodeM = 44, kCodeO = 41,
    kCodeP = 48, kCodeQ = 10, kCodeR = 24, kCodeS = 12, kCodeT = 25,
};

// Codes of the characters the text entry takes, digits and letters in order.
constexpr int kDigitCodes[10] = {46, 8, 14, 15, 22, 23, 30, 31, 38, 39};
// Index i holds the code of the letter 'A' + i. The entries match the kCode letter constants, so
// during text entry the A key types 'A' instead of changing the brightness.
constexpr int kLetterCodes[26] = {11, 36, 28, 18, 17, 19, 26, 27, 40, 34, 35, 42, 44,
                                  37, 41, 48, 10, 24, 12, 25, 33, 29, 16, 21, 32, 20};

// Desk adjustments are applied once per press: brightness is multiplied or divided by 1.02, fog
// range by 1.1, and a fog colour component is moved by 0.02.
constexpr float kBrightnessStep = 1.02f;
constexpr float kFogRangeStep = 1.1f;
constexpr float kFogColourStep = 0.02f;

// Gives the character that text entry accepts for a key code, or 0 for any other key, which
// text_entry_key ignores. Space, codes 50 and 47, the digits and the letters are the only accepted
// keys.
char character_of(int code)
{
    if (code == kCodeSpace) return ' ';
    if (code == 50) return '"';
    if (code == 47) return '-';
    for (int i = 0; i < 10; i++)
        if (kDigitCodes[i] == code) return (char)('0' + i);
    for (int i = 0; i < 26; i++)
        if (kLetterCodes[i] == code) return (char)('A' + i);
    return 0;
}

// The buffer has kTextEntryMax + 1 bytes, so the terminator always fits. At length 16 further
// characters are dropped, and Backspace on an empty text does nothing.
void text_entry_key(int code)
{
    if (code == kCodeBackspace) {
        if (g_keys.textLength > 0) g_keys.textBuffer[--g_keys.textLength] = 0;
        return;
    }
    char c = character_of(code);
    if (c && g_keys.textLength < kTextEntryMax) {
        g_keys.textBuffer[g_keys.textLength++] = c;
        g_keys.textBuffer[g_keys.textLength] = 0;
    }
}

// A key that is held: its bit follows the key.
bool held_key(int code, int pressed)
{
    // Most held keys set bits in keyButtons, and the arrows switch the target word to lookKeys.
    // Returning false hands any other code on to the desk keys.
    uint32_t *word = &g_keys.keyButtons;
    uint32_t bit;
    switch (code) {
    case kCodeCtrlLeft: case kCodeCtrlRight: bit = kKeyCtrl; break;
    case kCodeShiftLeft: case kCodeShiftRight:
        bit = kKeyShift;
        // Kept apart from the bit because the desk keys read it to choose their direction.
        g_keys.shiftHeld = pressed ? 1 : 0;
        break;
    case kCodeZ: case kCodeSlash: bit = kKeyBrake; break;
    case kCodeSpace: bit = kKeySpace; break;
    case kCodeUp: word = &g_keys.lookKeys, bit = kLookUp; break;
    case kCodeDown: word = &g_keys.lookKeys, bit = kLookDown; break;
    case kCodeLeft: word = &g_keys.lookKeys, bit = kLookLeft; break;
    case kCodeRight: word = &g_keys.lookKeys, bit = kLookRight; break;
    default: return false;
    }
    *word = pressed ? *word | bit : *word & ~bit;
    return true;
}

// Returns null when the scene has no fog named HAZE. The fog adjustments then do nothing.
GV_Fog *haze()
{
    GV_Fog *fog = nullptr;
    GV_fog_inq_by_name("HAZE", &fog);
    return fog;
}

void adjust_fog_range()
{
    GV_Fog *fog = haze();
    if (!fog) return;
    float range = 0.0f;
    GV_fog_inq_far(fog, &range);
    // With Shift held, a range of 10000 becomes 11000; without it, the range becomes about 9091.
    range = g_keys.shiftHeld ? range * kFogRangeStep : range / kFogRangeStep;
    GV_fog_set_far(fog, range);
    printf("range=%f\n", range);
}

// The callers pass 0, 1 and 2 for the R, G and B keys. With Shift the component falls and stops at
// 0; without it the component rises and stops at 1, so 0.99 becomes 1.0.
void adjust_fog_colour(int component)
{
    GV_Fog *fog = haze();
    if (!fog) return;
    float colour[4];
    GV_fog_inq_color(fog, colour);
    float &c = colour[component];
    if (g_keys.shiftHeld) c = c - kFogColourStep < 0.0f ? 0.0f : c - kFogColourStep;
    else c = c + kFogColourStep > 1.0f ? 1.0f : c + kFogColourStep;
    GV_fog_set_color(fog, colour);
    printf("fog.r=%f fog.g=%f fog.b=%f\n", colour[0], colour[1], colour[2]);
}

void adjust_brightness()
{
    // With Shift, 1.7 becomes 1.734; without it, 1.7 becomes about 1.667. The new value is sent
    // straight to the hardware gamma.
    g_keys.brightness = g_keys.shiftHeld ? g_keys.brightness * kBrightnessStep : g_keys.brightness / kBrightnessStep;
    GVL_hw_set_gamma(g_keys.brightness);
}

void toggle(int32_t &flag) { flag = !flag; }

void toggle_texturing()
{
    int on = 0;
    GV_sys_inq_state(GV_STATE_TEXTURE, &on);
    GV_sys_set_state(GV_STATE_TEXTURE, !on);
}

// Called only on presses. Most keys flip flags in game.run. S only raises the restart request, and
// Q and M hand over to DeskTank and DeskPlane.
void desk_key(int code)
{
    RunState &run = game.run;
    switch (code) {
    case kCodeTab: toggle(run.statisticsOn); break;
    case kCodeF1: toggle(run.helpOn); break;
    case kCodeF7: SetInputDevice(kInputJoystick); break;
    case kCodeF11: SetInputDevice(kInputSpaceball); break;
    case kCodeF12: SetInputDevice(kInputKeyboard); break;
    case kCodeA: adjust_brightness(); break;
    case kCodeF: adjust_fog_range(); break;
    case kCodeR: adjust_fog_colour(0); break;
    case kCodeG: adjust_fog_colour(1); break;
    case kCodeB: adjust_fog_colour(2); break;
    case kCodeH:
        toggle(run.hudOn);
        // (The overlay and the compass are shown or hidden here to match,
        // once the mission flow exists.)
        break;
    case kCodeT: toggle_texturing(); break;
    case kCodeP: toggle(run.freezeFlight); break;
    case kCodeO: toggle(run.freezeThreats); break;
    case kCodeS: run.restartRequested = 1; break;
    case kCodeQ: DeskTank(); break;
    case kCodeM: DeskPlane(); break;
    default: break;
    }
}

// Codes that are not mouse buttons give bit 0 and leave the mask unchanged.
void track_mouse(int code, int pressed)
{
    uint32_t bit = code == GV_KEY_MOUSE_LEFT ? kMouseLeft
                 : code == GV_KEY_MOUSE_MIDDLE ? kMouseMiddle
                 : code == GV_KEY_MOUSE_RIGHT ? kMouseRight : 0u;
    if (bit) g_keys.mouseButtons = pressed ? g_keys.mouseButtons | bit : g_keys.mouseButtons & ~bit;
}

} // namespace

// Mouse buttons are tracked first, so they still work while text is typed. During text entry every
// press goes to the text and stops there, but releases fall through, so a held bit still clears.
// Typed-character events never reach the desk keys.
void KeyEvent(int code, int pressed)
{
    track_mouse(code, pressed);
    if (g_keys.textEntryActive && pressed && code != GV_KEY_CHARACTER) {
        text_entry_key(code);
        return;
    }
    if (held_key(code, pressed)) return;
    if (pressed && code != GV_KEY_CHARACTER) desk_key(code);
}

// The text is emptied before entry is switched on, so no old characters remain.
void StartTextEntry()
{
    g_keys.textBuffer[0] = 0;
    g_keys.textLength = 0;
    g_keys.textEntryActive = 1;
}

// The text stays in the buffer, readable through Keyboard(), until the next StartTextEntry.
void EndTextEntry() { g_keys.textEntryActive = 0; }

const KeyboardState &Keyboard() { return g_keys; }

// Only the stored state is reset. The gamma last sent to the hardware stays in effect until the
// next brightness key.
void KeyboardReset() { g_keys = kStartKeyboard; }
