// Owns the glyph table and the textured text procedures.
#include "game/shell/overlay_text.h"

#include "engine/media/texture.h"
#include "engine/render/sgl.h"

namespace {

// Only 7-bit characters have a slot, and glyph returns null for any other code.
constexpr int kGlyphs = 128;
// Both constants are in overlay units and do not scale with the character width.
constexpr float kColonPullBack = 0.035f;
constexpr float kShadowOffset = 0.005f;

struct GlyphTable {
    GV_Txr *texture[kGlyphs] = {};
};
GlyphTable g_glyphs;

// Widths in 1/32 of the character width, from the glyph designs.
constexpr int width_of(unsigned char ch)
{
    if (ch >= 'A' && ch <= 'Z') {
        constexpr int letters[26] = {32, 28, 29, 28, 25, 23, 31, 27, 10, 23, 30, 24, 33,
                                     28, 33, 26, 33, 29, 27, 27, 27, 30, 34, 30, 30, 27};
        return letters[ch - 'A'];
    }
    if (ch >= '0' && ch <= '9') {
        constexpr int digits[10] = {23, 16, 23, 21, 24, 22, 23, 23, 23, 23};
        return digits[ch - '0'];
    }
    switch (ch) {
    case ' ': return 18;
    case '+': return 20;
    case '-': return 22;
    case ':': return 11;
    default: return 0;
    }
}

GV_Txr *glyph(unsigned char ch) { return ch < kGlyphs ? g_glyphs.texture[ch] : nullptr; }

void glyph_quad(float x0, float y0, float x1, float y1)
{
    sgl::glBegin(GL_QUADS);
    sgl::glTexCoord2f(0, 0);
    sgl::glVertex2f(x0, y0);
    sgl::glTexCoord2f(1, 0);
    sgl::glVertex2f(x1, y0);
    sgl::glTexCoord2f(1, 1);
    sgl::glVertex2f(x1, y1);
    sgl::glTexCoord2f(0, 1);
    sgl::glVertex2f(x0, y1);
    sgl::glEnd();
}

// One glyph with its shadow; returns false when the character has none.
bool draw_glyph(unsigned char ch, float w, float h, float x, float y, const float rgba[4])
{
    GV_Txr *t = glyph(ch);
    if (!t) return false;
    GV_txr_set_current(t);
    sgl::glColor4f(0, 0, 0, rgba[3]);
    // The shadow is drawn first, in black with the text's alpha, shifted right and down by
    // kShadowOffset. The coloured glyph is drawn over it.
    glyph_quad(x + kShadowOffset, y - kShadowOffset, x + w + kShadowOffset, y + h - kShadowOffset);
    sgl::glColor4fv(rgba);
    glyph_quad(x, y, x + w, y + h);
    return true;
}

} // namespace

void LoadGlyphTable()
{
    for (int ch = 0; ch < kGlyphs; ch++) {
        char name[2] = {(char)ch, 0};
        // Character 0 is never looked up and keeps a null texture. A name that is not found leaves
        // a null slot too.
        const char *lookup = ch == ':' ? "COLON" : ch == '+' ? "PLUS" : name;
        g_glyphs.texture[ch] = nullptr;
        if (ch) GV_txr_inq_by_name(lookup, &g_glyphs.texture[ch]);
    }
}

int GlyphCount()
{
    int n = 0;
    for (GV_Txr *t : g_glyphs.texture) n += t != nullptr;
    return n;
}

int GlyphWidth(char ch) { return width_of((unsigned char)ch); }

float TextWidth(float w, const char *text)
{
    float sum = 0.0f;
    for (const char *p = text; *p; p++) sum += width_of((unsigned char)*p) * w / 32.0f;
    return sum;
}

void DrawText(float w, float h, const char *text, float x, float y, float r, float g, float b, float a)
{
    const float rgba[4] = {r, g, b, a};
    for (const char *p = text; *p; p++) {
        draw_glyph((unsigned char)*p, w, h, x, y, rgba);
        // The pen advances even for a character without a glyph, so missing glyphs leave gaps
        // rather than closing the text up.
        x += width_of((unsigned char)*p) * w / 32.0f;
    }
    // The texture is unbound at the end, so drawing that follows starts untextured.
    GV_txr_set_current(nullptr);
}

void DrawTextCentred(float w, float h, const char *text, float x, float y, float r, float g, float b, float a)
{
    // An empty text is measured as one space, which shifts it left by half a space. With w = 0.1
    // that is 18 * 0.1 / 32 / 2 = 0.028125.
    float width = TextWidth(w, *text ? text : " ");
    DrawText(w, h, text, x - width / 2, y, r, g, b, a);
}

void DrawTextFixed(float w, float h, const char *text, float x, float y, float r, float g, float b, float a)
{
    const float rgba[4] = {r, g, b, a};
    // Every character advances by the width of '9', 23/32 of w; with w = 0.064 that is 0.046.
    const float advance = width_of('9') * w / 32.0f;
    for (const char *p = text; *p; p++) {
        draw_glyph((unsigned char)*p, w, h, x, y, rgba);
        x += advance;
        if (*p == ':') x -= kColonPullBack;
    }
    GV_txr_set_current(nullptr);
}
