// The editor's lettering: a small sans-serif engine font, measured and drawn
// in the normalised coordinates the editor is laid out in (x and y from -1
// to 1 over the view, y upwards).
#pragma once

// Makes the font, sized to the window (start-up of the editor). Without it
// texts are measured as 7 pixels a character and not drawn.
void EditorFontCreate();
void EditorFontFree();

// Width of a text, in normalised units.
float EditorTextWidth(const char *text);
// Height of a capital above the baseline, in normalised units.
float EditorTextAscent();
// A text with its baseline starting at (x, y).
void EditorText(const char *text, float x, float y, const float rgba[4]);
// The longest start of `text` (or, with `fromEnd`, its longest end) that is
// at most `width` wide.
int EditorTextFit(const char *text, float width, bool fromEnd);
