// The game's texts over the picture: one texture per character (from the
// common bank), proportional, centred and fixed-pitch, each glyph with a
// drop shadow. Sizes and positions in overlay coordinates.
#pragma once

// Looks up the glyph textures: character ch uses the texture named by the
// one-character text ch, ":" the texture "COLON" and "+" the texture "PLUS".
// Done once, after the common bank is loaded.
void LoadGlyphTable();
// Number of characters that have a glyph texture.
int GlyphCount();

// Advance of a character in 1/32 of the character width (0 for characters
// the game never writes, such as lower case).
int GlyphWidth(char ch);
// Width of a text drawn with character width w.
float TextWidth(float w, const char *text);

// Each character a w x h quad from the lower-left corner (x, y) on, then
// advancing by its own width; characters without a glyph only advance.
void DrawText(float w, float h, const char *text, float x, float y, float r, float g, float b, float a);
// As DrawText, with x the centre of the line (an empty text is measured as
// one space).
void DrawTextCentred(float w, float h, const char *text, float x, float y, float r, float g, float b, float a);
// Every character advances by the width of "9", and a ":" pulls the next
// one 0.035 closer (clock and counters that must not jitter).
void DrawTextFixed(float w, float h, const char *text, float x, float y, float r, float g, float b, float a);
