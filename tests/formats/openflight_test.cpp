// OpenFlight reader and writer: exact bytes of a known file, write/read round
// trips of every node kind, damaged and old-revision files, and files read by
// OpenSceneGraph.
#include "formats/bytes.h"
#include "formats/openflight.h"
#include "tests/support/osgt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Builds one record by hand (big-endian), for files the writer cannot make.
struct Rec {
    std::vector<uint8_t> bytes;
    // The writer appends big-endian values to bytes.
    ByteWriter w{bytes, true};
    // Each record starts with its opcode and a length of 0, which done() fills in later.
    explicit Rec(uint16_t op) { w.u16(op); w.u16(0); }
    Rec &u8(uint8_t v) { w.u8(v); return *this; }
    Rec &u16(uint16_t v) { w.u16(v); return *this; }
    Rec &i16(int16_t v) { w.i16(v); return *this; }
    Rec &u32(uint32_t v) { w.u32(v); return *this; }
    Rec &i32(int32_t v) { w.i32(v); return *this; }
    Rec &f32(float v) { w.f32(v); return *this; }
    Rec &f64(double v) { w.f64(v); return *this; }
    Rec &text(const char *s, size_t n) { w.text(s, n); return *this; }
    Rec &zeros(size_t n) { w.zeros(n); return *this; }
    // Pads to `len` bytes and stores the length.
    std::vector<uint8_t> done(size_t len = 0)
    {
        // The record is padded with zeros to len; a len of 0 keeps it as built. The 16-bit length
        // at offset 2 then gets the final size, so records must stay under 65536 bytes.
        if (len) bytes.resize(len, 0);
        w.patch_u16(2, uint16_t(bytes.size()));
        return bytes;
    }
};

// This is a four-byte record holding only an opcode and its length, as used for push and pop.
std::vector<uint8_t> control(uint16_t op) { return Rec(op).done(); }

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The revision lands at offset 12 and the unit multiplier at offset 60 (4 + 8 + 4 + 44). Old
// revisions pass a shorter record length.
std::vector<uint8_t> header_record(int32_t revision, int16_t unit_multiplier = 1, size_t len = 324)
{
    Rec r(FLT_OP_HEADER);
    r.text("db", 8).i32(revision).zeros(4 + 32 + 8).i16(unit_multiplier);
    return r.done(len);
}

FltVertex vertex(double x, double y, double z, float u = 0, float v = 0)
{
    FltVertex vx;
    vx.xyz[0] = x;
    vx.xyz[1] = y;
    vx.xyz[2] = z;
    vx.uv[0] = u;
    vx.uv[1] = v;
    // The normal is +Z, and the vertex takes its colour from the packed value.
    vx.normal[2] = 1;
    vx.flags = FLT_VERTEX_PACKED_COLOR;
    vx.packed_color = flt_abgr(200, 100, 50);
    return vx;
}

// A face over new palette vertices.
FltNode face_over(FltFile &f, std::string_view name, std::initializer_list<std::array<double, 3>> points)
{
    FltNode n = flt_face(name);
    // Each point is appended to the file's vertex palette, and the face keeps the palette indices
    // that flt_add_vertex returns.
    for (const auto &p : points) n.face().vertices.push_back(flt_add_vertex(f, vertex(p[0], p[1], p[2])));
    n.face().flags = FLT_FACE_PACKED_COLOR;
    n.face().packed_primary = flt_abgr(255, 128, 0);
    // A colour code is entry*128 + intensity, so this is palette entry 1 at full intensity 127,
    // the same colour as the packed value.
    n.face().color_code = 1 * 128 + 127;
    return n;
}

std::vector<uint8_t> write_ok(const FltFile &f)
{
    std::vector<uint8_t> out;
    FmtMessages m;
    // On failure, the first message is printed.
    EXPECT_EQ(flt_write(f, &out, &m), 0) << (m.empty() ? "" : m[0].text);
    return out;
}

// A file with every node kind, ancillary record and palette the form keeps.
FltFile every_kind()
{
    FltFile f;
    f.header.id = "database_with_long_id";
    f.header.revision = 1610;
    f.header.units = FLT_UNITS_FEET;
    f.header.origin_lat = 47.5;
    f.header.delta_z = -12.25;
    f.comments = {"made by the test", "second comment"};
    // There are 1024 palette entries, all white except entry 1.
    f.colors.assign(1024, 0xFFFFFFFFu);
    f.colors[1] = flt_abgr(255, 128, 0);
    f.materials.push_back({3, "steel", 0, {0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {1, 1, 1}, {0, 0, 0}, 32, 0.5f});
    f.textures.push_back({"wall.rgb", 7, 10, 20});
    f.textures.push_back({"sub/floor.rgba", 9, 0, 0});
    // This palette is kept only as an opcode and raw bytes.
    f.palettes.push_back({102, std::vector<uint8_t>(236, 0)});

    FltNode root = flt_group("world");
    root.group().flags = 0x40000000u;
    root.group().loop_count = 3;
    root.group().loop_duration = 2.5f;
    // The matrix is 16 values: identity except for 10, 20, 30 in elements 12 to 14.
    root.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    root.comments = {"#articulate position 0 0 0"};

    FltNode obj = flt_object("o_long_object_name");
    obj.object().transparency = 1000;
    FltNode quad = face_over(f, "quad", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    quad.face().texture = 7;
    quad.face().template_mode = FLT_TEMPLATE_FIXED_ALPHA;
    quad.face().light_mode = FLT_LIGHT_VERTEX_COLOR_LIT;
    quad.face().transparency = 2000;
    quad.face().draw_type = FLT_DRAW_SOLID_TWO_SIDED;
    quad.face().flags |= FLT_FACE_TERRAIN;
    quad.face().material = 3;
    quad.face().shader = 5;
    // The decal is a subface of the quad and not one of its children.
    quad.subfaces.push_back(face_over(f, "decal", {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}}));
    // The extra record stays attached to the face as an opcode with raw bytes.
    quad.extras.push_back({FLT_OP_MULTITEXTURE, {0x80, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}});
    obj.children.push_back(quad);
    FltNode morph = face_over(f, "morph", {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}});
    // The morph list names the same palette indices as the face. The writer refuses a morph list
    // of any other length.
    for (uint32_t v : morph.face().vertices) morph.face().morph_vertices.push_back(v);
    obj.children.push_back(morph);
    root.children.push_back(obj);

    FltNode lod;
    lod.name = "lod0";
    lod.body = FltLod{500, 20, 1, 2, 0x20000000u, {1, 2, 3}, 4, 5};
    lod.children.push_back(flt_group("near"));
    root.children.push_back(lod);

    FltNode dof;
    dof.name = "turret";
    FltDof d;
    d.origin[2] = 1;
    d.x_axis_point[0] = 1;
    d.xy_plane_point[1] = 1;
    d.translate[0] = {-1, 1, 0.5, 0.1};
    d.translate[2] = {-3, 3, 0, 0};
    d.rotate[2] = {-180, 180, 45, 1};
    d.scale[1] = {0.5, 2, 1, 0};
    d.flags = 0x04000000u;
    // Larger node bodies are held through FltBox.
    dof.body = FltBox<FltDof>(d);
    root.children.push_back(dof);

    FltNode sw;
    sw.name = "sw";
    sw.body = FltSwitch{1, 1, {0x1, 0x2}};
    sw.children.push_back(flt_group("a"));
    sw.children.push_back(flt_group("b"));
    root.children.push_back(sw);

    FltNode ext;
    // The external reference keeps its whole name, including the part in angle brackets.
    ext.body = FltExternalRef{"sub/child.flt<g3>", 0xE0000000u, 1};
    ext.name = "ext";
    root.children.push_back(ext);

    FltNode def;
    def.body = FltInstanceDef{4};
    def.children.push_back(face_over(f, "shared", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}));
    root.children.push_back(def);
    FltNode ref;
    // The reference uses the same number, 4, as the instance definition above it.
    ref.body = FltInstanceRef{4};
    ref.replicate = 2;
    root.children.push_back(ref);

    FltNode mesh;
    mesh.name = "mesh";
    FltMesh m;
    m.attributes.flags = FLT_FACE_PACKED_COLOR;
    // Four mask bits are set, and the loop below fills four per-vertex arrays to match.
    m.pool.mask = 0x80000000u | 0x20000000u | 0x10000000u | 0x08000000u;
    m.pool.count = 4;
    for (int i = 0; i < 4; i++) {
        m.pool.positions.insert(m.pool.positions.end(), {double(i), double(i % 2), 0});
        m.pool.colors.push_back(flt_abgr(uint8_t(i * 40), 0, 0));
        m.pool.normals.insert(m.pool.normals.end(), {0, 0, 1});
        m.pool.uvs.insert(m.pool.uvs.end(), {float(i), 0});
    }
    // The strip of 4 indices and the 3-index polygon give 2 and 1 triangles.
    m.primitives.push_back({FLT_PRIM_TRIANGLE_STRIP, 2, {0, 1, 2, 3}});
    m.primitives.push_back({FLT_PRIM_POLYGON, 1, {0, 1, 3}});
    mesh.body = FltBox<FltMesh>(m);
    root.children.push_back(mesh);

    FltNode lp;
    lp.name = "lights";
    FltLightPoint p;
    p.directionality = 1;
    p.actual_size = 3;
    p.flags = 0x00400000u;
    p.vertices = {flt_add_vertex(f, vertex(5, 5, 5))};
    lp.body = FltBox<FltLightPoint>(p);
    root.children.push_back(lp);

    FltNode ilp;
    ilp.name = "ilp";
    ilp.body = FltIndexedLightPoint{2, -1, 7, {flt_add_vertex(f, vertex(6, 6, 6))}};
    root.children.push_back(ilp);

    FltNode lps;
    lps.name = "lps";
    lps.body = FltLightPointSystem{0.5f, 2, 0x80000000u};
    root.children.push_back(lps);

    FltNode ls;
    ls.name = "sun";
    ls.body = FltLightSource{1, 0x80000000u, {1, 2, 3}, 45, -10};
    root.children.push_back(ls);

    FltNode ext_node;
    ext_node.name = "extnode";
    std::vector<uint8_t> body(20, 0);
    memcpy(body.data(), "extnode", 7);
    // An extension node whose 20-byte body begins with its name. Its extras wrap record 150
    // between push-extension and pop-extension records.
    ext_node.body = FltRawNode{FLT_OP_EXTENSION, body};
    ext_node.extras.push_back({FLT_OP_PUSH_EXTENSION, std::vector<uint8_t>(20, 0)});
    ext_node.extras.push_back({150, {0, 0, 0, 42}});
    ext_node.extras.push_back({FLT_OP_POP_EXTENSION, std::vector<uint8_t>(20, 0)});
    ext_node.children.push_back(flt_group("inside"));
    root.children.push_back(ext_node);

    // Every vertex record kind.
    FltNode kinds = flt_object("kinds");
    FltNode tri = flt_face("tri");
    // There is one vertex of each of three record kinds. Its x is the opcode value, so the
    // vertices differ, and it has a texture coordinate only for the textured kind. The kinds
    // without a normal get a zero normal, so the round trip compares equal.
    for (uint16_t op : {FLT_OP_VERTEX_C, FLT_OP_VERTEX_CN, FLT_OP_VERTEX_CT}) {
        FltVertex v = vertex(op, 1, 2, op == FLT_OP_VERTEX_CT ? 0.5f : 0, 0);
        v.opcode = op;
        if (op == FLT_OP_VERTEX_C || op == FLT_OP_VERTEX_CT) v.normal[2] = 0;
        v.color_code = 130;
        v.flags = 0;
        tri.face().vertices.push_back(flt_add_vertex(f, v));
    }
    kinds.children.push_back(tri);
    root.children.push_back(kinds);

    // The file has two top-level nodes, so the writer must handle siblings at the root.
    f.nodes.push_back(root);
    f.nodes.push_back(flt_group("second"));
    return f;
}

} // namespace

TEST(FltWriter, WritesTheMinimalTexturedQuadByteForByte)
{
    // The minimal file of the format notes: every record at its offset with
    // its exact bytes.
    FltFile f;
    f.header.revision = 1610;
    // This header flag word shows up as the four bytes at offset 64 of the expected header below.
    f.header.flags = 0x80000000u;
    f.colors.assign(1024, 0xFFFFFFFFu);
    f.colors[1] = flt_abgr(255, 128, 0);
    f.textures.push_back({"quad.rgb", 0, 0, 0});
    const double xy[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (auto &p : xy) {
        FltVertex v;
        v.opcode = FLT_OP_VERTEX_CT;
        // These vertices take no colour of their own.
        v.flags = FLT_VERTEX_NO_COLOR;
        v.xyz[0] = p[0];
        v.xyz[1] = p[1];
        v.uv[0] = float(p[0] / 10);
        v.uv[1] = float(p[1] / 10);
        v.color_code = 0;
        flt_add_vertex(f, v);
    }
    FltNode face = flt_face("f1");
    face.face().texture = 0;
    face.face().flags = FLT_FACE_PACKED_COLOR;
    face.face().packed_primary = flt_abgr(255, 128, 0);
    face.face().color_code = 255;
    face.face().vertices = {0, 1, 2, 3};
    FltNode obj = flt_object("o1");
    obj.children.push_back(face);
    FltNode g = flt_group("g1");
    g.children.push_back(obj);
    f.nodes.push_back(g);

    std::vector<uint8_t> out = write_ok(f);
    // The exact size confirms that no record is missing or extra.
    ASSERT_EQ(out.size(), 5172u);

    // The expected header is all zeros except at the listed offsets. Each pair is an offset and
    // the bytes expected there.
    std::vector<uint8_t> header(324, 0);
    const std::pair<size_t, std::vector<uint8_t>> header_bytes[] = {
        {0, {0x00, 0x01, 0x01, 0x44}}, {4, {'d', 'b'}}, {12, {0x00, 0x00, 0x06, 0x4A}},
        {60, {0x00, 0x01}}, {64, {0x80, 0, 0, 0}}, {126, {0x00, 0x01}}, {128, {0, 0, 0, 0x64}}};
    for (auto &[at, b] : header_bytes) std::copy(b.begin(), b.end(), header.begin() + long(at));
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 324), header);

    // The first record after the 324-byte header is checked here.
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 324, out.begin() + 328), (std::vector<uint8_t>{0, 0x20, 0x10, 0x84}));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 456, out.begin() + 464),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0xFF}));
    // The texture record starts at 4552 and carries its file name right after the opcode and
    // length.
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4552, out.begin() + 4564),
              (std::vector<uint8_t>{0, 0x40, 0, 0xD8, 'q', 'u', 'a', 'd', '.', 'r', 'g', 'b'}));

    // The lambda reads big-endian 32-bit words from offset `at` and compares them as a list, so
    // that a failure names the offset.
    auto words = [&](size_t at, std::initializer_list<uint32_t> expect) {
        std::vector<uint32_t> got;
        for (size_t i = 0; i < expect.size(); i++) got.push_back(load_be32(&out[at + 4 * i]));
        EXPECT_EQ(got, std::vector<uint32_t>(expect)) << "at offset " << at;
    };
    words(4768, {0x00430008, 0x000000c8});
    words(4824, {0x00470030, 0x00002000, 0x40240000, 0, 0, 0, 0, 0, 0x3f800000, 0, 0, 0});
    words(4968, {0x000a0004, 0x0002002c, 0x67310000});
    words(5020, {0x0004001c, 0x6f310000, 0, 0, 0, 0, 0, 0x000a0004});
    words(5052, {0x00050050, 0x66310000, 0, 0, 0, 0xffffffff, 0x0000ffff, 0x0000ffff, 0, 0, 0, 0x10000000, 0, 0,
                 0xff0080ff, 0, 0xffff0000, 0x000000ff, 0xffffffff, 0x0000ffff});
    // The vertex list holds byte offsets into the vertex palette: 8, then steps of 0x30 (48
    // bytes), one per vertex record. It is followed by the closing pops.
    words(5132, {0x000a0004, 0x00480014, 8, 0x38, 0x68, 0x98, 0x000b0004, 0x000b0004, 0x000b0004, 0x000b0004});
}

// The round trip must keep every field, every node and the node order, and a second write must
// give the same bytes.
TEST(FltWriter, RoundTripKeepsEveryNodeKind)
{
    FltFile f = every_kind();
    std::vector<uint8_t> bytes = write_ok(f);
    FltFile back;
    FmtMessages m;
    ASSERT_EQ(flt_read(bytes, "every.flt", &back, &m), 0) << (m.empty() ? "" : m[0].text);
    EXPECT_TRUE(m.empty()) << m[0].text;
    EXPECT_TRUE(back.header == f.header);
    EXPECT_EQ(back.comments, f.comments);
    EXPECT_EQ(back.materials, f.materials);
    EXPECT_EQ(back.textures, f.textures);
    EXPECT_EQ(back.palettes, f.palettes);
    EXPECT_EQ(back.vertices, f.vertices);
    ASSERT_EQ(back.nodes.size(), f.nodes.size());
    // Children are compared one at a time so that a failure names the node that differs.
    const FltNode &a = back.nodes[0], &b = f.nodes[0];
    ASSERT_EQ(a.children.size(), b.children.size());
    for (size_t i = 0; i < a.children.size(); i++)
        EXPECT_TRUE(a.children[i] == b.children[i]) << "child " << i << " \"" << b.children[i].name << "\"";
    EXPECT_TRUE(back == f);

    // Writing what was read gives the same bytes.
    EXPECT_EQ(write_ok(back), bytes);
}

// Each position is three doubles, 24 bytes, so 3000 of them make 72000 bytes, over the 16-bit
// limit. A vertex list of 16382 four-byte offsets plus its 4-byte header is 65532 bytes, so 20000
// vertices need two lists.
TEST(FltWriter, SplitsLargeRecordsAndReaderJoinsThem)
{
    // A vertex pool over 65535 bytes goes out with continuation records; a
    // vertex list over 16382 entries as several lists.
    FltFile f;
    FltNode mesh;
    mesh.name = "big";
    FltMesh m;
    m.pool.mask = 0x80000000u;
    m.pool.count = 3000;
    for (uint32_t i = 0; i < 3000; i++) m.pool.positions.insert(m.pool.positions.end(), {double(i), 1.5, -2});
    // With the comma operator, the single primitive is created once and then gathers all 3000
    // indices.
    for (uint32_t i = 0; i < 3000; i++) m.primitives.resize(1), m.primitives[0].indices.push_back(i);
    mesh.body = FltBox<FltMesh>(m);
    f.nodes.push_back(mesh);
    FltNode fan = flt_face("fan");
    for (int i = 0; i < 20000; i++) fan.face().vertices.push_back(flt_add_vertex(f, vertex(i, 0, 0)));
    f.nodes.push_back(fan);

    std::vector<uint8_t> bytes = write_ok(f);
    int continuations = 0, lists = 0;
    for (size_t pos = 0; pos + 4 <= bytes.size();) {
        uint16_t op = load_be16(&bytes[pos]), len = load_be16(&bytes[pos + 2]);
        continuations += op == FLT_OP_CONTINUATION;
        lists += op == FLT_OP_VERTEX_LIST;
        // The vertex palette's 32-bit length at offset 4 spans its vertex records too, so the walk
        // skips them in one step.
        pos += op == FLT_OP_VERTEX_PALETTE ? size_t(load_be32(&bytes[pos + 4])) : len;
    }
    EXPECT_GE(continuations, 1);
    EXPECT_EQ(lists, 2);
    FltFile back;
    ASSERT_EQ(flt_read(bytes, "big.flt", &back, nullptr), 0);
    // The file read back holds a 1024-entry white palette that f never had, so f is given the same
    // palette before the comparison.
    f.colors.assign(1024, 0xFFFFFFFFu);
    EXPECT_TRUE(back == f);
}

// Each case damages a valid one-face file in a different way: an index past the palette, a
// revision the writer does not produce, a matrix that is not 16 values, and a morph list of the
// wrong length. Each must fail with a message and leave the output empty.
TEST(FltWriter, RefusesFormsItCannotWrite)
{
    struct Case {
        const char *what;
        std::function<void(FltFile &)> damage;
    } cases[] = {
        {"vertex index", [](FltFile &f) { f.nodes[0].face().vertices.push_back(99); }},
        {"revision", [](FltFile &f) { f.header.revision = 1420; }},
        {"matrix", [](FltFile &f) { f.nodes[0].matrix = {1, 2, 3}; }},
        {"morph", [](FltFile &f) { f.nodes[0].face().morph_vertices = {0}; }},
    };
    for (const Case &c : cases) {
        FltFile f;
        f.nodes.push_back(face_over(f, "f", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
        c.damage(f);
        std::vector<uint8_t> out;
        FmtMessages m;
        EXPECT_EQ(flt_write(f, &out, &m), -1) << c.what;
        EXPECT_FALSE(m.empty()) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

namespace {

// A small valid file: group "g" > face over 3 vertices, as records.
struct Parts {
    // These are slices of one written file that can be reassembled in other orders to build
    // damaged files.
    std::vector<uint8_t> head, group, face, vlist_block, tail;
};
Parts small_file()
{
    FltFile f;
    FltNode g = flt_group("g");
    g.children.push_back(face_over(f, "f", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    f.nodes.push_back(g);
    std::vector<uint8_t> b = write_ok(f);
    // Locate the first push: everything before it is header and palettes.
    size_t pos = 0;
    // The loop steps over the header and palettes to the first push, using the 32-bit length for
    // the vertex palette.
    while (load_be16(&b[pos]) != FLT_OP_PUSH)
        pos += load_be16(&b[pos]) == FLT_OP_VERTEX_PALETTE ? size_t(load_be32(&b[pos + 4])) : load_be16(&b[pos + 2]);
    Parts p;
    p.head.assign(b.begin(), b.begin() + long(pos + 4));              // ... push
    // The group record is 44 bytes. The push that follows it is rebuilt with control() inside
    // p.face.
    p.group.assign(b.begin() + long(pos + 4), b.begin() + long(pos + 48)); // group (44)
    p.face = cat({control(FLT_OP_PUSH), std::vector<uint8_t>(b.begin() + long(pos + 52), b.begin() + long(pos + 132))});
    // This slice is the push, the 16-byte vertex list with three offsets, and the pop.
    p.vlist_block.assign(b.begin() + long(pos + 132), b.begin() + long(pos + 132 + 4 + 16 + 4));
    p.tail = cat({control(FLT_OP_POP), control(FLT_OP_POP)});
    // The slices must join back into exactly the written file, or every case built from them is
    // wrong.
    EXPECT_EQ(cat({p.head, p.group, p.face, p.vlist_block, p.tail}), b);
    return p;
}

} // namespace

TEST(FltReader, DamagedFilesGiveMessagesAndNeverCrash)
{
    Parts p = small_file();
    std::vector<uint8_t> whole = cat({p.head, p.group, p.face, p.vlist_block, p.tail});
    // The unknown opcode 200 carries a 4-byte body.
    std::vector<uint8_t> unknown = Rec(200).u32(7).done();
    // The vertex palette: its record, its first vertex, and a copy of the
    // file whose palette claims 4 bytes more than its records take.
    size_t palette = 0;
    while (load_be16(&whole[palette]) != FLT_OP_VERTEX_PALETTE) palette += load_be16(&whole[palette + 2]);
    // The palette record is 8 bytes, and the first vertex record's length sits at offset 2 of that
    // vertex record.
    size_t first_vertex_end = palette + 8 + load_be16(&whole[palette + 10]);
    std::vector<uint8_t> longer = whole;
    uint32_t declared = load_be32(&whole[palette + 4]) + 4;
    // The palette's 32-bit big-endian length is rewritten byte by byte, 4 larger than the records
    // it spans.
    for (int k = 0; k < 4; k++) longer[palette + 4 + size_t(k)] = uint8_t(declared >> (24 - 8 * k));
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        int result;
        const char *message;      // part of an expected message, or null for none
        int groups, faces;        // what the tree holds afterwards
    } cases[] = {
        {"valid", whole, 0, nullptr, 1, 1},
        {"no header", cat({p.group, p.face, p.vlist_block, p.tail}), -1,
         "Multigen file does not begin with header record\n", 0, 0},
        {"ends inside the face", std::vector<uint8_t>(whole.begin(), whole.begin() + long(p.head.size() + 44 + 30)), -1,
         "record 10: file ends in the middle of record\n", 1, 0},
        {"ends inside a record header", std::vector<uint8_t>(whole.begin(), whole.end() - 2), -1,
         "file ends in the middle of record", 1, 1},
        {"unknown opcode", cat({p.head, p.group, unknown, p.face, p.vlist_block, p.tail}), 0,
         "unknown opcode: unknown_record_200 = 200\n", 1, 1},
        {"zero length", cat({p.head, p.group, std::vector<uint8_t>{0, 2, 0, 0}, p.face, p.vlist_block, p.tail}), -1,
         "invalid record length 0", 1, 0},
        {"records after the last pop", cat({whole, p.group, p.group}), 0, nullptr, 1, 1},
        {"little-endian final pop", cat({p.head, p.group, p.face, p.vlist_block, control(FLT_OP_POP), {0x0B, 0, 4, 0}}),
         0, nullptr, 1, 1},
        {"vertex list without push", cat({p.head, p.group, control(FLT_OP_PUSH),
                                          std::vector<uint8_t>(p.face.begin() + 4, p.face.end()),
                                          std::vector<uint8_t>(p.vlist_block.begin() + 4, p.vlist_block.end() - 4),
                                          p.tail}),
         0, nullptr, 1, 1},
        {"header only", std::vector<uint8_t>(whole.begin(), whole.begin() + 324), 0, nullptr, 0, 0},
        {"cut inside the vertex palette", std::vector<uint8_t>(whole.begin(), whole.begin() + long(first_vertex_end)),
         -1, "t.flt: file ends inside its vertex palette (72 of its 200 bytes)\n", 0, 0},
        {"cut before the last pops", cat({p.head, p.group, p.face, p.vlist_block}), -1,
         "t.flt: file ends inside 2 pushed levels: it was cut short\n", 1, 1},
        {"palette length disagrees", longer, 0, "t.flt: vertex palette declares 204 bytes, its records take 200\n", 1,
         1},
        {"empty", {}, -1, "does not begin with header", 0, 0},
    };
    for (const Case &c : cases) {
        FltFile f;
        FmtMessages m;
        EXPECT_EQ(flt_read(c.bytes, "t.flt", &f, &m), c.result) << c.what;
        if (c.message) EXPECT_TRUE(fmt_messages_contain(m, c.message)) << c.what << ": " << (m.empty() ? "" : m[0].text);
        else EXPECT_TRUE(m.empty() || m[0].severity == FMT_DETAIL) << c.what << ": " << m[0].text;
        FltCounts n = flt_count(f);
        EXPECT_EQ(n.groups, c.groups) << c.what;
        EXPECT_EQ(n.faces, c.faces) << c.what;
        // The face in small_file is a single triangle.
        if (c.faces) EXPECT_EQ(n.triangles, 1) << c.what;
    }
}

TEST(FltReader, UnknownOpcodeStaysWithItsNodeAndIsReportedOnce)
{
    Parts p = small_file();
    std::vector<uint8_t> unknown = Rec(200).u32(7).done();
    // The two unknown records produce a single warning, and both stay on the group as extras.
    std::vector<uint8_t> bytes = cat({p.head, p.group, unknown, unknown, p.face, p.vlist_block, p.tail});
    FltFile f;
    FmtMessages m;
    ASSERT_EQ(flt_read(bytes, "t.flt", &f, &m), 0);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, "mgl_file_bs_stream: file: t.flt: record 9: unknown opcode: unknown_record_200 = 200\n");
    EXPECT_EQ(m[0].severity, FMT_WARNING);
    ASSERT_EQ(f.nodes.size(), 1u);
    EXPECT_EQ(f.nodes[0].extras.size(), 2u);
    EXPECT_EQ(f.nodes[0].children.size(), 1u);
}

TEST(FltReader, BadVertexOffsetsAndNestingAreContained)
{
    Parts p = small_file();
    // Offset 12 falls inside the first vertex, which spans 8 to 72, and 0x7FFFFFF0 lies far past
    // the palette. Neither is the start of a vertex.
    std::vector<uint8_t> bad_list = Rec(FLT_OP_VERTEX_LIST).u32(8).u32(12).u32(0x7FFFFFF0).done();
    FltFile f;
    FmtMessages m;
    // The face's own vertex-list block is replaced by a push, the bad list and a pop.
    EXPECT_EQ(flt_read(cat({p.head, p.group, p.face, control(FLT_OP_PUSH), bad_list, control(FLT_OP_POP), p.tail}),
                       "t.flt", &f, &m),
              0);
    // A face that misses a vertex would change its shape: it is dropped, and
    // the faces dropped so are counted in one message.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, "t.flt: 1 faces dropped: their vertex lists name offsets that are not vertices of the palette "
                         "(first: record 12, offset 12)\n");
    EXPECT_EQ(f.nodes[0].children[0].face().vertices.size(), 0u);
    // A second list of the same face does not bring it back.
    std::vector<uint8_t> good_list = Rec(FLT_OP_VERTEX_LIST).u32(8).done();
    m.clear();
    EXPECT_EQ(flt_read(cat({p.head, p.group, p.face, control(FLT_OP_PUSH), bad_list, good_list, control(FLT_OP_POP),
                            p.tail}),
                       "t.flt", &f, &m),
              0);
    EXPECT_EQ(f.nodes[0].children[0].face().vertices.size(), 0u);

    // Deep nesting stops with a message instead of exhausting the stack.
    std::vector<uint8_t> deep = p.head;
    // Each group is followed by a push, opcode 10 ("push_level" in the names test), so every group
    // nests one level deeper.
    for (int i = 0; i < 100000; i++) deep.insert(deep.end(), p.group.begin(), p.group.end()), deep.insert(deep.end(), {0, 10, 0, 4});
    m.clear();
    EXPECT_EQ(flt_read(deep, "deep.flt", &f, &m), -1);
    EXPECT_TRUE(fmt_messages_contain(m, "nesting deeper than"));
}

TEST(FltReader, ReadsOldRevisionLayouts)
{
    // 14.2: short header, 512 colours, the 64-entry material palette, 14.2
    // vertex records (colour code in the 16-bit field), 64-byte faces whose
    // colour code is the 16-bit field at offset 20, 32-byte groups.
    Rec colors(FLT_OP_COLOR_PALETTE);
    // The old colour palette has 128 leading bytes and then 512 colour words, with entry 2 set.
    colors.zeros(128);
    for (int i = 0; i < 512; i++) colors.u32(i == 2 ? flt_abgr(0, 0, 254) : 0xFFFFFFFFu);
    Rec materials(FLT_OP_OLD_MATERIAL_PALETTE);
    for (int i = 0; i < 64; i++) {
        // All 64 material entries are written in full; only entry 5 has non-zero colours and a
        // name.
        for (int k = 0; k < 12; k++) materials.f32(i == 5 ? 0.5f : 0.0f);
        materials.f32(10).f32(1).u32(0).text(i == 5 ? "gold" : "", 12).zeros(112);
    }
    auto v68 = Rec(FLT_OP_VERTEX_C).u16(2 * 128 + 127).u16(0).f64(1).f64(2).f64(3).u32(0).done();
    auto v70 = Rec(FLT_OP_VERTEX_CNT).u16(77).u16(0).f64(4).f64(5).f64(6).f32(0).f32(0).f32(1).f32(0.25f).f32(0.75f)
                   .u32(0).done();
    auto v69 = Rec(FLT_OP_VERTEX_CN).u16(5).u16(0).f64(7).f64(8).f64(9).f32(1).f32(0).f32(0).u32(0).done();
    ASSERT_EQ(v68.size(), 36u);
    ASSERT_EQ(v70.size(), 56u);
    ASSERT_EQ(v69.size(), 48u);
    // The palette length covers its own 8 bytes plus the three vertices: 8 + 36 + 56 + 48 = 148.
    auto vpal = Rec(FLT_OP_VERTEX_PALETTE).i32(8 + 36 + 56 + 48).done();
    auto group = Rec(FLT_OP_GROUP).text("old", 8).done(32);
    // The 16-bit colour code sits at offset 20, after the header, the name and 8 zero bytes. The
    // later -1 values and the 5 become the alternate colour code and the material.
    auto face = Rec(FLT_OP_FACE).text("f", 8).zeros(8).u16(2 * 128 + 100).u16(0xFFFF).zeros(2).i16(-1).i16(-1).i16(5)
                    .done(64);
    // The offsets are 8, 8 + 36 = 44 and 44 + 56 = 100: the starts of the three vertex records.
    auto vlist = Rec(FLT_OP_VERTEX_LIST).u32(8).u32(44).u32(100).done();
    std::vector<uint8_t> file = cat({header_record(1420, 1, 260), colors.done(), materials.done(), vpal, v68, v70, v69,
                                     control(FLT_OP_PUSH), group, control(FLT_OP_PUSH), face, control(FLT_OP_PUSH),
                                     vlist, control(FLT_OP_POP), control(FLT_OP_POP), control(FLT_OP_POP)});
    FltFile f;
    FmtMessages m;
    ASSERT_EQ(flt_read(file, "old.flt", &f, &m), 0) << (m.empty() ? "" : m[0].text);
    EXPECT_EQ(f.header.revision, 1420);
    EXPECT_EQ(f.colors.size(), 512u);
    ASSERT_EQ(f.materials.size(), 64u);
    EXPECT_EQ(f.materials[5].name, "gold");
    EXPECT_EQ(f.materials[5].diffuse[0], 0.5f);
    ASSERT_EQ(f.vertices.size(), 3u);
    EXPECT_EQ(f.vertices[0].color_code, 2 * 128 + 127);
    EXPECT_EQ(f.vertices[1].color_code, 77);
    EXPECT_EQ(f.vertices[1].uv[1], 0.75f);
    EXPECT_EQ(f.vertices[2].normal[0], 1.0f);
    const FltFace &face_read = f.nodes[0].children[0].face();
    EXPECT_EQ(face_read.vertices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(face_read.color_code, 2 * 128 + 100);
    EXPECT_EQ(face_read.alt_color_code, -1);
    EXPECT_EQ(face_read.material, 5);
    EXPECT_EQ(face_read.packed_primary, 0u);
    float rgba[4];
    flt_color_code_rgba(f, face_read.color_code, rgba);
    // Entry 2 has blue 254, and intensity 100 scales it by 100/127.
    EXPECT_NEAR(rgba[2], 254 / 255.0 * 100 / 127.0, 1e-6);
    EXPECT_EQ(rgba[0], 0.0f);
}

TEST(FltReader, ReadsIntegerVerticesAndOldRecordsOfRevision12)
{
    // Revision 12: integer vertex records directly under the face, scaled
    // by the unit multiplier; old colour palette; old LOD record.
    Rec colors(FLT_OP_COLOR_PALETTE);
    // The old palette has 32 three-channel entries, then 56 more. The face's code selects entry 4
    // of the second group (green), and the vertex's code selects entry 3 of the first (red).
    for (int i = 0; i < 32; i++) colors.u16(i == 3 ? 255 : 0).u16(0).u16(0);
    for (int i = 0; i < 56; i++) colors.u16(0).u16(i == 4 ? 255 : 0).u16(0);
    auto lod = Rec(FLT_OP_OLD_LOD).text("l", 8).u32(900).u32(10).zeros(8).i32(1).i32(2).i32(3).done(40);
    auto face = Rec(FLT_OP_FACE).text("f", 8).zeros(8).u16(0x1000 | 4).done(44);
    // Integer coordinates are multiplied by the header's unit multiplier, 2, so z = 3 reads as 6
    // and x = -1 as -2.
    auto v7 = Rec(FLT_OP_OLD_VERTEX).i32(1).i32(2).i32(3).f32(0.5f).f32(0.25f).done();
    auto v8 = Rec(FLT_OP_OLD_VERTEX_COLOR).i32(-1).i32(0).i32(4).u8(1).u8(0).u16(3 << 7 | 127).done();
    // The integer normal 1 << 30 reads as 1.0.
    auto v9 = Rec(FLT_OP_OLD_VERTEX_COLOR_NORMAL).i32(5).i32(5).i32(5).u8(0).u8(0).u16(0).i32(0).i32(0).i32(1 << 30)
                  .done();
    std::vector<uint8_t> file = cat({header_record(12, 2), colors.done(), control(FLT_OP_PUSH), lod,
                                     control(FLT_OP_PUSH), face, control(FLT_OP_PUSH), v7, v8, v9, control(FLT_OP_POP),
                                     control(FLT_OP_POP), control(FLT_OP_POP)});
    FltFile f;
    FmtMessages m;
    ASSERT_EQ(flt_read(file, "r12.flt", &f, &m), 0) << (m.empty() ? "" : m[0].text);
    ASSERT_EQ(f.nodes.size(), 1u);
    const FltNode &l = f.nodes[0];
    ASSERT_EQ(l.kind(), FLT_LOD);
    EXPECT_EQ(l.lod().switch_in, 900);
    EXPECT_EQ(l.lod().center[2], 3);
    const FltFace &fc = l.children[0].face();
    ASSERT_EQ(fc.vertices.size(), 3u);
    EXPECT_EQ(f.vertices[0].xyz[2], 6);
    EXPECT_EQ(f.vertices[0].uv[0], 0.5f);
    EXPECT_EQ(f.vertices[1].xyz[0], -2);
    EXPECT_EQ(f.vertices[2].normal[2], 1.0f);
    float rgba[4];
    flt_color_code_rgba(f, fc.color_code, rgba);         // fixed colour 4: green
    EXPECT_EQ(rgba[1], 1.0f);
    EXPECT_EQ(rgba[0], 0.0f);
    flt_color_code_rgba(f, f.vertices[1].color_code, rgba); // variable colour 3 at full intensity: red
    EXPECT_EQ(rgba[0], 1.0f);
}

TEST(FltReader, TakesFaceColourFromTheFieldOfItsRevision)
{
    // 15.0 files keep the code in the 16-bit field; 15.1 and later in the
    // 32-bit one.
    for (int32_t revision : {1500, 1510, 1610}) {
        // In this 80-byte face, the 16-bit field at offset 20 holds 300 and the 32-bit field at
        // offset 68 holds 600.
        auto face = Rec(FLT_OP_FACE).text("f", 8).zeros(8).u16(300).u16(0xFFFF).zeros(44).i32(600).i32(-1)
                        .done(80);
        std::vector<uint8_t> file = cat({header_record(revision), control(FLT_OP_PUSH), face, control(FLT_OP_POP)});
        FltFile f;
        ASSERT_EQ(flt_read(file, "c.flt", &f, nullptr), 0);
        EXPECT_EQ(f.nodes[0].face().color_code, revision < 1510 ? 300 : 600) << revision;
    }
}

// A code is entry*128 + intensity, and the entry's colour is scaled by intensity/127. Code 191 is
// entry 1 at 63/127. A code of -1, or one past the palette, gives white.
TEST(FltColors, ColourCodesFollowEntryAndIntensity)
{
    FltFile f;
    f.colors.assign(1024, 0xFFFFFFFFu);
    f.colors[1] = flt_abgr(255, 128, 0);
    struct Case {
        int32_t code;
        float r, g, b;
    } cases[] = {
        {255, 1, 128 / 255.f, 0},
        {128 + 63, 63 / 127.f, 128 / 255.f * 63 / 127.f, 0},
        {0, 0, 0, 0},                      // entry 0 at intensity 0 is black
        {-1, 1, 1, 1},
        {1024 * 128, 1, 1, 1},             // past the palette: white
    };
    for (const Case &c : cases) {
        float rgba[4];
        flt_color_code_rgba(f, c.code, rgba);
        EXPECT_NEAR(rgba[0], c.r, 1e-6) << c.code;
        EXPECT_NEAR(rgba[1], c.g, 1e-6) << c.code;
        EXPECT_NEAR(rgba[2], c.b, 1e-6) << c.code;
    }
}

TEST(FltColors, FaceAndVertexColoursFollowTheirFlags)
{
    FltFile f;
    f.colors.assign(1024, 0xFFFFFFFFu);
    f.colors[2] = flt_abgr(0, 0, 255);
    FltFace face;
    face.color_code = 2 * 128 + 127;
    face.packed_primary = flt_abgr(255, 0, 0, 7);
    // A transparency of 65535/4 gives an alpha of about 1 - 0.25 = 0.75.
    face.transparency = 65535 / 4;
    float rgba[4];
    flt_face_rgba(f, face, rgba);                     // code: blue
    EXPECT_EQ(rgba[2], 1.0f);
    EXPECT_EQ(rgba[0], 0.0f);
    EXPECT_NEAR(rgba[3], 0.75f, 1e-4);
    face.flags = FLT_FACE_PACKED_COLOR;
    // With the packed flag, the colour comes from packed_primary, but alpha still follows
    // transparency and not the packed alpha of 7.
    flt_face_rgba(f, face, rgba);                     // packed: red, alpha from transparency
    EXPECT_EQ(rgba[0], 1.0f);
    EXPECT_NEAR(rgba[3], 0.75f, 1e-4);
    face.texture = 3;
    face.texture_white = 1;
    flt_face_rgba(f, face, rgba);                     // texture white
    EXPECT_EQ(rgba[1], 1.0f);

    FltVertex v;
    v.flags = FLT_VERTEX_PACKED_COLOR;
    v.packed_color = flt_abgr(0, 255, 0, 0);
    // A vertex's own packed colour supplies its alpha too, here 0.
    flt_vertex_rgba(f, face, v, rgba);                // packed vertex alpha is used
    EXPECT_EQ(rgba[1], 1.0f);
    EXPECT_EQ(rgba[3], 0.0f);
    v.flags = 0;
    v.color_code = 2 * 128 + 127;
    flt_vertex_rgba(f, face, v, rgba);
    EXPECT_EQ(rgba[2], 1.0f);
    // With the no-colour flag, the vertex falls back to the face's colour and alpha.
    v.flags = FLT_VERTEX_NO_COLOR;
    face.texture_white = 0;
    flt_vertex_rgba(f, face, v, rgba);                // the face's colour
    EXPECT_EQ(rgba[0], 1.0f);
    EXPECT_NEAR(rgba[3], 0.75f, 1e-4);
    // Feet convert to metres by 0.3048.
    EXPECT_EQ(flt_unit_scale(FLT_UNITS_FEET), 0.3048);
    EXPECT_EQ(flt_unit_scale(FLT_UNITS_METRES), 1.0);
}

TEST(FltNames, OpcodeNamesForMessages)
{
    // Unknown opcodes are named unknown_record_ followed by a three-digit, zero-padded number.
    const std::pair<int, const char *> cases[] = {
        {5, "polygon"}, {10, "push_level"}, {33, "long_id"}, {64, "texture_pattern_file_ref"},
        {70, "vtx_shd_norm_txr"}, {73, "level_of_detail_dp"}, {96, "switch_bead"}, {123, "pop_attribute"},
        {200, "unknown_record_200"}, {0, "unknown_record_000"}, {75, "unknown_record_075"},
    };
    for (auto &[op, name] : cases) EXPECT_EQ(flt_opcode_name(op), name);
}

TEST(FltInterop, OpenSceneGraphReadsWhatWeWrite)
{
    if (!osgconv_available()) GTEST_SKIP() << "osgconv (OpenSceneGraph) is not installed";
    FltFile f;
    f.colors.assign(1024, 0xFFFFFFFFu);
    FltNode tank = flt_group("tank_body_group");
    FltNode hull = flt_object("hull");
    hull.children.push_back(face_over(f, "q", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}));
    hull.children.push_back(face_over(f, "t", {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}}));
    hull.children.push_back(face_over(f, "p", {{0, 0, 2}, {4, 0, 2}, {6, 3, 2}, {3, 6, 2}, {-1, 3, 2}}));
    FltNode q2 = face_over(f, "base", {{0, 0, 3}, {10, 0, 3}, {10, 10, 3}, {0, 10, 3}});
    q2.subfaces.push_back(face_over(f, "decal", {{1, 1, 3}, {2, 1, 3}, {2, 2, 3}}));
    hull.children.push_back(q2);
    tank.children.push_back(hull);
    FltNode lod;
    lod.name = "lod";
    lod.body = FltLod{1000, 0};
    FltNode far = flt_object("far");
    far.children.push_back(face_over(f, "far1", {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}));
    lod.children.push_back(far);
    tank.children.push_back(lod);
    FltNode sw;
    sw.name = "sw";
    sw.body = FltSwitch{0, 1, {0x3}};
    FltNode s1 = flt_object("s1");
    s1.children.push_back(face_over(f, "s1f", {{0, 0, 6}, {1, 0, 6}, {0, 1, 6}}));
    sw.children.push_back(s1);
    tank.children.push_back(sw);
    FltNode mesh;
    mesh.name = "mesh";
    FltMesh m;
    m.attributes.flags = FLT_FACE_PACKED_COLOR;
    m.attributes.packed_primary = flt_abgr(0, 255, 0);
    m.pool.mask = 0x80000000u;
    m.pool.count = 6;
    for (int i = 0; i < 6; i++) m.pool.positions.insert(m.pool.positions.end(), {double(i / 2), double(i % 2), 8});
    m.primitives.push_back({FLT_PRIM_TRIANGLE_STRIP, 2, {0, 1, 2, 3, 4, 5}});
    mesh.body = FltBox<FltMesh>(m);
    tank.children.push_back(mesh);
    f.nodes.push_back(tank);
    FltCounts ours = flt_count(f);
    // The quad, triangle and pentagon give 2 + 1 + 3. The base quad and its decal give 2 + 1. The
    // LOD and switch faces give 1 each, and the six-index strip gives 4.
    ASSERT_EQ(ours.triangles, 2 + 1 + 3 + 2 + 1 + 1 + 1 + 4);

    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("flt_osg_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<uint8_t> bytes = write_ok(f);
    std::ofstream(dir / "model.flt", std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                            long(bytes.size()));
    std::string osgt, log;
    // The preserveFace option is passed to the conversion.
    ASSERT_TRUE(osgconv_to_osgt((dir / "model.flt").string(), "-O preserveFace", &osgt, &log)) << log;
    EXPECT_EQ(osgt_triangles(osgt), ours.triangles);
    EXPECT_NE(osgt.find("Name \"tank_body_group\""), std::string::npos);
    EXPECT_NE(osgt.find("osg::LOD"), std::string::npos);
    // OpenSceneGraph's log must not report any record it did not recognise.
    EXPECT_EQ(log.find("Unknown record"), std::string::npos) << log;

    // And the other way: OpenSceneGraph's own export of the model reads
    // back with the same triangles.
    std::string cmd = "cd " + dir.string() + " && osgconv -O preserveFace model.flt osg.flt >/dev/null 2>&1";
    // OpenSceneGraph writes its own OpenFlight file from the model, which is then read back here.
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::ifstream in(dir / "osg.flt", std::ios::binary);
    std::vector<uint8_t> theirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FltFile back;
    FmtMessages msgs;
    ASSERT_EQ(flt_read(theirs, "osg.flt", &back, &msgs), 0) << (msgs.empty() ? "" : msgs[0].text);
    EXPECT_EQ(flt_count(back).triangles, ours.triangles);
    std::filesystem::remove_all(dir);
}
