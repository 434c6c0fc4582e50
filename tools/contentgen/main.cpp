// contentgen: writes the game's whole data tree, deterministically.
//   contentgen [--only DIR]... [--force] OUTDIR   generate (skips when up to date)
//   contentgen --check [--only DIR]... OUTDIR     verify an existing tree
#include "tools/contentgen/check.h"
#include "tools/contentgen/gen.h"
#include "tools/contentgen/writer.h"

#include <cstdio>
#include <cstring>
#include <string>

// Exit code 2 marks a command-line error, distinct from the 1 that main returns when generation or
// checking fails.
static int usage() {
    std::fprintf(stderr,
                 "usage: contentgen [--only DIR]... [--force] OUTDIR\n"
                 "       contentgen --check [--only DIR]... OUTDIR\n"
                 "DIR is one of: bin junk prairie canyon water chicago tunnel track music\n");
    return 2;
}

int main(int argc, char **argv) {
    cg::Tree tree;
    bool check = false, force = false;
    std::string out;
    // Options and the single OUTDIR may come in any order. A second bare argument is a usage
    // error, and any other word starting with '-' is rejected.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--check")) {
            check = true;
        } else if (!std::strcmp(argv[i], "--force")) {
            force = true;
        } else if (!std::strcmp(argv[i], "--only")) {
            // --only consumes the next argument, which must match a name in cg::kDirectories; it
            // is checked before it is added to the filter.
            if (++i >= argc) return usage();
            bool known = false;
            for (const std::string &d : cg::kDirectories) known |= d == argv[i];
            if (!known) {
                std::fprintf(stderr, "contentgen: unknown directory \"%s\"\n", argv[i]);
                return usage();
            }
            tree.only.insert(argv[i]);
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "contentgen: unknown option \"%s\"\n", argv[i]);
            return usage();
        } else if (out.empty()) {
            out = argv[i];
        } else {
            return usage();
        }
    }
    if (out.empty()) return usage();
    // In check mode --force is ignored and only the directory filter reaches check_tree; both
    // paths map success to 0 and failure to 1.
    if (check) return cg::check_tree(out, tree.only) ? 0 : 1;
    return cg::write_tree(out, tree, force) ? 0 : 1;
}
