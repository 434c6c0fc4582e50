/*
 * Finds a bold sans-serif font through fontconfig, opens it with FreeType and rasterises glyphs on
 * demand into a cache keyed by character and pixel size. load must succeed before glyph, width or
 * cap_height are used, and default_font performs that once per process, exiting on failure. The
 * destructor releases only what load acquired, so a partly failed load is still cleaned up.
 */
#include "tools/contentgen/font.h"

#include <cstdio>
#include <cstdlib>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace cg {

Font::Font() = default;

Font::~Font() {
    // The face is released before the library that created it.
    if (face_) FT_Done_Face(FT_Face(face_));
    if (library_) FT_Done_FreeType(FT_Library(library_));
    if (fontconfig_) FcFini();   // releases fontconfig's caches and configuration
}

// A face qualifies when it covers A-Z, 0-9 and the punctuation the texts use.
static bool covers_latin(FcPattern *font) {
    FcCharSet *cs = nullptr;
    // A face without a character set never qualifies.
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch) return false;
    for (const char *p = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-+:!."; *p; ++p)
        if (!FcCharSetHasChar(cs, FcChar32(*p))) return false;
    return true;
}

// Each handle is stored as soon as it exists, so an early return still leaves the destructor able
// to release it.
bool Font::load(std::string *error) {
    if (!FcInit()) {
        *error = "fontconfig failed to initialise";
        return false;
    }
    fontconfig_ = true;
    // Preferred faces first; the first one that exists, is bold and covers
    // Latin wins, so the choice does not depend on fontconfig's ranking.
    const char *families[] = {"Liberation Sans", "DejaVu Sans", "Arial", "Helvetica", "FreeSans", "Sans"};
    for (const char *family : families) {
        FcPattern *pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
        FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_BOLD);
        FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
        // Substitution fills in the default properties that FcFontMatch needs. The match may come
        // from another family or weight, so the result is checked again below.
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcPattern *match = FcFontMatch(nullptr, pat, &res);
        FcPatternDestroy(pat);
        if (!match) continue;
        FcChar8 *file = nullptr;
        int weight = 0;
        bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch && weight >= FC_WEIGHT_DEMIBOLD &&
                  covers_latin(match);
        // file points into match, so it is copied into path_ before match is destroyed.
        if (ok) path_ = reinterpret_cast<const char *>(file);
        FcPatternDestroy(match);
        if (ok) break;
    }
    if (path_.empty()) {
        *error = "no bold sans-serif font with Latin letters is installed (install fonts-liberation or fonts-dejavu-core)";
        return false;
    }
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) {
        *error = "FreeType failed to initialise";
        return false;
    }
    library_ = lib;
    FT_Face face;
    if (FT_New_Face(lib, path_.c_str(), 0, &face)) {
        *error = "FreeType cannot open " + path_;
        return false;
    }
    face_ = face;
    return true;
}

// The key uses the unsigned byte value, so characters above 127 do not become negative keys. A
// character that fails to load is cached as an empty glyph with zero advance. The returned
// reference stays valid because std::map never moves its nodes.
const GlyphBitmap &Font::glyph(char ch, int size) const {
    auto key = std::make_pair(int(static_cast<unsigned char>(ch)), size);
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    GlyphBitmap g;
    FT_Face face = FT_Face(face_);
    // The face is shared by every size, so the size is set again before each load.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(ch)), FT_LOAD_RENDER | FT_LOAD_NO_HINTING) == 0) {
        FT_GlyphSlot s = face->glyph;
        g.width = int(s->bitmap.width);
        g.rows = int(s->bitmap.rows);
        g.left = s->bitmap_left;
        g.top = s->bitmap_top;
        // FreeType advances are in 26.6 fixed point, so dividing by 64 gives pixels.
        g.advance = s->advance.x / 64.0;
        g.coverage.resize(size_t(g.width) * g.rows);
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x) g.coverage[size_t(y) * g.width + x] = s->bitmap.buffer[y * s->bitmap.pitch + x];
    }
    return cache_.emplace(key, std::move(g)).first->second;
}

double Font::width(const std::string &s, int size) const {
    double w = 0;
    for (char c : s) w += glyph(c, size).advance;
    return w;
}

// Uses the top bearing of 'H', which is the height of a capital above the baseline.
double Font::cap_height(int size) const { return glyph('H', size).top; }

// The loaded flag makes the first call pay for loading, and later calls return the same font.
const Font &default_font() {
    static Font font;
    static bool loaded = false;
    if (!loaded) {
        std::string err;
        if (!font.load(&err)) {
            std::fprintf(stderr, "contentgen: %s\n", err.c_str());
            std::exit(1);
        }
        loaded = true;
    }
    return font;
}

} // namespace cg
