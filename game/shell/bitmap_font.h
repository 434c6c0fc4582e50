// The diagnostic font: a small proportional face of 11 rows kept as an atlas
// of one byte per pixel, written straight into the frame buffer through the
// frame-buffer lock. Positions in pixels of the 640 x 480 screen (origin at
// the lower left); a text's first row is at py and it grows downwards.
#pragma once
#include <cstdint>

struct GVL_LfbInfo;

inline constexpr int kBitmapFontRows = 11;

// The atlas: kBitmapFontRows rows of BitmapAtlasWidth() bytes, 0 where a
// glyph has ink; character ch covers the columns BitmapGlyphStart(ch) up to
// BitmapGlyphStart(ch + 1) - 1 (its advance, spacing included).
const uint8_t *BitmapAtlasRow(int row);
int BitmapAtlasWidth();
int BitmapGlyphStart(int ch);  // ch 0..128
int BitmapTextWidth(const char *text);

// The colour of bitmap texts, from red, green and blue in 0..255.
void SetBitmapColour(int r, int g, int b);
uint16_t BitmapColour();  // as a 5-6-5 pixel
uint16_t BitmapColourOf(int r, int g, int b);

// Writes a text into a locked buffer.
void BitmapTextInto(const GVL_LfbInfo &lfb, int px, int py, const char *text);
// Locks the back buffer, writes the text and unlocks it. Returns 0, or -1
// when the buffer cannot be locked.
int BitmapText(int px, int py, const char *text);
