// The generator's steps: each fills the tree with the files of one part of
// the data tree. Every asset draws its randomness from a generator seeded by
// its own name, so the steps are independent of each other and of order.
#pragma once
#include "tools/contentgen/output.h"

#include <string>
#include <vector>

namespace cg {

void gen_junk_textures(Tree &t);   // junk.t97 (glyphs and model textures), loose sprites
void gen_junk_models(Tree &t);     // the common models
void gen_sequences(Tree &t);       // every animated texture sequence (all directories)
void gen_sounds(Tree &t);          // the sound table and the music
void gen_tracks(Tree &t);          // camera tracks
void gen_misc(Tree &t);            // pictures, board files, hall of fame, track/README
void gen_prairie(Tree &t);
void gen_canyon(Tree &t);
void gen_water(Tree &t);
void gen_chicago(Tree &t);
void gen_tunnel(Tree &t);

// Runs every step for the directories the tree asks for.
void generate_all(Tree &t);

// Top-level directories of the tree.
extern const std::vector<std::string> kDirectories;

} // namespace cg
