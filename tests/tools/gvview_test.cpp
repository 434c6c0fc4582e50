// The model viewer as a program: the fixed --info form, failures, pictures
// of a model and of an image taken with the engine's off-screen controls,
// and keys delivered by an input script.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "formats/png.h"
#include "formats/sgi.h"
#include "formats/t97.h"
#include "tests/engine/readers/reader_support.h"
#include "tests/support/capture.h"

using namespace rdr_test;

namespace {

const std::string kViewer = std::string(VOLO_BINARY_DIR) + "/gvview";

using Outcome = CommandResult;

// Runs gvview with `args` in the off-screen environment; stdout is kept, the
// error stream goes to `err_file` when given.
Outcome gvview(const std::string &env, const std::string &args, const std::string &err_file = "/dev/null")
{
    std::string cmd = "SDL_VIDEODRIVER=offscreen GV_ENV_HEADLESS=1 " + env + " " + kViewer + " " + args + " 2>" + err_file;
    return run_command(cmd);
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A tank-like model: a hull under the header, turret and barrel groups.
void write_tank(const std::string &path)
{
    FltFile f = new_file();
    f.nodes.push_back(face(f, "hull", {{-2, -3, 0}, {2, -3, 0}, {2, 3, 0}, {-2, 3, 0}}));
    FltNode trt = flt_group("trt");
    trt.children.push_back(face(f, "t", {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}));
    FltNode barrel = flt_group("barrel");
    barrel.children.push_back(face(f, "b", {{0, 0, 1}, {0.2, 4, 1}, {-0.2, 4, 1}}));
    f.nodes.push_back(trt);
    f.nodes.push_back(barrel);
    for (FltNode &n : f.nodes) {
        FltFace *face = n.kind() == FLT_FACE ? &n.face() : &n.children[0].face();
        face->draw_type = FLT_DRAW_SOLID_TWO_SIDED;
        face->packed_primary = flt_abgr(255, 200, 0);
    }
    write_flt(path, f);
}

TEST(GvView, InfoPrintsTheTreeAndBoundsInItsFixedForm)
{
    ScratchDir dir;
    write_tank(dir / "tank.flt");
    Outcome r = gvview("", "--info structure=on \"scale=(2, 2, 2)\" " + (dir / "tank.flt"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "tank triangles=2\n"
                     "  trt triangles=2\n"
                     "  barrel triangles=1\n"
                     "triangles 5 bounds -4 4 0 2 -8 6\n");
    // Two files: one block each, the second name made unique.
    r = gvview("", "--info " + (dir / "tank.flt") + " " + (dir / "tank.flt"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "tank triangles=5\ntriangles 5 bounds -2 2 0 1 -4 3\n"
                     "tank_2 triangles=5\ntriangles 5 bounds -2 2 0 1 -4 3\n");
}

TEST(GvView, InfoOfABadFileShowsTheReadersMessagesAndFails)
{
    ScratchDir dir;
    write_bytes(dir / "bad.flt", {0, 2, 0, 8, 'g', 0, 0, 0});
    Outcome r = gvview("", "--info " + (dir / "bad.flt"), dir / "err.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(slurp(dir / "err.txt").find("Multigen file does not begin with header record"), std::string::npos);
    r = gvview("", "--info " + (dir / "missing.flt"), dir / "err.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(slurp(dir / "err.txt").find("unable to open file"), std::string::npos) << slurp(dir / "err.txt");
    // A directory where a bank is expected: a message, not an uncaught exception.
    std::filesystem::create_directories(dir / "x.t97");
    write_tank(dir / "tank.flt");
    r = gvview("", "--info " + (dir / "x.t97") + " " + (dir / "tank.flt"), dir / "err.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(slurp(dir / "err.txt").find("gvview: cannot read texture bank " + (dir / "x.t97") + ": Is a directory"),
              std::string::npos)
        << slurp(dir / "err.txt");
}

TEST(GvView, ScreenshotOfAModelAndKeysFromAScript)
{
    ScratchDir dir;
    write_tank(dir / "tank.flt");
    std::string shot = dir / "tank.png";
    // Frame 2: print the tree with paths; frame 3: wireframe on.
    std::string script = dir / "keys.txt";
    write_bytes(script, {});
    {
        std::ofstream(script) << "2 char p\n3 char w\n";
    }
    Outcome r = gvview("GV_ENV_FRAME_LIMIT=4 GV_ENV_SCREENSHOT=" + shot + " GV_ENV_INPUT_SCRIPT=" + script,
                   "structure=on " + (dir / "tank.flt"));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("tank/trt triangles=2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tank/barrel triangles=1"), std::string::npos) << r.out;
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    ASSERT_EQ(png_read_rgba(shot, &w, &h, &rgba), 0);
    // The orange model fills part of the picture around the centre; the
    // background is a dark blue-grey.
    int orange = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const unsigned char *p = &rgba[(size_t(y) * w + x) * 4];
            if (p[0] > 120 && p[2] < 60) orange++;
        }
    EXPECT_GT(orange, w * h / 200) << "the model is in the picture";
}

TEST(GvView, TexturesOfABankGivenFirstReachTheModel)
{
    ScratchDir dir;
    std::vector<uint8_t> red(4 * 4 * 3);
    for (size_t i = 0; i < red.size(); i += 3) red[i] = 255;
    T97Bank bank;
    bank.records.push_back(t97_raw_record("jkred.rgb", 4, 4, 3, red));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(t97_write(bank, &bytes, nullptr), 0);
    write_bytes(dir / "b.t97", bytes);
    FltFile f = new_file();
    f.textures.push_back({"jkred.rgb", 0, 0, 0});  // no such file: only the bank has it
    FltNode n = face(f, "wall", {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}});
    n.face().texture = 0;
    n.face().draw_type = FLT_DRAW_SOLID_TWO_SIDED;
    f.nodes.push_back(n);
    write_flt(dir / "wall.flt", f);
    std::string shot = dir / "wall.png";
    Outcome r = gvview("GV_ENV_FRAME_LIMIT=2 GV_ENV_SCREENSHOT=" + shot, (dir / "b.t97") + " " + (dir / "wall.flt"),
                       dir / "err.txt");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(slurp(dir / "err.txt").find("unable to find texture"), std::string::npos) << slurp(dir / "err.txt");
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    ASSERT_EQ(png_read_rgba(shot, &w, &h, &rgba), 0);
    const unsigned char *centre = &rgba[(size_t(h / 2) * w + w / 2) * 4];
    EXPECT_GT(centre[0], 150);
    EXPECT_LT(centre[1], 40);
}

TEST(GvView, ImageOverACheckerboard)
{
    ScratchDir dir;
    SgiImage img;
    img.width = 64;
    img.height = 32;
    img.channels = 4;
    img.pixels.resize(64 * 32 * 4);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 64; x++) {
            uint8_t *p = &img.pixels[(size_t(y) * 64 + x) * 4];
            p[0] = 255, p[1] = 0, p[2] = 0;
            p[3] = x < 32 ? 255 : 0;  // left half opaque red, right half clear
        }
    std::vector<uint8_t> bytes;
    ASSERT_EQ(sgi_write(img, {}, &bytes, nullptr), 0);
    write_bytes(dir / "half.rgba", bytes);
    std::string shot = dir / "image.png";
    Outcome r = gvview("GV_ENV_FRAME_LIMIT=2 GV_ENV_SCREENSHOT=" + shot, dir / "half.rgba", dir / "err.txt");
    EXPECT_EQ(r.status, 0) << slurp(dir / "err.txt");
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    ASSERT_EQ(png_read_rgba(shot, &w, &h, &rgba), 0);
    auto at = [&](int x, int y) { return &rgba[(size_t(y) * w + x) * 4]; };
    // A 2:1 image in a 4:3 window: full width, centred vertically.
    const unsigned char *left = at(w / 4, h / 2), *right = at(3 * w / 4, h / 2);
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[1], 40);
    EXPECT_LT(right[0], 100) << "the clear half shows the checkerboard";
    EXPECT_EQ(right[0], right[1]);
    // Below the image: checkerboard squares of two greys.
    std::set<int> greys;
    for (int x = 0; x < 64; x++) greys.insert(at(x, h - 10)[0]);
    EXPECT_EQ(greys.size(), 2u);
    for (int g : greys) EXPECT_LT(g, 100);
}

} // namespace
