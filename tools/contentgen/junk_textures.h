// The overlay glyph set (shared with the checks) and the effect sprites.
#pragma once
#include "tools/contentgen/raster.h"

#include <string>

namespace cg {

// Width of a character in 1/32 of the character size (the overlay's table).
int glyph_width32(char ch);
// The bank record name of a glyph ("A.rgb", "COLON.rgb", "PLUS.rgb").
std::string glyph_record_name(char ch);
// Every character that has a glyph.
const std::string &glyph_characters();
// Rightmost column a glyph may ink.
int glyph_ink_limit(char ch);
Canvas make_glyph(char ch);
Canvas explosion_frame(int k);
Canvas fire_frame(int k);

} // namespace cg
