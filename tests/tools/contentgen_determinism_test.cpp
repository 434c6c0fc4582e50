// Two runs of the generator give the same bytes.
#include "tests/tools/tree_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using namespace contentgen_test;

// Generates the tree twice into separate temporary folders and requires every regular file of the
// first run to exist in the second with identical bytes.
TEST(ContentgenDeterminism, TwoRunsWriteIdenticalTrees) {
    TempDir a("det_a"), b("det_b");
    ASSERT_EQ(run(contentgen_binary() + " " + a.path().string() + " >/dev/null"), 0);
    ASSERT_EQ(run(contentgen_binary() + " " + b.path().string() + " >/dev/null"), 0);
    size_t files = 0;
    // Files are matched by their path relative to each root.
    for (auto it = fs::recursive_directory_iterator(a.path()); it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file()) continue;
        fs::path rel = fs::relative(it->path(), a.path());
        std::ifstream fa(it->path(), std::ios::binary), fb(b.path() / rel, std::ios::binary);
        ASSERT_TRUE(fb) << rel << " missing in the second run";
        std::string sa{std::istreambuf_iterator<char>(fa), {}}, sb{std::istreambuf_iterator<char>(fb), {}};
        ASSERT_EQ(sa, sb) << rel << " differs between two runs";
        ++files;
    }
    // More than 1400 files keeps two runs that each wrote almost nothing from passing.
    EXPECT_GT(files, 1400u);
}

TEST(ContentgenCommandLine, RejectsUnknownOptionsAndDirectories) {
    // Exit status 2 is expected for an unknown option, for an --only naming no known directory,
    // and for a missing output directory.
    EXPECT_EQ(run(contentgen_binary() + " --bogus /tmp/x 2>/dev/null"), 2);
    EXPECT_EQ(run(contentgen_binary() + " --only nowhere /tmp/x 2>/dev/null"), 2);
    EXPECT_EQ(run(contentgen_binary() + " 2>/dev/null"), 2);
}

TEST(ContentgenCommandLine, OnlyWritesTheDirectoriesAsked) {
    TempDir d("only");
    // --only may be repeated; each one adds a directory to write, and the others stay absent.
    ASSERT_EQ(run(contentgen_binary() + " --only tunnel --only music " + d.path().string() + " >/dev/null"), 0);
    EXPECT_TRUE(fs::exists(d.path() / "tunnel/tunnel.flt"));
    EXPECT_TRUE(fs::exists(d.path() / "music/track01.wav"));
    EXPECT_FALSE(fs::exists(d.path() / "junk"));
    EXPECT_FALSE(fs::exists(d.path() / "prairie"));
    // --check exits 0 on the fresh tree and 1 once the model is overwritten with text, so check
    // failures and usage errors have separate statuses.
    EXPECT_EQ(run(contentgen_binary() + " --check --only tunnel " + d.path().string() + " >/dev/null"), 0);
    // a damaged file is reported by the checks
    std::ofstream(d.path() / "tunnel/tunnel.flt", std::ios::binary | std::ios::trunc) << "not a model";
    EXPECT_EQ(run(contentgen_binary() + " --check --only tunnel " + d.path().string() + " >/dev/null"), 1);
}
