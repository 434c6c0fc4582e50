// 3D Studio chunk parsing: a hand-built file with every chunk the parser
// reads, damaged chunk trees, and a file written by OpenSceneGraph.
#include "formats/bytes.h"
#include "formats/tds.h"
#include "tests/support/osgt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// A chunk: id, length (header + data + children), data, children.
std::vector<uint8_t> chunk(uint16_t id, std::vector<uint8_t> data, std::initializer_list<std::vector<uint8_t>> kids = {})
{
    // Child chunks are appended after the chunk's own data, so the length field counts them too.
    for (const auto &k : kids) data.insert(data.end(), k.begin(), k.end());
    std::vector<uint8_t> out;
    ByteWriter w{out, false};
    w.u16(id);
    // 6 is the 2-byte id plus the 4-byte length field.
    w.u32(uint32_t(6 + data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Builds a chunk's data by chaining writes. It converts to a byte vector wherever chunk() expects
// data.
struct Data {
    std::vector<uint8_t> b;
    ByteWriter w{b, false};
    Data &u16(uint16_t v) { w.u16(v); return *this; }
    Data &u32(uint32_t v) { w.u32(v); return *this; }
    Data &f32(float v) { w.f32(v); return *this; }
    // Strings are written with their terminating zero byte, as the chunk reader expects for names.
    Data &str(const char *s) { b.insert(b.end(), s, s + strlen(s) + 1); return *this; }
    operator std::vector<uint8_t>() const { return b; }
};

std::vector<uint8_t> sample_file(bool keyframer = true)
{
    Data verts;
    // The vertex chunk holds a u16 count of 4, then 12 floats (x, y, z for each of the four
    // corners).
    verts.u16(4);
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f}) verts.f32(v);
    Data faces;
    // There are 2 faces, each stored as three u16 indices followed by a u16 flags word of 7.
    faces.u16(2).u16(0).u16(1).u16(2).u16(7).u16(0).u16(2).u16(3).u16(7);
    Data uvs;
    uvs.u16(4);
    for (float v : {0.f, 0.f, 1.f, 0.f, 1.f, 1.f, 0.f, 1.f}) uvs.f32(v);
    Data matrix;
    for (float v : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 5.f, 6.f, 7.f}) matrix.f32(v);
    // The second material group names a material that is not in the file, and chunk 0x4999 is not
    // one the parser knows. Each should produce a message without failing the parse.
    auto mesh = chunk(0x4000, Data().str("Box01"),
                      {chunk(0x4100, {},
                             {chunk(0x4110, verts), chunk(0x4111, Data().u16(0).u16(0).u16(0).u16(0)),
                              chunk(0x4120, faces,
                                    {chunk(0x4130, Data().str("01 - Default").u16(1).u16(1)),
                                     chunk(0x4130, Data().str("missing").u16(1).u16(0)),
                                     chunk(0x4150, Data().u32(1).u32(2))}),
                              chunk(0x4140, uvs), chunk(0x4160, matrix), chunk(0x4165, {3}),
                              chunk(0x4999, {1, 2, 3})})});
    // The test expects percent chunks (0x0030) to become fractions: 40 gives a transparency of 0.4
    // and 50 gives a texture amount of 0.5. Shininess 12.5 from the float percent chunk (0x0031)
    // becomes 0.125.
    auto material = chunk(0xAFFF, {},
                          {chunk(0xA000, Data().str("01 - Default")),
                           chunk(0xA020, {}, {chunk(0x0011, {255, 0, 0}), chunk(0x0012, {1, 2, 3})}),
                           chunk(0xA010, {}, {chunk(0x0010, Data().f32(0.25f).f32(0.5f).f32(1))}),
                           chunk(0xA050, {}, {chunk(0x0030, Data().u16(40))}),
                           chunk(0xA040, {}, {chunk(0x0031, Data().f32(12.5f))}),
                           chunk(0xA081, {}),
                           chunk(0xA100, Data().u16(3)),
                           chunk(0xA200, {},
                                 {chunk(0x0030, Data().u16(50)), chunk(0xA300, Data().str("TEST.PNG")),
                                  chunk(0xA351, Data().u16(0x10)), chunk(0xA354, Data().f32(2))})});
    Data pos_track;
    // The track header is a u16 and two u32s, then a key count of 2.
    pos_track.u16(0).u32(0).u32(0).u32(2);
    pos_track.u32(0).u16(0).f32(1).f32(2).f32(3);
    // Flags 0x1 add one float (0.5) before the position, so the reader must skip it before reading
    // 4, 5, 6.
    pos_track.u32(10).u16(0x1).f32(0.5f).f32(4).f32(5).f32(6);
    auto kf = chunk(0xB000, {},
                    {chunk(0xB00A, Data().u16(5).str("scene").u32(100)),
                     chunk(0xB002, {},
                           {chunk(0xB030, Data().u16(0)), chunk(0xB010, Data().str("Box01").u16(0).u16(0).u16(0xFFFF)),
                            chunk(0xB013, Data().f32(1).f32(1).f32(1)), chunk(0xB020, pos_track)})});
    // Chunk 0x0002 holds version 3 and chunk 0x0100 holds master scale 2, matching what the parse
    // test checks first.
    std::vector<std::vector<uint8_t>> top = {chunk(0x0002, Data().u32(3)),
                                             chunk(0x3D3D, {}, {chunk(0x3D3E, Data().u32(3)),
                                                                chunk(0x0100, Data().f32(2)), material, mesh})};
    // Leaving out the keyframer chunk is what triggers the no-animation warning.
    if (keyframer) top.push_back(kf);
    std::vector<uint8_t> body;
    for (auto &c : top) body.insert(body.end(), c.begin(), c.end());
    // The whole file is one 0x4D4D chunk whose data is the top-level chunks.
    return chunk(0x4D4D, body);
}

} // namespace

TEST(Tds, ReadsMeshesMaterialsAndKeyframes)
{
    TdsFile f;
    FmtMessages m;
    ASSERT_EQ(tds_parse(sample_file(), "box.3ds", &f, &m), 0);
    EXPECT_EQ(f.version, 3u);
    EXPECT_EQ(f.master_scale, 2.0f);
    ASSERT_EQ(f.meshes.size(), 1u);
    const TdsMesh &mesh = f.meshes[0];
    EXPECT_EQ(mesh.name, "Box01");
    // Vertices come out as a flat list of floats, 4 x 3 = 12, and the UVs as 4 x 2 = 8.
    EXPECT_EQ(mesh.vertices.size(), 12u);
    // The face flags are kept apart from the flattened indices.
    EXPECT_EQ(mesh.faces, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(mesh.face_flags[1], 7);
    EXPECT_EQ(mesh.uvs.size(), 8u);
    ASSERT_EQ(mesh.material_groups.size(), 2u);
    EXPECT_EQ(mesh.material_groups[0].material, "01 - Default");
    // Only the first group is checked in detail. The group whose material is missing is still kept
    // as a second entry.
    EXPECT_EQ(mesh.material_groups[0].faces, (std::vector<uint16_t>{1}));
    EXPECT_EQ(mesh.smoothing, (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(mesh.has_matrix);
    // The matrix is flat with the translation last, so index 10 is the y of 5, 6, 7.
    EXPECT_EQ(mesh.matrix[10], 6.0f);
    EXPECT_EQ(mesh.color, 3);
    ASSERT_EQ(f.materials.size(), 1u);
    const TdsMaterial &mat = f.materials[0];
    EXPECT_EQ(mat.diffuse[0], 1.0f);            // the plain colour, not the gamma copy
    EXPECT_EQ(mat.diffuse[1], 0.0f);
    EXPECT_EQ(mat.ambient[1], 0.5f);
    EXPECT_FLOAT_EQ(mat.transparency, 0.4f);
    EXPECT_FLOAT_EQ(mat.shininess, 0.125f);
    EXPECT_TRUE(mat.two_sided);
    EXPECT_EQ(mat.shading, 3);
    EXPECT_EQ(mat.texture.file, "TEST.PNG");
    EXPECT_FLOAT_EQ(mat.texture.amount, 0.5f);
    EXPECT_EQ(mat.texture.tiling, 0x10);
    EXPECT_EQ(mat.texture.u_scale, 2.0f);
    EXPECT_TRUE(f.has_keyframer);
    ASSERT_EQ(f.nodes.size(), 1u);
    EXPECT_EQ(f.nodes[0].name, "Box01");
    EXPECT_EQ(f.nodes[0].parent, -1);
    ASSERT_EQ(f.nodes[0].position.size(), 2u);
    EXPECT_EQ(f.nodes[0].position[1].frame, 10u);
    EXPECT_EQ(f.nodes[0].position[1].value[2], 6.0f);   // after the tension value
    EXPECT_EQ(tds_triangle_count(f), 2);
    EXPECT_TRUE(fmt_messages_contain(m, "TDSReadMSH_MAT_GROUP: material not found\n"));
    EXPECT_TRUE(fmt_messages_contain(m, "Unknown chunk: 0x4999\n"));
    // With a keyframer present, the no-animation warning must not appear.
    EXPECT_FALSE(fmt_messages_contain(m, "No animation data"));

    m.clear();
    ASSERT_EQ(tds_parse(sample_file(false), "box.3ds", &f, &m), 0);
    EXPECT_TRUE(fmt_messages_contain(m, "WARNING: No animation data in file.\n"));
}

TEST(Tds, DamagedChunkTreesStopWithAMessage)
{
    std::vector<uint8_t> good = sample_file();
    // Every truncation either parses a prefix or reports damage; none reads
    // outside the bytes (the sanitizer build checks that).
    for (size_t n = 0; n < good.size(); n += 7) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        TdsFile f;
        FmtMessages m;
        int r = tds_parse(cut, "cut.3ds", &f, &m);
        if (r != 0) EXPECT_FALSE(m.empty()) << n;
    }
    // A chunk longer than its parent.
    std::vector<uint8_t> bad = good;
    // The first child's header starts after the six-byte main header; index 8 is the first byte of
    // its length field.
    bad[6 + 2] = 0xFF;
    FmtMessages m;
    TdsFile f;
    EXPECT_EQ(tds_parse(bad, "bad.3ds", &f, &m), -1);
    EXPECT_TRUE(fmt_messages_contain(m, "runs past its parent"));
    // The id reads 0x4D4D in either byte order, but four bytes cannot hold the six-byte chunk
    // header.
    EXPECT_EQ(tds_parse(std::vector<uint8_t>{'M', 'M', 0, 0}, "x.3ds", &f, &m), -1);
    EXPECT_TRUE(fmt_messages_contain(m, "not a 3D Studio file"));
    // A vertex count the chunk cannot hold is refused before allocating.
    auto huge = chunk(0x4D4D, {}, {chunk(0x3D3D, {}, {chunk(0x4000, Data().str("x"), {chunk(0x4100, {}, {chunk(0x4110, Data().u16(60000))})})})});
    m.clear();
    EXPECT_EQ(tds_parse(huge, "huge.3ds", &f, &m), -1);
    EXPECT_TRUE(fmt_messages_contain(m, "vertex list runs past its chunk"));
}

TEST(TdsInterop, ReadsWhatOpenSceneGraphWrites)
{
    // The test only runs where the osgconv tool is installed.
    if (!osgconv_available()) GTEST_SKIP() << "osgconv (OpenSceneGraph) is not installed";
    // The process id in the directory name keeps concurrent runs from sharing files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tds_osg_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The two quads and one triangle across two groups should give 2 + 2 + 1 triangles in the
    // converted file.
    std::ofstream(dir / "m.obj") << "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\n"
                                    "g a\nusemtl red\nf 1 2 3 4\ng b\nusemtl blue\nf 1 2 6 5\nf 2 3 6\n";
    std::ofstream(dir / "m.mtl") << "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n";
    std::string cmd = "cd " + dir.string() + " && osgconv m.obj m.3ds >/dev/null 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::ifstream in(dir / "m.3ds", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TdsFile f;
    FmtMessages m;
    ASSERT_EQ(tds_parse(bytes, "m.3ds", &f, &m), 0) << (m.empty() ? "" : m[0].text);
    EXPECT_EQ(tds_triangle_count(f), 2 + 2 + 1);
    EXPECT_EQ(f.materials.size(), 2u);
    EXPECT_FALSE(fmt_messages_contain(m, "material not found"));
    std::string osgt, log;
    // The same 3DS file, converted to text by osgconv, gives an independent triangle count to
    // compare with the parser's.
    ASSERT_TRUE(osgconv_to_osgt((dir / "m.3ds").string(), "", &osgt, &log)) << log;
    EXPECT_EQ(osgt_triangles(osgt), tds_triangle_count(f));
    std::filesystem::remove_all(dir);
}
