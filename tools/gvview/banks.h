// Texture banks (.t97) named on the viewer's command line: their textures
// are defined under their engine names before the models are imported, so
// that models whose texture palettes name bank textures show them (the
// readers reuse an engine texture of the same name).
#pragma once
#include <string>

bool viewer_is_bank(const std::string &file);
// Defines the bank's textures that do not exist yet. Returns the number
// defined, or -1 with a message when the bank cannot be read.
int viewer_load_bank(const std::string &file);
