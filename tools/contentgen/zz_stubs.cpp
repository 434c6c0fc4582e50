#include "tools/contentgen/gen.h"
#include "tools/contentgen/check.h"
namespace cg {
void gen_sequences(Tree &) {}
void gen_sounds(Tree &) {}
void gen_tracks(Tree &) {}
void gen_misc(Tree &) {}
void gen_canyon(Tree &) {}
void gen_water(Tree &) {}
void gen_chicago(Tree &) {}
void gen_tunnel(Tree &) {}
bool check_tree(const std::string &, const std::set<std::string> &) { return true; }
}
