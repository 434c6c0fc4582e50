/*
 * Finds a system font file for a logical description through fontconfig, then loads it with
 * FreeType, scaled so that the requested height covers ascent plus descent. GVP_font_create first
 * sends names the machine lacks through the look-alike table. match_file then picks the
 * best-sorted scalable face that covers Latin letters and digits, and load opens and sizes it.
 * FreeType and fontconfig start on the first create and are shared by every font. Each font has a
 * single bitmap buffer, so a glyph's bits pointer holds only until the next GVP_font_glyph call on
 * that font.
 */
#include "platform/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

struct GVP_Font {
    FT_Face face = nullptr;
    std::string file;
    int height = 0, ascent = 0, descent = 0;
    std::vector<unsigned char> bits;  // the last glyph rasterised
};

namespace {

struct FontState {
    FT_Library library = nullptr;
    bool fontconfig_ready = false;
    // Made once by GVP_font_stock_fixed; GVP_font_free ignores this pointer.
    GVP_Font *stock = nullptr;
};
FontState g_font;

// Faces the game asks for that common Linux font packages lack, with the
// closest metric-compatible or look-alike families to try first.
struct Alias {
    const char *face;
    const char *family;
    int weight;  // 0 keeps the requested weight
};
// Used only when has_family finds no installed family of the requested name; the first entry that
// matches without regard to case wins. For example, Arial Black becomes DejaVu Sans at weight 900.
const Alias kAliases[] = {
    {"Arial", "Liberation Sans", 0},
    {"Arial Black", "DejaVu Sans", 900},
    {"Impact", "DejaVu Sans Condensed", 800},
    {"Garmond", "Liberation Serif", 0},
    {"Garamond", "Liberation Serif", 0},
    {"Times New Roman", "Liberation Serif", 0},
    {"Courier New", "Liberation Mono", 0},
};

// Each call retries FreeType while it has failed to start and fontconfig while it has not yet
// started; fonts are made only when both are up.
bool ready()
{
    if (!g_font.library && FT_Init_FreeType(&g_font.library) != 0) return false;
    if (!g_font.fontconfig_ready) g_font.fontconfig_ready = FcInit();
    return g_font.fontconfig_ready;
}

// A face is usable when it covers the Latin letters and digits the game
// writes (a dingbats face can otherwise be the "best" match for a name).
bool covers_latin(FcPattern *font)
{
    FcCharSet *set = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch) return false;
    // Walks from '0' to 'z' but requires only the digits and both cases of letters, so a missing
    // punctuation mark between them does not reject a face.
    for (FcChar32 c = '0'; c <= 'z'; c++) {
        bool needed = (c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a');
        if (needed && !FcCharSetHasChar(set, c)) return false;
    }
    return true;
}

// Builds a pattern from family, optional monospace spacing, weight and scalability, applies
// fontconfig's configured and default substitutions, then takes the first sorted candidate that
// covers Latin and names a file; an empty string means none did.
std::string match_file(const char *family, int weight, bool mono)
{
    FcPattern *pattern = FcPatternCreate();
    if (family && *family) FcPatternAddString(pattern, FC_FAMILY, (const FcChar8 *)family);
    if (mono) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    // The weight is an OpenType value (400 regular, 700 bold); 0 or less becomes 400 before it is
    // converted to fontconfig's scale.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? weight : 400));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    // With trimming on, fonts that add no characters beyond those sorted ahead of them are left
    // out of the list.
    FcFontSet *sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    std::string file;
    for (int i = 0; sorted && i < sorted->nfont && file.empty(); i++) {
        FcPattern *font = sorted->fonts[i];
        FcChar8 *path = nullptr;
        if (covers_latin(font) && FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch)
            file = (const char *)path;
    }
    if (sorted) FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    return file;
}

// Lists the installed fonts whose family equals the name, asking only for the family property; any
// hit counts as known.
bool has_family(const char *family)
{
    FcPattern *pattern = FcNameParse((const FcChar8 *)"");
    FcPatternAddString(pattern, FC_FAMILY, (const FcChar8 *)family);
    FcObjectSet *os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *list = FcFontList(nullptr, pattern, os);
    bool found = list && list->nfont > 0;
    if (list) FcFontSetDestroy(list);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pattern);
    return found;
}

// Example: height 16 with ascender 1900 and descender -500 in a 2048-unit em gives a 2400-unit
// cell, so em_pixels = 16 * 2048 / 2400 = 13 and the whole cell, not the em, comes out near 16
// pixels.
GVP_Font *load(const std::string &file, int height)
{
    auto *font = new GVP_Font;
    font->file = file;
    if (FT_New_Face(g_font.library, file.c_str(), 0, &font->face) != 0) {
        delete font;
        return nullptr;
    }
    FT_Face face = font->face;
    // The height asked for is the whole cell: ascent plus descent.
    int cell_units = face->ascender - face->descender;
    int em_pixels = height;
    // Bitmap faces and faces with no cell height take the height as the pixel size unchanged.
    if (FT_IS_SCALABLE(face) && cell_units > 0)
        em_pixels = (int)((long)height * face->units_per_EM / cell_units);
    if (em_pixels < 1) em_pixels = 1;
    FT_Set_Pixel_Sizes(face, 0, em_pixels);
    // The size metrics are 26.6 fixed point: adding 63 before the shift rounds up to whole pixels,
    // and the descender is negated because it lies below the baseline.
    font->ascent = (int)((face->size->metrics.ascender + 63) >> 6);
    font->descent = (int)((-face->size->metrics.descender + 63) >> 6);
    font->height = font->ascent + font->descent;
    return font;
}

} // namespace

GVP_Font *GVP_font_create(const GVP_FontDesc *desc)
{
    if (!desc || !ready()) return nullptr;
    const char *family = desc->face;
    int weight = desc->weight;
    // A name the machine does not know goes through the look-alike table.
    if (family && *family && !has_family(family)) {
        for (const Alias &a : kAliases) {
            if (strcasecmp(a.face, family) == 0) {
                family = a.family;
                // An alias weight of 0 keeps the caller's weight.
                if (a.weight) weight = a.weight;
                break;
            }
        }
    }
    // A null or empty face asks fontconfig for monospace with fixed spacing; a height of 0 or less
    // becomes 16.
    bool mono = !family || !*family;
    std::string file = match_file(mono ? "monospace" : family, weight, mono);
    if (file.empty()) return nullptr;
    return load(file, desc->height > 0 ? desc->height : 16);
}

GVP_Font *GVP_font_stock_fixed()
{
    if (!g_font.stock) {
        // The null face takes the monospace path; GVP_font_create does not read the quality field.
        // If creation fails, stock stays null and the next call tries again.
        GVP_FontDesc desc = {nullptr, 16, 400, 2};
        g_font.stock = GVP_font_create(&desc);
    }
    return g_font.stock;
}

void GVP_font_free(GVP_Font *font)
{
    // Null and the stock font are ignored, so the shared stock face is never closed.
    if (!font || font == g_font.stock) return;
    FT_Done_Face(font->face);
    delete font;
}

void GVP_font_metrics(const GVP_Font *font, int *height, int *ascent, int *descent)
{
    *height = font->height;
    *ascent = font->ascent;
    *descent = font->descent;
}

// The glyph is zeroed first, so every failure leaves an empty glyph with zero advance. Only the
// code's low byte is looked up, and codes below 32 are refused.
int GVP_font_glyph(GVP_Font *font, int code, GVP_Glyph *glyph)
{
    memset(glyph, 0, sizeof *glyph);
    FT_Face face = font->face;
    FT_UInt index = FT_Get_Char_Index(face, (FT_ULong)(code & 255));
    if (code < 32 || index == 0) return -1;
    // Rendering with the mono target asks for a 1-bit bitmap; the else branch below thresholds
    // 8-bit coverage at 128 in case another pixel mode comes back.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return -1;
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap &bm = slot->bitmap;
    int w = (int)bm.width, h = (int)bm.rows;
    int row_bytes = (w + 7) / 8;
    font->bits.assign((size_t)row_bytes * h, 0);
    // FreeType rows run top to bottom; GL bitmaps bottom to top.
    for (int y = 0; y < h; y++) {
        // A negative pitch means that FreeType stores the rows bottom first, so row y is taken
        // from the other end; either way it is written to row h-1-y to give GL's bottom-to-top
        // order.
        const unsigned char *src = bm.buffer + (bm.pitch >= 0 ? y * bm.pitch : (h - 1 - y) * -bm.pitch);
        unsigned char *dst = &font->bits[(size_t)(h - 1 - y) * row_bytes];
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            memcpy(dst, src, row_bytes);
        } else {
            for (int x = 0; x < w; x++)
                if (src[x] >= 128) dst[x / 8] |= (unsigned char)(0x80 >> (x % 8));
        }
    }
    glyph->width = w;
    glyph->height = h;
    // glBitmap convention: for a glyph 10 rows tall with bitmap_top 8, yorig is 2, so two rows
    // hang below the baseline.
    glyph->xorig = -slot->bitmap_left;
    glyph->yorig = h - slot->bitmap_top;
    // The advance is 26.6 fixed point; adding 32 before the shift rounds to the nearest pixel.
    glyph->advance = (int)((slot->advance.x + 32) >> 6);
    glyph->bits = font->bits.data();
    return 0;
}

// Each byte's glyph is loaded without rendering, only to read its advance; bytes the face lacks
// add nothing, and bytes below 32 are not skipped as GVP_font_glyph skips them.
int GVP_font_text_width(GVP_Font *font, const char *text)
{
    int width = 0;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        FT_UInt index = FT_Get_Char_Index(font->face, *p);
        if (index && FT_Load_Glyph(font->face, index, FT_LOAD_TARGET_MONO) == 0)
            width += (int)((font->face->glyph->advance.x + 32) >> 6);
    }
    return width;
}

// The string lives as long as the font.
const char *GVP_font_file(const GVP_Font *font) { return font->file.c_str(); }
