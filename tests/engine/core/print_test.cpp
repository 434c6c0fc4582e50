// Diagnostics: instance tree lines and full paths.
#include <cinttypes>
#include <cstdio>

#include "engine/core/objects_internal.h"
#include "objects_fixture.h"
#include "tests/support/capture.h"

namespace {

using Diagnostics = ObjectsTest;

// Runs print against an in-memory stream and returns what it wrote. fclose makes text and size
// final, and the buffer allocated by open_memstream is released with free.
std::string capture(const std::function<void(FILE *)> &print)
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    print(out);
    fclose(out);
    std::string s(text, size);
    free(text);
    return s;
}

std::string hex(const void *p)
{
    char buf[32];
    // Pointers are printed as 0x followed by at least eight zero-padded hex digits, matching the
    // format the tree lines are expected to use.
    snprintf(buf, sizeof buf, "0x%8.8" PRIxPTR, (uintptr_t)p);
    return buf;
}

int idle(GV_Obi *, void *) { return 0; }

TEST_F(Diagnostics, TreeLinesShowPlacementRoutineAndBadLinks)
{
    // "trt()" gives trt an empty child list, so it is a childless child of TANK.
    GV_Obd *top = definition_tree("TANK(trt())");
    GVI_obd_set_lod(GVI_obd_first_child(top), 10, 2000);
    GV_Obi *tank = nullptr;
    GV_obi_create(top, &tank);
    GV_Obi *trt = GVI_obi_first_child(tank);
    float pos[3] = {1, 2.5f, -3}, rot[3] = {0, 0.5f, 0};
    GV_obi_set_position(trt, pos);
    GV_obi_set_rotation(trt, rot);
    GV_obi_set_sim_routine(trt, idle);
    // An empty name prints as "<null>" in the first tree line.
    GV_obi_set_name(tank, "");

    char routine[32];
    // The routine address is formatted with %p so it matches the engine's own text.
    snprintf(routine, sizeof routine, "%p", (void *)idle);
    std::string expected = "<null> " + hex(tank) + " pos=(0,0,0) rot=(0,0,0) lod_near/far=(0,0)\n" + "  trt " + hex(trt) +
                           " pos=(1,2.5,-3) rot=(0,0.5,0) lod_near/far=(10,2000) (sim routine at " + routine + ")\n";
    EXPECT_EQ(capture([&](FILE *f) { GVI_obi_print_tree(f, tank); }), expected);
    // A null root prints the same text here, where the tank is the only root.
    EXPECT_EQ(capture([&](FILE *f) { GVI_obi_print_tree(f, nullptr); }), expected);

    // A child whose parent does not list it.
    tank->first_child = tank->last_child = nullptr;
    std::string line = capture([&](FILE *f) { GVI_obi_print_tree(f, trt); });
    // The links are restored before the checks, so the teardown can free the tree normally.
    tank->first_child = tank->last_child = trt;
    EXPECT_NE(line.find(" BADLINKS\n"), std::string::npos) << line;
}

TEST_F(Diagnostics, PathsPrintInFullOrReportProblems)
{
    GV_Obi *tank = nullptr;
    GV_obi_create(definition_tree("TANK(__mgl_group_001(trt(barrel)))"), &tank);
    GV_Obi *barrel = nullptr;
    GV_obi_inq_by_path(tank, ".../barrel", &barrel);
    // Full paths keep "__" names, unlike path lookup, which skips them.
    EXPECT_EQ(capture([&](FILE *f) { GVI_obi_print_path(f, barrel); }), "TANK/__mgl_group_001/trt/barrel\n");

    std::string said = capture_errors([&] {
        // A definition handle has no instance name, so printing fails with -1 and an error line.
        EXPECT_EQ(GVI_obi_print_path(stdout, (GV_Obi *)GVI_obd_first()), -1);
    });
    EXPECT_EQ(said, "GVI_obi_print_path: error getting name\n");

    // Five names of 255 characters make a path longer than a print line.
    std::string name(255, 'x');
    std::string tree = name + "(" + name + "(" + name + "(" + name + "(" + name + "))))";
    GV_Obi *deep = nullptr;
    GV_obi_create(definition_tree(tree), &deep);
    GV_Obi *leaf = nullptr;
    GV_obi_inq_by_path(deep, (name + "/" + name + "/" + name + "/" + name + "/" + name).c_str(), &leaf);
    ASSERT_NE(leaf, nullptr);
    std::string printed;
    std::string said2 = capture_errors([&] { printed = capture([&](FILE *f) { GVI_obi_print_path(f, leaf); }); });
    EXPECT_EQ(said2, "GVI_obi_print_path: name truncated\n");
    // The printed path stops at 1024 characters plus the newline, while the first 255-character
    // component comes through whole.
    EXPECT_EQ(printed.size(), 1024u + 1);
    EXPECT_EQ(printed.substr(0, 256), name + "/");
}

} // namespace
