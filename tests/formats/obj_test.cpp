// Wavefront .obj and .mtl parsing, and agreement with OpenSceneGraph.
#include "formats/obj.h"
#include "tests/support/osgt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// CUBE mixes CRLF and LF lines, several library and group names on one line, names with spaces,
// and a fourth (w) coordinate. It also has six-value vertices carrying colours and a
// backslash-continued vertex. Its faces use negative references, tabs, a trailing comment, an
// out-of-range index and a zero index. It includes unsupported and unknown statements, and its
// last line has no newline.
const char *CUBE = "# a cube with every reference form\r\n"
                   "mtllib cube.mtl more/other.mtl\r\n"
                   "o the cube\r\n"
                   "v 0 0 0\nv +1 0 0\nv 1. 1 0\nv 0 1 0 1.0\n"
                   "v 0 0 1 1 0 0\nv 1 0 1e0 0 1 0\nv 1 1 1 0 0 1\nv 0 1 \\\n 2.e-0\n"
                   "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 -1\nvn 0 0 1\n"
                   "g bottom side\n"
                   "usemtl red paint\n"
                   "s 1\n"
                   "f 1/1/1 4/4/1 3/3/1 2/2/1\n"
                   "g top\n"
                   "usemtl blue\n"
                   "s off\n"
                   "f -4//2 -3//2 -2//2 -1//2\n"
                   "f\t1/1  2/2\t6/3 5/4   # side\n"
                   "f 2 3 7\n"
                   "l 1 2 3\n"
                   "p 8\n"
                   "f 1 2 99\n"
                   "f 1 0 2\n"
                   "curv 0 1 1 2\n"
                   "bevel on\n"
                   "frobnicate 1\n"
                   "f 4 3 8";

} // namespace

TEST(Obj, ParsesStatementsReferencesAndNames)
{
    ObjMesh m;
    FmtMessages msg;
    ASSERT_EQ(obj_parse(CUBE, "cube.obj", &m, &msg), 0);
    // There are eight v statements with three floats each; a w value is not stored.
    EXPECT_EQ(m.positions.size(), 8u * 3);
    // Vertex 3 is written "1.", which still reads as 1.
    EXPECT_EQ(m.positions[3 * 2], 1.0f);
    EXPECT_EQ(m.positions[3 * 7 + 2], 2.0f);               // continued line
    ASSERT_EQ(m.colors.size(), 8u * 3);                     // colours back-filled with white
    EXPECT_EQ(m.colors[0], 1.0f);
    // Vertex 6 is "v 1 0 1e0 0 1 0", so its colour is (0, 1, 0). Vertices without a colour read as
    // white.
    EXPECT_EQ(m.colors[3 * 5 + 1], 1.0f);
    EXPECT_EQ(m.colors[3 * 5 + 0], 0.0f);
    // mtllib splits its line into separate names. o and usemtl keep the rest of the line as one
    // name, spaces included.
    EXPECT_EQ(m.libraries, (std::vector<std::string>{"cube.mtl", "more/other.mtl"}));
    EXPECT_EQ(m.objects, (std::vector<std::string>{"the cube"}));
    EXPECT_EQ(m.materials, (std::vector<std::string>{"red paint", "blue"}));
    // groups[0] exists before any g statement, so the first "g bottom side" becomes index 1,
    // holding both names.
    ASSERT_EQ(m.groups.size(), 3u);
    EXPECT_EQ(m.groups[1], (std::vector<std::string>{"bottom", "side"}));

    // The count is seven: five faces, one line and one point. The two invalid faces are dropped.
    ASSERT_EQ(m.elements.size(), 7u);
    const ObjElement &first = m.elements[0];
    EXPECT_EQ(first.group, 1);
    EXPECT_EQ(first.material, 0);
    EXPECT_EQ(first.smoothing, 1);
    EXPECT_EQ(first.object, 0);
    // Each ObjRef is 0-based and ordered position, texture, normal. The second corner "4/4/1"
    // becomes {3, 3, 0}, and a missing texture reads as -1.
    EXPECT_EQ(m.refs[first.first + 1], (ObjRef{3, 3, 0}));
    const ObjElement &neg = m.elements[1];
    EXPECT_EQ(neg.smoothing, 0);
    EXPECT_EQ(m.refs[neg.first], (ObjRef{4, -1, 1}));       // -4 of 8 is vertex 5
    EXPECT_EQ(m.elements[4].kind, OBJ_LINE);
    EXPECT_EQ(m.elements[5].kind, OBJ_POINT);
    EXPECT_EQ(m.elements[6].count, 3u);                     // last line without newline
    // Polygons fan into count - 2 triangles. Three quads give 2 each and two triangles give 1
    // each, for 8 in all; lines and points add nothing.
    EXPECT_EQ(obj_triangle_count(m), 2 + 2 + 2 + 1 + 1);

    // Messages start with the file name. Known but unsupported statements are reported differently
    // from ones that are not recognised at all.
    EXPECT_TRUE(fmt_messages_contain(msg, "cube.obj unsupported Wavefront obj attribute: curv\n"));
    EXPECT_TRUE(fmt_messages_contain(msg, "cube.obj unsupported Wavefront obj attribute: bevel\n"));
    EXPECT_TRUE(fmt_messages_contain(msg, "cube.obj Warning: unrecognized Wavefront obj attribute: frobnicate\n"));
    EXPECT_TRUE(fmt_messages_contain(msg, "line 31: invalid \"f\" statement dropped"));
    EXPECT_TRUE(fmt_messages_contain(msg, "line 32: invalid \"f\" statement dropped"));

    ObjMesh empty;
    // A file with vertices but no face, line or point fails with -1.
    EXPECT_EQ(obj_parse("# nothing\nv 1 2 3\n", "e.obj", &empty, nullptr), -1);
}

TEST(Obj, MaterialLibraries)
{
    const char *mtl = "newmtl red paint\n"
                      "Ka 0.1\nKd 1 0 0\nKs 0.5 0.5 0.5\nNs 50\nd -halo 0.75\nTr 0.9\nillum 2\n"
                      "map_Kd -blendu off -clamp on -s 2 2 -o 0.5 -texres 256 textures/red paint.png\n"
                      "map_d -imfchan m alpha.rgb\n"
                      "bump -bm 0.5 bump.rgb\n"
                      "refl -type sphere sky.rgb\n"
                      "map_aat on\n"
                      "newmtl glass\nTr 0.25\nsharpness 200\ndecal sticker.rgba\nKd spectral x.rfl\nfancy 1\n";
    std::vector<ObjMaterial> mats;
    FmtMessages m;
    // The return value is the number of materials read.
    ASSERT_EQ(mtl_parse(mtl, "lib.mtl", &mats, &m), 2);
    const ObjMaterial &red = mats[0];
    EXPECT_EQ(red.name, "red paint");
    // A single Ka value fills all three channels.
    EXPECT_EQ(red.ka[2], 0.1f);
    EXPECT_EQ(red.kd[0], 1.0f);
    EXPECT_EQ(red.ns, 50.0f);
    EXPECT_EQ(red.d, 0.75f);                   // d wins over Tr
    // The file name is whatever follows the options, spaces included. The -halo option before the
    // d value is skipped as well.
    EXPECT_EQ(red.map_kd.file, "textures/red paint.png");
    EXPECT_FALSE(red.map_kd.blendu);
    // blendv was not mentioned, so it keeps its default of on.
    EXPECT_TRUE(red.map_kd.blendv);
    EXPECT_TRUE(red.map_kd.clamp);
    EXPECT_EQ(red.map_kd.texres, 256);
    EXPECT_EQ(red.map_kd.scale[1], 2.0f);
    EXPECT_EQ(red.map_kd.offset[0], 0.5f);
    EXPECT_EQ(red.map_d.imfchan, 'm');
    EXPECT_EQ(red.bump.file, "bump.rgb");
    EXPECT_EQ(red.refl.type, "sphere");
    EXPECT_TRUE(red.map_aat);
    const ObjMaterial &glass = mats[1];
    // glass has only "Tr 0.25", which is read as d = 1 - 0.25 = 0.75.
    EXPECT_EQ(glass.d, 0.75f);
    EXPECT_EQ(glass.sharpness, 200.0f);
    EXPECT_EQ(glass.decal.file, "sticker.rgba");
    EXPECT_EQ(glass.kd[0], 0.8f);              // spectral colours are not taken
    // An unknown statement adds a message naming it and does not stop the parse.
    EXPECT_TRUE(fmt_messages_contain(m, "\"fancy\" ignored"));
}

// The test is skipped when osgconv cannot be run. The model is written to a directory named after
// the process id, and OpenSceneGraph's triangle count is compared with obj_triangle_count.
TEST(ObjInterop, OpenSceneGraphCountsTheSameTriangles)
{
    if (!osgconv_available()) GTEST_SKIP() << "osgconv (OpenSceneGraph) is not installed";
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("obj_osg_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // Six quads give 12 triangles and the four roof triangles make 16. One roof face ends in a
    // trailing space.
    std::string text = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\nv 0.5 2 0.5\n"
                       "g box\nf 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n"
                       "g roof\nf 8 7 9\nf 7 6 9\nf 6 5 9 \nf 5 8 9\n";
    std::ofstream(dir / "house.obj") << text;
    ObjMesh m;
    ASSERT_EQ(obj_parse(text, "house.obj", &m, nullptr), 0);
    std::string osgt, log;
    ASSERT_TRUE(osgconv_to_osgt((dir / "house.obj").string(), "", &osgt, &log)) << log;
    EXPECT_EQ(osgt_triangles(osgt), obj_triangle_count(m));
    EXPECT_EQ(obj_triangle_count(m), 16);
    std::filesystem::remove_all(dir);
}
