// The Wavefront and 3D Studio readers through the import command: structure,
// materials, axes and their messages.
#include <gtest/gtest.h>

#include "engine/cmd/import.h"
#include "engine/core/surface.h"
#include "engine/media/texture.h"
#include "engine/readers/readers.h"
#include "tests/engine/readers/reader_support.h"

using namespace rdr_test;

namespace {

::testing::Environment *const engine = ::testing::AddGlobalTestEnvironment(new Engine);

// Fixture for the import tests. Each test writes its input into a scratch directory and imports it
// under the name M. TearDown drops M and reinitialises the surface table, so the next test starts
// without this import's objects or surfaces.
struct OtherFormats : ::testing::Test {
    ScratchDir dir;
    void TearDown() override
    {
        forget("M");
        GVI_sur_init();
    }
    void write_text(const std::string &name, const std::string &text)
    {
        write_bytes(dir / name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // Builds the import command from the file's full path and the fixed name M, with any options
    // added at the end.
    Imported import(const std::string &file, const std::string &options = "")
    {
        return execute("import file=" + (dir / file) + " name=M " + options);
    }
    // Looks up an object by its slash-separated path, such as "M/table/top", and returns its
    // geometry. It returns null when no object has that name, so callers ASSERT_NE before
    // dereferencing.
    GV_Geometry *geometry(const char *path)
    {
        GV_Obd *obd = nullptr;
        GV_obd_inq_by_name(path, &obd);
        return obd ? GVI_obd_geometry(obd) : nullptr;
    }
};

// Seven vertices, one unsupported and one unknown attribute, two objects and two groups, with
// 1-based face indices. "legs" is still the current group when the lamp's face, its line and its
// point arrive.
const char *const kModel = R"(# a table with a lamp
mtllib table.mtl
v 0 0 0
v 4 0 0
v 4 0 2
v 0 0 2
v 0 1 0
v 1 1 0
v 1 1 1
bevel on
frobnicate 3
o table
g top
usemtl wood
f 1 4 3 2
g legs
f 1 2 5
o lamp
usemtl glass
f 5 6 7
l 1 5
p 7
)";

TEST_F(OtherFormats, WavefrontObjectsGroupsAndMaterials)
{
    write_text("table.obj", kModel);
    // The wood material has Kd 0.5 0.25 0 and illum 0. The glass material is blue with d 0.5 and a
    // bump map.
    write_text("table.mtl", "newmtl wood\nKd 0.5 0.25 0\nillum 0\nnewmtl glass\nKd 0 0 1\nd 0.5\nbump x.rgb\n");
    Imported r = import("table.obj", "structure=on");
    ASSERT_EQ(r.rc, 0) << r.messages;
    // Each of the four messages must appear somewhere in the output; their order is not checked.
    for (const char *message : {"Importing Wavefront obj file: ", "Importing Wavefront material file: ",
                                "unsupported Wavefront obj attribute: bevel",
                                "Warning: unrecognized Wavefront obj attribute: frobnicate"})
        EXPECT_NE(r.messages.find(message), std::string::npos) << message << "\n" << r.messages;
    // A group stays in force across "o" lines: the lamp's faces are in "legs".
    EXPECT_EQ(tree("M"), "M 0\n  table 0\n    top 2\n    legs 1\n  lamp 0\n    legs 1\n");
    GV_Geometry *top = geometry("M/table/top");
    ASSERT_NE(top, nullptr);
    // The green channel of the top's first vertex comes from wood's Kd 0.5 0.25 0.
    EXPECT_FLOAT_EQ(top->vertices[0].color[1], 0.25f);
    EXPECT_EQ(top->batches[0].state.lit, 0) << "illum 0 is unlit";
    GV_Geometry *lamp = geometry("M/lamp/legs");
    ASSERT_NE(lamp, nullptr);
    int lines = 0, points = 0, blended = 0;
    for (const GV_Geometry::Batch &b : lamp->batches) {
        // Lines are counted as vertex pairs (count / 2) and points as one per vertex. A triangle
        // batch counts as blended when its state has blend set.
        if (b.state.primitive == GV_GEO_LINES) lines += b.count / 2;
        if (b.state.primitive == GV_GEO_POINTS) points += b.count;
        if (b.state.primitive == GV_GEO_TRIANGLES) blended += b.state.blend;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(points, 1);
    EXPECT_EQ(blended, 1) << "d 0.5 blends";
    float box[6];
    ASSERT_TRUE(bounds("M", box));
    // box holds a min and max per axis, so box[5] is the largest third coordinate. The top reaches
    // z 2 in the file, and 2 here shows that y and z were not swapped.
    EXPECT_FLOAT_EQ(box[5], 2) << "Wavefront coordinates are kept (y up)";
}

TEST_F(OtherFormats, WavefrontMissingLibrariesTooManyMaterialsAndEmptyFiles)
{
    // The library named by mtllib does not exist. The import still returns 0 and names the missing
    // file. Without structure=on the tree is just M.
    write_text("a.obj", "mtllib nowhere.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl x\nf 1 2 3\n");
    Imported r = import("a.obj");
    EXPECT_EQ(r.rc, 0) << r.messages;
    EXPECT_NE(r.messages.find("nowhere.mtl"), std::string::npos) << r.messages;
    EXPECT_EQ(tree("M"), "M 1\n");
    forget("M");

    std::string many;
    // Declares 1030 materials, m0 to m1029. The face uses the last one. The reader reports an
    // error, yet the import still returns 0.
    for (int i = 0; i < 1030; i++) many += "newmtl m" + std::to_string(i) + "\nKd 1 1 1\n";
    write_text("many.mtl", many);
    write_text("b.obj", "mtllib many.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m1029\nf 1 2 3\n");
    r = import("b.obj");
    EXPECT_EQ(r.rc, 0) << r.messages;
    EXPECT_NE(r.messages.find("Error: Too many Wavefront materials declared"), std::string::npos);
    forget("M");

    // A file with a vertex but no faces makes the import return -1 and leaves no object named M.
    write_text("empty.obj", "# nothing\nv 0 0 0\n");
    r = import("empty.obj");
    EXPECT_EQ(r.rc, -1);
    GV_Obd *obd = nullptr;
    GV_obd_inq_by_name("M", &obd);
    EXPECT_EQ(obd, nullptr);
}

TEST_F(OtherFormats, WavefrontTextureReusesAnEngineTexture)
{
    // A texture named wvfskin exists before the import. The material's map_Kd path, after its
    // -blendu option, ends in wvfskin.rgb, and the batch must use that same texture object.
    GV_Txr *known = nullptr;
    GV_txr_create(&known);
    GV_txr_set_name(known, "wvfskin");
    write_text("t.obj", "mtllib t.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl skin\nf 1/1 2/2 3/3\n");
    write_text("t.mtl", "newmtl skin\nKd 1 1 1\nmap_Kd -blendu off textures/wvfskin.rgb\n");
    Imported r = import("t.obj");
    ASSERT_EQ(r.rc, 0) << r.messages;
    GV_Geometry *g = geometry("M");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->batches[0].state.texture, known);
    // The second vertex takes vt 1 0 through its 1-based "2/2" reference.
    EXPECT_FLOAT_EQ(g->vertices[1].uv[0], 1);
    // The test created known, so the test frees it.
    GV_txr_free(known);
}

TEST_F(OtherFormats, StudioMeshesMaterialsAndAxes)
{
    TdsBuilder b;
    b.material("paint", 255, 0, 0, 0, false);
    b.material("window", 0, 0, 255, 50, true);
    b.object("hull", {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}}, {{0, 1, 2}, {0, 2, 3}}, "paint");
    b.object("glass", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {{0, 1, 2}}, "window");
    // bare is given no material.
    b.object("bare", {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}, {{0, 1, 2}});
    write_bytes(dir / "car.3ds", b.file());
    Imported r = import("car.3ds", "structure=on");
    ASSERT_EQ(r.rc, 0) << r.messages;
    // The centre is the midpoint of the file-space bounds: x 0..2, y 0..3 and z 0..2 give (1, 1.5,
    // 1).
    for (const char *message : {"Importing 3D Studio file: ", "Object center: ( 1.000000, 1.500000, 1.000000 )",
                                "WARNING: No animation data in file."})
        EXPECT_NE(r.messages.find(message), std::string::npos) << message << "\n" << r.messages;
    EXPECT_EQ(tree("M"), "M 0\n  hull 2\n  glass 1\n  bare 1\n");
    float box[6];
    ASSERT_TRUE(bounds("M", box));
    // The hull's y 0..3 becomes z -3..0. The file z values 0..2 of glass and bare become y 0..2.
    const float expected[6] = {0, 2, 0, 2, -3, 0};  // file (x, y, z) -> engine (x, z, -y)
    for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(box[k], expected[k]) << k;
    GV_Geometry *hull = geometry("M/hull"), *glass = geometry("M/glass");
    ASSERT_TRUE(hull && glass);
    EXPECT_FLOAT_EQ(hull->vertices[0].color[0], 1);
    EXPECT_EQ(hull->batches[0].state.blend, 0);
    EXPECT_EQ(glass->batches[0].state.blend, 1);
    EXPECT_EQ(glass->batches[0].state.two_sided, 1);
    EXPECT_FLOAT_EQ(glass->vertices[0].color[3], 0.5f);
}

TEST_F(OtherFormats, StudioDamagedAndMissingFiles)
{
    TdsBuilder b;
    // The only object names a material the file never declares. This is reported, and the import
    // still returns 0.
    b.object("hull", {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}}, {{0, 1, 2}}, "nothing");
    std::vector<uint8_t> bytes = b.file();
    write_bytes(dir / "nomat.3ds", bytes);
    Imported r = import("nomat.3ds");
    EXPECT_EQ(r.rc, 0) << r.messages;
    EXPECT_NE(r.messages.find("TDSReadMSH_MAT_GROUP: material not found"), std::string::npos) << r.messages;
    forget("M");

    bytes.resize(bytes.size() - 10);  // the file ends inside the editor chunk
    write_bytes(dir / "cut.3ds", bytes);
    r = import("cut.3ds");
    EXPECT_EQ(r.rc, -1) << r.messages;
    EXPECT_NE(r.messages.find("runs past its parent"), std::string::npos) << r.messages;

    // Seven bytes of text are refused as not a 3D Studio file.
    write_bytes(dir / "text.3ds", {'h', 'e', 'l', 'l', 'o', '!', '!'});
    r = import("text.3ds");
    EXPECT_EQ(r.rc, -1);
    EXPECT_NE(r.messages.find("not a 3D Studio file"), std::string::npos) << r.messages;

    // Calls the 3D Studio reader directly rather than through the import command. A missing file
    // returns -1, and the message carries the full path.
    GV_ImportRequest rq;
    std::string missing = dir / "gone.3ds";
    GVI_rdr_default_request(&rq, missing.c_str(), "M");
    GV_ImportResult result;
    std::string messages = capture_errors([&] { EXPECT_EQ(GVI_rdr_import_3ds(&rq, &result), -1); });
    EXPECT_NE(messages.find("can't open 3d studio file " + missing), std::string::npos) << messages;
}

} // namespace
