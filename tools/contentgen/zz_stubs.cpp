/*
 * Defines gen_misc as doing nothing and check_tree as always succeeding.
 */
#include "tools/contentgen/gen.h"
#include "tools/contentgen/check.h"
namespace cg {
void gen_misc(Tree &) {}
bool check_tree(const std::string &, const std::set<std::string> &) { return true; }
}
