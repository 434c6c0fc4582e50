// Writes a generated tree to disk with its manifest.
#pragma once
#include "tools/contentgen/output.h"

#include <string>

namespace cg {

// Generates the directories the tree asks for and writes them under `root`.
// Files whose bytes are unchanged are not rewritten; "junk/hof.dat" (the
// program's own save file) is only written when missing. Without `force` a
// whole-tree run whose manifest names this generator and whose files are all
// present returns at once. Returns false (with messages) on any failure.
bool write_tree(const std::string &root, Tree &tree, bool force);

// Lines of MANIFEST.txt for the files under `root` ("size sha256 path",
// sorted by path; the manifest itself excluded).
std::string manifest_of(const std::string &root);

// SHA-256 of this program's own executable (names the generator in the manifest).
std::string generator_id();

} // namespace cg
