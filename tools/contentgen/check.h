// The checks of the generated tree, made on the files as written, with the
// codecs' readers (the list is in README.md).
#pragma once
#include <set>
#include <string>

namespace cg {
// Runs every check on the tree at `root` (restricted to `only` when not
// empty); prints each failure and a summary. True when all pass.
bool check_tree(const std::string &root, const std::set<std::string> &only);
} // namespace cg
