// System fonts: a logical description (face name, height, weight, quality)
// matched through fontconfig and rasterised by FreeType into 1-bit glyph
// bitmaps with advance widths.
#pragma once

struct GVP_FontDesc {
    const char *face;  // family name such as "Arial"; null or "" for the fixed system font
    int height;        // cell height in pixels (ascent + descent)
    int weight;        // 100..900, 400 regular, 700 bold; 0 = regular
    int quality;       // accepted for completeness; glyphs are always 1-bit
};

// A glyph as GL bitmaps want it: rows bottom to top, MSB first, each row
// padded to whole bytes.
struct GVP_Glyph {
    int width, height;    // bitmap size in pixels
    int xorig, yorig;     // origin inside the bitmap (GL glBitmap convention)
    int advance;          // pen advance in pixels
    const unsigned char *bits;
};

struct GVP_Font;  // the system font handle

// Makes a font from a description; null when no face can be loaded.
GVP_Font *GVP_font_create(const GVP_FontDesc *desc);
// The stock fixed-pitch system font (made on first use, never freed).
GVP_Font *GVP_font_stock_fixed();
void GVP_font_free(GVP_Font *font);

// Metrics in pixels.
void GVP_font_metrics(const GVP_Font *font, int *height, int *ascent, int *descent);
// Rasterises character `code` (Latin-1); returns 0, or -1 when the face has no
// such glyph (the glyph is then empty with a zero advance).
int GVP_font_glyph(GVP_Font *font, int code, GVP_Glyph *glyph);
// Width of a string in pixels (sum of advances).
int GVP_font_text_width(GVP_Font *font, const char *text);
// The file the font was loaded from (for messages and tests).
const char *GVP_font_file(const GVP_Font *font);
