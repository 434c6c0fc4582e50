/*
 * Runs the generator steps in a fixed order, skipping the directory steps the tree does not want.
 * Sequences, sounds, tracks and miscellany always run, and junk textures come before junk models.
 */
#include "tools/contentgen/gen.h"

namespace cg {

const std::vector<std::string> kDirectories = {"bin", "junk", "prairie", "canyon", "water", "chicago", "tunnel", "track", "music"};

void generate_all(Tree &t) {
    if (t.wants("junk")) {
        gen_junk_textures(t);
        gen_junk_models(t);
    }
    gen_sequences(t);
    gen_sounds(t);
    gen_tracks(t);
    gen_misc(t);
    if (t.wants("prairie")) gen_prairie(t);
    if (t.wants("canyon")) gen_canyon(t);
    if (t.wants("water")) gen_water(t);
    if (t.wants("chicago")) gen_chicago(t);
    if (t.wants("tunnel")) gen_tunnel(t);
}

} // namespace cg
