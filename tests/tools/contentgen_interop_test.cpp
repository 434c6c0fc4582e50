// Other programs read what the generator writes: OpenSceneGraph's osgconv
// every OpenFlight model (with our triangle counts), ImageMagick every SGI
// image (with the sizes written), sox every wave (with its format).
#include "tests/tools/tree_fixture.h"

#include "tools/contentgen/terrain_query.h"

#include "formats/openflight.h"
#include "formats/sgi.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;
using namespace contentgen_test;

namespace {

// Collects the regular files below root whose extension (with its dot) matches any entry of exts,
// sorted so the order is stable between runs.
std::vector<fs::path> files_with(const fs::path &root, const std::vector<std::string> &exts) {
    std::vector<fs::path> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file())
            for (const std::string &e : exts)
                if (it->path().extension() == e) out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

// Triangles of a Wavefront file written by osgconv (polygons fanned).
long obj_triangles(const fs::path &obj) {
    std::ifstream f(obj);
    std::string line;
    long tris = 0;
    while (std::getline(f, line)) {
        // Only face lines count; a face of n vertex tokens fans into n - 2 triangles, e.g. a quad
        // 'f 1 2 3 4' gives 2.
        if (line.size() < 2 || line[0] != 'f' || line[1] != ' ') continue;
        std::istringstream ss(line.substr(2));
        std::string tok;
        int n = 0;
        while (ss >> tok) ++n;
        if (n >= 3) tris += n - 2;
    }
    return tris;
}

} // namespace

// Converts each model to Wavefront with osgconv and compares the triangles found there with the
// count from our own reader.
TEST(ContentgenInterop, OsgconvReadsEveryModelWithOurTriangleCount) {
    if (!have_tool("osgconv")) GTEST_SKIP() << "osgconv (Debian package openscenegraph) is not installed";
    const fs::path &root = generated_tree();
    // An empty path means the shared tree could not be generated.
    ASSERT_FALSE(root.empty());
    TempDir tmp("osg");
    long total = 0;
    for (const fs::path &p : files_with(root, {".flt", ".gvm"})) {
        // the plugin takes only the .flt extension; textures resolve beside the copy
        fs::path in = p;
        if (p.extension() == ".gvm") {
            in = p.parent_path() / (p.stem().string() + "_gvm.flt");
            fs::copy_file(p, in, fs::copy_options::overwrite_existing);
        }
        // Output names join the parent folder and the stem, so models with the same name in
        // different worlds don't overwrite each other in tmp.
        fs::path out = tmp.path() / (p.parent_path().filename().string() + "_" + p.stem().string() + ".obj");
        int rc = run("osgconv -O noRotation " + in.string() + " " + out.string() + " >/dev/null 2>&1");
        // The copy is removed before the assert, so a failed conversion leaves no extra file in
        // the tree.
        if (in != p) fs::remove(in);
        ASSERT_EQ(rc, 0) << "osgconv failed on " << p;
        FltFile f;
        std::string err;
        ASSERT_TRUE(cg::read_flt_file(p.string(), &f, &err)) << err;
        long ours = flt_count(f).triangles, theirs = obj_triangles(out);
        EXPECT_EQ(theirs, ours) << p;
        total += theirs;
    }
    std::printf("osgconv read %ld triangles in all\n", total);
}

TEST(ContentgenInterop, ImageMagickIdentifiesEverySgiImage) {
    if (!have_tool("identify")) GTEST_SKIP() << "identify (Debian package imagemagick) is not installed";
    const fs::path &root = generated_tree();
    ASSERT_FALSE(root.empty());
    for (const fs::path &p : files_with(root, {".rgb"})) {
        std::ifstream f(p, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), {}};
        SgiImage img;
        ASSERT_EQ(sgi_read(bytes, p.string(), &img, nullptr), 0) << p;
        // The sgi: prefix makes identify read the file as SGI; it prints width and height, which
        // are compared with the header our reader parsed.
        std::string got = capture("identify -format '%w %h' sgi:" + p.string() + " 2>&1");
        EXPECT_EQ(got, std::to_string(img.width) + " " + std::to_string(img.height)) << p;
    }
}

TEST(ContentgenInterop, SoxReadsEveryWaveWithItsFormat) {
    if (!have_tool("soxi")) GTEST_SKIP() << "soxi (Debian package sox) is not installed";
    const fs::path &root = generated_tree();
    ASSERT_FALSE(root.empty());
    for (const fs::path &p : files_with(root, {".wav"})) {
        // Each soxi call prints one value followed by a newline, and the expectations include that
        // newline.
        std::string rate = capture("soxi -r " + p.string() + " 2>&1"), chans = capture("soxi -c " + p.string() + " 2>&1"),
                    bits = capture("soxi -b " + p.string() + " 2>&1"), enc = capture("soxi -e " + p.string() + " 2>&1");
        EXPECT_EQ(rate, "22050\n") << p;
        // Only the music track is stereo; every other wave must be mono, and all must be 22050 Hz,
        // 16-bit, signed PCM.
        EXPECT_EQ(chans, p.filename() == "track01.wav" ? "2\n" : "1\n") << p;
        EXPECT_EQ(bits, "16\n") << p;
        EXPECT_EQ(enc, "Signed Integer PCM\n") << p;
    }
}
