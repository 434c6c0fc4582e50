// Owns the editor's font.
#include "game/choreography/editor_text.h"

#include <cstring>
#include <string>

#include "engine/media/font.h"
#include "engine/render/hw.h"
#include "engine/render/sgl.h"

namespace {

constexpr int kLayoutWidth = 640;        // the layout's pixels across the view
constexpr int kLayoutHeight = 480;
constexpr int kFontPixels = 12;          // cell height on a 640 x 480 view
constexpr int kUnmeasuredAdvance = 7;    // pixels a character without a font

struct EditorFont {
    GV_Fnt *font = nullptr;
    // These defaults hold until EditorFontCreate succeeds, and again after EditorFontFree: one
    // pixel of a 640-wide view is 2/639 units, and the ascent is 9 such pixels on a 480-high view.
    float pixelWidth = 2.0f / (kLayoutWidth - 1);  // one window pixel in normalised units
    float ascent = 9.0f * 2.0f / (kLayoutHeight - 1);
};
EditorFont g_font;

} // namespace

void EditorFontCreate()
{
    const GVL_HwInfo &hw = GVL_hw_inq_info();
    // A width or height of zero or less falls back to the 640 x 480 layout.
    int width = hw.width > 0 ? hw.width : kLayoutWidth, height = hw.height > 0 ? hw.height : kLayoutHeight;
    // The cell height scales with the window height: a 960-pixel-high window gives 12 * 960 / 480
    // = 24 pixels.
    int pixels = kFontPixels * height / kLayoutHeight;
    GV_Fnt *font = nullptr;
    // If any step fails, g_font keeps its defaults, so texts are measured by character count and
    // EditorText draws nothing.
    if (GV_fnt_create(&font) != 0 || GV_fnd_set_font_name(font, "Arial", pixels) != 0 || GV_fnt_define(font) != 0)
        return;
    g_font.font = font;
    g_font.pixelWidth = 2.0f / float(width);
    int h = 0, ascent = 0, descent = 0;
    GV_fnt_inq_metrics(font, &h, &ascent, &descent);
    // Capitals stand about three quarters of the ascent.
    g_font.ascent = 0.75f * float(ascent) * 2.0f / float(height);
}

void EditorFontFree() { g_font = EditorFont{}; }

float EditorTextWidth(const char *text)
{
    int pixels = 0;
    if (g_font.font) GV_fnt_inq_string_width(g_font.font, text, &pixels);
    else pixels = kUnmeasuredAdvance * (int)strlen(text);
    return float(pixels) * g_font.pixelWidth;
}

float EditorTextAscent() { return g_font.ascent; }

void EditorText(const char *text, float x, float y, const float rgba[4])
{
    if (!g_font.font || !*text) return;
    sgl::glColor4fv(rgba);
    sgl::glRasterPos2f(x, y);
    GV_fnt_string(g_font.font, text);
}

int EditorTextFit(const char *text, float width, bool fromEnd)
{
    int n = (int)strlen(text);
    std::string part;
    // Tries lengths from the whole text down to one character and measures each. It returns 0 for
    // an empty text, or when even one character is wider than `width`.
    for (int take = n; take > 0; take--) {
        part.assign(fromEnd ? text + (n - take) : text, size_t(take));
        if (EditorTextWidth(part.c_str()) <= width) return take;
    }
    return 0;
}
