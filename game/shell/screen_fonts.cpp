// Owns the making of the screen fonts.
#include "game/shell/screen_fonts.h"

#include <cstdio>

#include "engine/media/font.h"
#include "game/shell/game_state.h"
#include "platform/font.h"

namespace {
// The field order here differs from GVP_FontDesc's order: the initializer below passes height
// before weight.
struct ScreenFontSpec {
    const char *face;
    int weight;
    int height;
};
constexpr ScreenFontSpec kScreenFonts[4] = {
    {"Arial", 300, 32},
    {"Impact", 300, 40},
    {"Garmond", 700, 48},
    {"Arial Black", 400, 90},
};
constexpr int kProofQuality = 2;

// Each slot holds the system face whether or not its engine font was made, so FreeScreenFonts can
// release it.
struct ScreenFonts {
    GVP_Font *faces[4] = {};  // owned here; the engine fonts only refer to them
};
ScreenFonts g_screen_fonts;
} // namespace

int CreateScreenFonts()
{
    int made = 0;
    for (int i = 0; i < 4; i++) {
        const ScreenFontSpec &spec = kScreenFonts[i];
        // GVP_FontDesc takes the face, the height, the weight and then the quality, which is the
        // same for all four fonts.
        GVP_FontDesc desc = {spec.face, spec.height, spec.weight, kProofQuality};
        GVP_Font *system = GVP_font_create(&desc);
        // The face is kept before the engine font is tried, so a failed engine font still leaves
        // its face to be released.
        g_screen_fonts.faces[i] = system;
        GV_Fnt *font = nullptr;
        if (!system || GV_fnt_create(&font) != 0 || GV_fnd_set_font_id(font, system) != 0 ||
            GV_fnt_define(font) != 0) {
            printf("screen font %d (%s) could not be made\n", i, spec.face);
            // A failed slot is set to null, so callers of game.view.fonts must check for null.
            game.view.fonts[i] = nullptr;
            continue;
        }
        game.view.fonts[i] = font;
        made++;
    }
    return made;
}

void FreeScreenFonts()
{
    // Going by reference sets each slot to null, so a second call frees nothing.
    for (GVP_Font *&face : g_screen_fonts.faces) {
        if (face) GVP_font_free(face);
        face = nullptr;
    }
}
