// Text rendering from an installed font (fontconfig finds a bold sans face
// with Latin coverage, FreeType rasterises it). One face serves the overlay
// glyphs, signs, adverts and pictures.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cg {

struct GlyphBitmap {
    int width = 0, rows = 0;
    int left = 0, top = 0;           // bearing: pixels right of the pen, above the baseline
    double advance = 0;              // pixels
    std::vector<uint8_t> coverage;   // width * rows, top row first
};

class Font {
public:
    Font();
    ~Font();
    Font(const Font &) = delete;
    Font &operator=(const Font &) = delete;

    // Loads the best bold sans face fontconfig offers. False with `error`
    // set when no usable face is installed.
    bool load(std::string *error);
    const std::string &path() const { return path_; }

    // Glyph of a character at a pixel size (cached).
    const GlyphBitmap &glyph(char ch, int size) const;
    // Advance width of a text at a pixel size.
    double width(const std::string &s, int size) const;
    // Height of a capital letter at a pixel size.
    double cap_height(int size) const;

private:
    void *library_ = nullptr;
    void *face_ = nullptr;
    std::string path_;
    bool fontconfig_ = false;
    mutable std::map<std::pair<int, int>, GlyphBitmap> cache_;
};

// The process's font, loaded on first use (a fatal message when missing).
const Font &default_font();

} // namespace cg
