// The OpenFlight reader through the import command: structure, placement and
// axes, damaged files, instances, external references, LODs, DOFs and
// directives, colours, textures, non-convex faces and terrain surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

#include "engine/cmd/import.h"
#include "engine/core/surface.h"
#include "engine/media/texture.h"
#include "engine/readers/readers.h"
#include "formats/bytes.h"
#include "tests/engine/readers/reader_support.h"

using namespace rdr_test;

namespace {

::testing::Environment *const engine = ::testing::AddGlobalTestEnvironment(new Engine);

// Each test gets its own scratch directory for the files it writes. After each test the
// definitions named here are forgotten and surfaces are reset, so the next test can import under
// the same names and see none of these leftovers.
struct OpenFlight : ::testing::Test {
    ScratchDir dir;
    void TearDown() override
    {
        // Forgetting a name that was never imported is part of the normal flow, because most tests
        // use only M. GVI_sur_init runs after the forgets because geometry=on imports register
        // surfaces by name, and the surface tests look those names up afterwards.
        for (const char *n : {"M", "TANK", "A", "B"}) forget(n);
        GVI_sur_init();
    }
    // Writes the file to the scratch directory and returns only the command text for the caller to
    // pass to execute. The name is always M, and options follow it. For example, import(f,
    // "structure=on") gives "import file=<scratch>/m.flt name=M structure=on". Calling it twice
    // with the same file name overwrites the earlier file.
    std::string import(const FltFile &f, const std::string &options = "", const std::string &file = "m.flt")
    {
        write_flt(dir / file, f);
        return "import file=" + (dir / file) + " name=M " + options;
    }
};

// header -> face; group "body" -> object "hull" -> face; unnamed group ->
// object "barrel" -> 2 faces.
FltFile nested_file()
{
    // Triangle counts that the tree strings below rely on: "top" gives 2 triangles at the root,
    // hull's square gives 2, and barrel's two squares give 4, so a fully merged import holds 8.
    FltFile f = new_file();
    f.nodes.push_back(square(f, "top", 0, 0, 0));
    FltNode body = flt_group("body");
    FltNode hull = flt_object("hull");
    hull.children.push_back(square(f, "h", 0, 0, 1));
    body.children.push_back(hull);
    f.nodes.push_back(body);
    FltNode unnamed = flt_group("");
    FltNode barrel = flt_object("barrel");
    barrel.children.push_back(square(f, "b1", 0, 0, 2));
    barrel.children.push_back(square(f, "b2", 0, 0, 3));
    unnamed.children.push_back(barrel);
    f.nodes.push_back(unnamed);
    return f;
}

// tree() lists each kept definition as "name triangles", indented two spaces per level. With
// structure on, body keeps 0 because its only face lies in hull, and the unnamed group gets the
// generated name __mgl_group_000. The bare and structure=off cases match, so structure is off by
// default. structure_depth=1 keeps one level below the root and folds hull into body and barrel
// into the unnamed group. Depth 0 merges everything even with structure=on.
TEST_F(OpenFlight, StructureKeepsOrMergesNamedAndUnnamedNodes)
{
    struct Case {
        const char *options;
        const char *tree;
    } cases[] = {
        {"structure=on", "M 2\n  body 0\n    hull 2\n  __mgl_group_000 0\n    barrel 4\n"},
        {"structure=off", "M 8\n"},
        {"", "M 8\n"},
        {"structure_depth=1", "M 2\n  body 2\n  __mgl_group_000 4\n"},
        {"structure=on structure_depth=2", "M 2\n  body 0\n    hull 2\n  __mgl_group_000 0\n    barrel 4\n"},
        {"structure=on structure_depth=0", "M 8\n"},
    };
    // Every case imports under the same name M, so M is forgotten at the end of each pass before
    // the next import.
    for (const Case &c : cases) {
        Imported r = execute(import(nested_file(), c.options));
        EXPECT_EQ(r.rc, 0) << r.messages;
        EXPECT_EQ(tree("M"), c.tree) << c.options;
        forget("M");
    }
}

// Three squares at z 0, 1 and 2: hull at the root, plus groups trt and barrel. Building an
// instance and resolving "TANK/.../barrel" shows the named group survives as a part that a path
// with "..." between the root and the part can reach. The scale triple's space before ")" is part
// of the command text the parser must accept.
TEST_F(OpenFlight, TheGamesImportFindsPartsByPath)
{
    FltFile f = new_file();
    f.nodes.push_back(square(f, "hull", 0, 0, 0));
    FltNode trt = flt_group("trt");
    trt.children.push_back(square(f, "t", 0, 0, 1));
    FltNode barrel = flt_group("barrel");
    barrel.children.push_back(square(f, "b", 0, 0, 2));
    f.nodes.push_back(trt);
    f.nodes.push_back(barrel);
    write_flt(dir / "tank.flt", f);
    Imported r = execute("import file=" + (dir / "tank.flt") +
                         " name=TANK geometry=on structure=on scale=(0.9, 0.9, 0.9 )");
    ASSERT_EQ(r.rc, 0) << r.messages;
    // The import announces itself in its messages with the full file path and the requested name.
    EXPECT_NE(r.messages.find("Importing " + (dir / "tank.flt") + " as TANK"), std::string::npos) << r.messages;
    GV_Obi *tank = nullptr, *part = nullptr;
    // An instance is built from the definition so the path lookup has something to search. It is
    // freed before the surface check.
    ASSERT_EQ(GV_obi_create_by_name("TANK", &tank), 0);
    EXPECT_EQ(GV_obi_inq_by_path(tank, "TANK/.../barrel", &part), 0);
    EXPECT_NE(part, nullptr);
    GV_obi_free(tank);
    // geometry=on registers a surface under the request name. TearDown resets it afterwards.
    GV_Sur *sur = nullptr;
    GV_sur_inq_by_name("TANK", &sur);
    EXPECT_NE(sur, nullptr) << "geometry=on builds a surface named after the request";
}

// Engine (x, y, z) is file (x, z, -y). The square at file x 10..11, y 20..21, z 30 therefore lands
// at engine z -21..-20. Feet are scaled by 0.3048: 10 ft gives 3.048 and 21 ft gives 6.4008. The
// scale and position case doubles x to 20..22, then adds 100. A heading of 90 maps engine (x, z)
// to (z, -x), so x 10..11 becomes z -11..-10.
TEST_F(OpenFlight, AxesUnitsAndRequestPlacementAreBakedIntoVertices)
{
    struct Case {
        const char *options;
        uint8_t units;
        float box[6];
    } cases[] = {
        // File x 10..11, y 20..21, z 30 -> engine x 10..11, y 30, z -21..-20.
        {"", FLT_UNITS_METRES, {10, 11, 30, 30, -21, -20}},
        {"", FLT_UNITS_FEET, {3.048f, 3.3528f, 9.144f, 9.144f, -6.4008f, -6.096f}},
        {"scale=(2, 1, 1) position=(100, 0, 0)", FLT_UNITS_METRES, {120, 122, 30, 30, -21, -20}},
        // Heading 90 degrees turns engine -z (forward) toward -x.
        {"attitude=(0, 0, 90)", FLT_UNITS_METRES, {-21, -20, 30, 30, -11, -10}},
    };
    for (const Case &c : cases) {
        FltFile f = new_file();
        f.header.units = c.units;
        f.nodes.push_back(square(f, "s", 10, 20, 30));
        ASSERT_EQ(execute(import(f, c.options)).rc, 0);
        float box[6];
        ASSERT_TRUE(bounds("M", box));
        // Allowed error is 1e-3, which covers the rounding in the feet conversions.
        for (int k = 0; k < 6; k++) EXPECT_NEAR(box[k], c.box[k], 1e-3) << c.options << " " << k;
        forget("M");
    }
}

TEST_F(OpenFlight, DamagedFilesFailWithTheirMessages)
{
    FltFile f = nested_file();
    // The undamaged bytes that every damaged case is cut from. They import as the 8-triangle tree
    // checked at the end.
    std::vector<uint8_t> good = flt_bytes(f);
    // Cuts at record boundaries: after the palette's first vertex, and
    // before the pops that close the tree (both imported part of the faces,
    // or none, with no word).
    size_t palette = 0;
    while (load_be16(&good[palette]) != FLT_OP_VERTEX_PALETTE) palette += load_be16(&good[palette + 2]);
    // The palette's own record takes 8 bytes. The first vertex record follows it, and that
    // record's length is in its bytes 2-3, at palette + 10. The palette's length field is not used
    // to step here.
    size_t first_vertex_end = palette + 8 + load_be16(&good[palette + 10]);
    // Trailing 4-byte pop records are stripped from the end one by one. This leaves a file whose
    // faces are all present but whose pushed levels are never closed.
    size_t last_face_end = good.size();
    while (load_be16(&good[last_face_end - 4]) == FLT_OP_POP) last_face_end -= 4;
    // Every case fails with -1. Dropping the first 324 bytes, where the unknown record below is
    // inserted "after the header", makes the file start with a later record. The last two messages
    // name the file because bad.flt is the path being imported.
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        int rc;
        const char *message;
    } cases[] = {
        {"ends mid-record", std::vector<uint8_t>(good.begin(), good.end() - 10), -1,
         "file ends in the middle of record"},
        {"not a header first", std::vector<uint8_t>(good.begin() + 324, good.end()), -1,
         "Multigen file does not begin with header record"},
        {"empty", {}, -1, "Multigen file does not begin with header record"},
        {"cut inside the vertex palette", std::vector<uint8_t>(good.begin(), good.begin() + long(first_vertex_end)), -1,
         "bad.flt: file ends inside its vertex palette"},
        {"cut before the last pops", std::vector<uint8_t>(good.begin(), good.begin() + long(last_face_end)), -1,
         "bad.flt: file ends inside 4 pushed levels: it was cut short"},
    };
    // An unknown record after the header is reported and passed over.
    std::vector<uint8_t> unknown = good;
    // Opcode 0x00C8 is 200, and the length field 8 matches the record's 8 bytes, so the reader can
    // step over it cleanly.
    const uint8_t record[] = {0x00, 0xC8, 0x00, 0x08, 1, 2, 3, 4};
    unknown.insert(unknown.begin() + 324, record, record + 8);
    // All cases reuse bad.flt under name M. Because a failed import leaves no definition, no
    // forget is needed between them.
    for (const Case &c : cases) {
        write_bytes(dir / "bad.flt", c.bytes);
        Imported r = execute("import file=" + (dir / "bad.flt") + " name=M");
        EXPECT_EQ(r.rc, c.rc) << c.what;
        EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.what << ": " << r.messages;
        GV_Obd *obd = nullptr;
        GV_obd_inq_by_name("M", &obd);
        EXPECT_EQ(obd, nullptr) << c.what << ": a failed import leaves no definition";
    }
    write_bytes(dir / "unknown.flt", unknown);
    Imported r = execute("import file=" + (dir / "unknown.flt") + " name=M");
    EXPECT_EQ(r.rc, 0) << r.messages;
    EXPECT_NE(r.messages.find("unknown opcode: unknown_record_200 = 200"), std::string::npos) << r.messages;
    // The skipped unknown record costs nothing: all 8 triangles of the nested file still arrive.
    EXPECT_EQ(tree("M"), "M 8\n");
}

// A face that cannot be read whole is dropped, and the faces dropped are
// counted in one message naming the file: vertices that are infinite or
// beyond single precision (they would make the bounds infinite), vertex lists
// that name offsets outside the palette.
TEST_F(OpenFlight, FacesThatCannotBeReadWholeAreDroppedAndCounted)
{
    // Four faces, three of them bad. One has a coordinate of 1e300, beyond float range. One has
    // -INFINITY. The third has 1e10 in the file, but its group's 1e30 scale makes it 1e40, above
    // float's maximum of about 3.4e38. Only the "good" unit square survives.
    FltFile f = new_file();
    f.nodes.push_back(square(f, "good", 0, 0, 0));
    f.nodes.push_back(face(f, "huge", {{0, 0, 0}, {1e300, 0, 0}, {0, 1, 0}}));
    f.nodes.push_back(face(f, "infinite", {{0, 0, 0}, {1, 0, 0}, {0, -INFINITY, 0}}));
    FltNode grows = flt_group("grows");  // finite in the file, beyond range once scaled
    grows.matrix = {1e30f, 0, 0, 0, 0, 1e30f, 0, 0, 0, 0, 1e30f, 0, 0, 0, 0, 1};
    grows.children.push_back(face(f, "big", {{0, 0, 0}, {1e10, 0, 0}, {0, 1, 0}}));
    f.nodes.push_back(grows);
    Imported r = execute(import(f));
    EXPECT_EQ(r.rc, 0) << r.messages;
    EXPECT_NE(r.messages.find("m.flt: 3 faces dropped: a vertex is infinite, not a number or out of range once placed"),
              std::string::npos)
        << r.messages;
    // Exact comparison works because only the good square remains: file x 0..1, y 0..1, z 0 gives
    // engine x 0..1, y 0, z -1..0.
    float box[6];
    ASSERT_TRUE(bounds("M", box));
    // A surviving bad vertex would make these bounds infinite or huge.
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{0, 1, 0, 0, -1, 0}));
    forget("M");

    // A vertex list that names an offset beyond a palette whose records are
    // fewer than it claims.
    std::vector<uint8_t> bytes = flt_bytes(nested_file());
    // Finds the vertex palette by walking records from the start, each by the length in its bytes
    // 2-3.
    size_t palette = 0;
    while (load_be16(&bytes[palette]) != FLT_OP_VERTEX_PALETTE) palette += load_be16(&bytes[palette + 2]);
    // The length of the first vertex record. The erase below assumes every vertex record in the
    // palette has this same size.
    size_t vertex_size = load_be16(&bytes[palette + 10]);
    // Removes the sixteenth vertex record (index 15) but leaves the palette's declared length
    // unchanged. The palette then claims more than it holds, and a face whose list points at the
    // removed offset can no longer be read.
    bytes.erase(bytes.begin() + long(palette + 8 + 15 * vertex_size), bytes.begin() + long(palette + 8 + 16 * vertex_size));
    write_bytes(dir / "short.flt", bytes);
    r = execute("import file=" + (dir / "short.flt") + " name=M");
    EXPECT_EQ(r.rc, 0) << r.messages;
    EXPECT_NE(r.messages.find("short.flt: vertex palette declares"), std::string::npos) << r.messages;
    EXPECT_NE(r.messages.find("short.flt: 1 faces dropped: their vertex lists name offsets that are not vertices of "
                              "the palette"),
              std::string::npos)
        << r.messages;
    // One square is lost: 8 - 2 = 6 triangles.
    EXPECT_EQ(tree("M"), "M 6\n");
}

// A mesh too large for one record. 4000 positions of three doubles take 4000 * 3 * 8 = 96000
// bytes, above the 65535 that a 16-bit record length can express, so the writer must add
// continuation records that the reader has to join.
TEST_F(OpenFlight, ContinuationRecordsOfALargeMeshAreJoined)
{
    FltFile f = new_file();
    FltNode mesh;
    mesh.name = "mesh";
    FltMesh m;
    m.attributes.flags = FLT_FACE_PACKED_COLOR;
    m.attributes.packed_primary = flt_abgr(0, 255, 0);
    m.pool.mask = 0x80000000u;
    m.pool.count = 4000;  // 96000 bytes of positions: continued
    for (uint32_t i = 0; i < m.pool.count; i++)
        m.pool.positions.insert(m.pool.positions.end(), {double(i / 2), double(i % 2), 0});
    // A strip of n indices makes n - 2 triangles: 4000 indices give the 3998 expected in the tree.
    FltMeshPrimitive strip{FLT_PRIM_TRIANGLE_STRIP, 4, {}};
    for (uint32_t i = 0; i < m.pool.count; i++) strip.indices.push_back(i);
    m.primitives.push_back(strip);
    mesh.body = FltBox<FltMesh>(m);
    f.nodes.push_back(mesh);
    std::vector<uint8_t> bytes = flt_bytes(f);
    bool continued = false;
    // Walks the records by their big-endian opcode and length to confirm the fixture really holds
    // a continuation.
    for (size_t i = 0; i + 4 <= bytes.size();) {
        uint16_t op = uint16_t(bytes[i] << 8 | bytes[i + 1]), len = uint16_t(bytes[i + 2] << 8 | bytes[i + 3]);
        continued = continued || op == FLT_OP_CONTINUATION;
        // The palette's length field spans its vertices, so the walk steps only over its 8-byte
        // record and then visits each vertex record. A zero length advances 4 bytes so the loop
        // cannot stall.
        if (op == FLT_OP_VERTEX_PALETTE) len = 8;
        i += len ? len : 4;
    }
    ASSERT_TRUE(continued) << "the fixture must hold a continuation record";
    write_bytes(dir / "big.flt", bytes);
    Imported r = execute("import file=" + (dir / "big.flt") + " name=M");
    ASSERT_EQ(r.rc, 0) << r.messages;
    EXPECT_EQ(tree("M"), "M 3998\n");
    float box[6];
    ASSERT_TRUE(bounds("M", box));
    EXPECT_FLOAT_EQ(box[1], 1999);
}

// Instance definition 3 holds one square and is drawn only through references. Two references move
// it by 10 and 20 along x; the translation sits in elements 12-14, in row-vector order. A third
// reference names 7, which has no definition.
TEST_F(OpenFlight, InstancesAreCopiedAndAMissingDefinitionIsReported)
{
    FltFile f = new_file();
    FltNode def;
    def.body = FltInstanceDef{3};
    def.children.push_back(square(f, "shared", 0, 0, 0));
    f.nodes.push_back(def);
    for (int i = 0; i < 2; i++) {
        FltNode ref;
        ref.body = FltInstanceRef{3};
        ref.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(10 * (i + 1)), 0, 0, 1};
        f.nodes.push_back(ref);
    }
    FltNode missing;
    missing.body = FltInstanceRef{7};
    f.nodes.push_back(missing);
    Imported r = execute(import(f, "structure=on"));
    EXPECT_EQ(r.rc, 0) << r.messages;
    // The missing reference is reported with the file path, and the import still succeeds.
    EXPECT_NE(r.messages.find("mgl: No definition for instance reference 7 in " + (dir / "m.flt") + "."),
              std::string::npos)
        << r.messages;
    // The root keeps 0 triangles, so the definition adds nothing on its own. Each reference
    // becomes its own __mgl_inst_def_ copy with the square's 2 triangles.
    EXPECT_EQ(tree("M"), "M 0\n  __mgl_inst_def_000 2\n  __mgl_inst_def_001 2\n");
    float box[6];
    ASSERT_TRUE(bounds("M", box));
    // The square spans x 0..1, so the copies span 10..11 and 20..21, giving bounds 10..21.
    EXPECT_FLOAT_EQ(box[0], 10);
    EXPECT_FLOAT_EQ(box[1], 21);
}

// The child file uses feet and sits in sub/ next to the importing file. The reference names only
// "child.flt", so it is looked up relative to the importing file's directory, not the working
// directory.
TEST_F(OpenFlight, ExternalReferencesAreFoundBesideTheFileOrReported)
{
    FltFile child = new_file();
    child.header.units = FLT_UNITS_FEET;
    FltNode g = flt_group("wheel");
    g.children.push_back(square(child, "w", 0, 0, 0));
    child.nodes.push_back(g);
    write_flt(dir / "sub/child.flt", child);

    FltFile f = new_file();
    f.nodes.push_back(square(f, "own", 0, 0, 5));
    FltNode ref;
    ref.body = FltExternalRef{"child.flt", 0xE0000000u, 0};
    FltNode holder = flt_group("holder");
    holder.children.push_back(ref);
    FltNode gone;
    gone.body = FltExternalRef{"nothere.flt", 0xE0000000u, 0};
    holder.children.push_back(gone);
    f.nodes.push_back(holder);
    // The file is written as sub/m.flt so that it sits beside child.flt.
    Imported r = execute(import(f, "structure=on", "sub/m.flt"));
    EXPECT_EQ(r.rc, 0) << r.messages;
    EXPECT_NE(r.messages.find("unable to open external reference: nothere.flt from " + (dir / "sub/m.flt")),
              std::string::npos)
        << r.messages;
    // The referenced file's wheel group nests under holder. The missing reference leaves nothing
    // behind, and holder keeps 0 triangles of its own.
    EXPECT_EQ(tree("M"), "M 2\n  holder 0\n    wheel 2\n");
    float box[6];
    ASSERT_TRUE(bounds("M/holder", box));
    // The child's unit square spans 1 foot, which becomes 0.3048 m.
    EXPECT_NEAR(box[1], 0.3048, 1e-5) << "the referenced file's feet become metres";
}

// Each case makes a one-square LOD. Switch-in becomes the far distance and switch-out the near.
// 1000 feet is 304.8 m, and 609.6 is twice that, so from the triple (1, 2, 3) a factor of 2
// reaches the distances. A warning is expected when switch-in does not exceed switch-out: 5
// against 10, or 0 against 0.
TEST_F(OpenFlight, LodDistancesFollowUnitsAndScaleAndUselessOnesAreReported)
{
    struct Case {
        const char *options;
        uint8_t units;
        double in, out;
        float near, far;
        bool warned;
    } cases[] = {
        {"", FLT_UNITS_METRES, 1000, 10, 10, 1000, false},
        {"scale=(2, 2, 2)", FLT_UNITS_METRES, 1000, 10, 20, 2000, false},
        {"scale=(1, 2, 3)", FLT_UNITS_FEET, 1000, 0, 0, 609.6f, false},
        {"", FLT_UNITS_METRES, 5, 10, 10, 5, true},
        {"", FLT_UNITS_METRES, 0, 0, 0, 0, true},
    };
    for (const Case &c : cases) {
        FltFile f = new_file();
        f.header.units = c.units;
        FltNode lod;
        lod.name = "near";
        lod.body = FltLod{c.in, c.out};
        lod.children.push_back(square(f, "s", 0, 0, 0));
        f.nodes.push_back(lod);
        Imported r = execute(import(f, c.options));
        ASSERT_EQ(r.rc, 0) << r.messages;
        GV_Obd *obd = nullptr;
        GV_obd_inq_by_name("M/near", &obd);
        ASSERT_NE(obd, nullptr) << "an LOD stays a definition even with structure off";
        float near = -1, far = -1;
        // Reads the near and far distances into the locals, which start at -1.
        GVI_obd_inq_lod(obd, &near, &far);
        EXPECT_NEAR(near, c.near, 1e-3) << c.options;
        EXPECT_NEAR(far, c.far, 1e-3) << c.options;
        EXPECT_EQ(r.messages.find("useless LOD switch distances") != std::string::npos, c.warned) << r.messages;
        forget("M");
    }
}

// The DOF's x-axis point is origin + (1, 0, 0) and its xy-plane point is origin + (0, 1, 0), so
// its local frame is the file's own axes at (1, 2, 3). Heading may run from -45 to 45 degrees and
// starts at 10. Translation along file x is limited to 0..5.
TEST_F(OpenFlight, DofBecomesAnArticulationWithLimits)
{
    FltFile f = new_file();
    FltNode dof;
    dof.name = "turret";
    FltDof d;
    d.origin[0] = 1, d.origin[1] = 2, d.origin[2] = 3;
    d.x_axis_point[0] = 2, d.x_axis_point[1] = 2, d.x_axis_point[2] = 3;
    d.xy_plane_point[0] = 1, d.xy_plane_point[1] = 3, d.xy_plane_point[2] = 3;
    d.rotate[2] = {-45, 45, 10, 1};   // yaw: heading
    d.translate[0] = {0, 5, 0, 1};    // along file x
    d.flags = 0x04000000u | 0x80000000u;
    dof.body = FltBox<FltDof>(d);
    dof.children.push_back(square(f, "t", 1, 2, 3));
    f.nodes.push_back(dof);
    // retain_comments=on is needed for the directive comment checked at the end.
    Imported r = execute(import(f, "structure=on retain_comments=on"));
    ASSERT_EQ(r.rc, 0) << r.messages;
    GV_Obi *m = nullptr, *turret = nullptr;
    ASSERT_EQ(GV_obi_create_by_name("M", &m), 0);
    GV_obi_inq_by_path(m, "M/turret", &turret);
    ASSERT_NE(turret, nullptr);
    float pos[3], rot[3];
    GV_obi_inq_position(turret, pos);
    GV_obi_inq_rotation(turret, rot);
    EXPECT_FLOAT_EQ(pos[0], 1);  // file (1, 2, 3) -> engine (1, 3, -2)
    EXPECT_FLOAT_EQ(pos[1], 3);
    EXPECT_FLOAT_EQ(pos[2], -2);
    // The starting heading of 10 degrees, in radians.
    EXPECT_NEAR(rot[1], 10 * M_PI / 180, 1e-6);
    GV_obi_set_rotation_y(turret, 2.0f);
    GV_obi_inq_rotation(turret, rot);
    EXPECT_NEAR(rot[1], M_PI / 4, 1e-6) << "heading clamped to 45 degrees";
    GV_obi_set_rotation_y(turret, -2.0f);
    GV_obi_inq_rotation(turret, rot);
    EXPECT_NEAR(rot[1], -M_PI / 4, 1e-6);
    // x 100 is far beyond origin x 1 plus the 5 allowed, so it is clamped to 6.
    const float far_away[3] = {100, 3, -2};
    GV_obi_set_position(turret, far_away);
    GV_obi_inq_position(turret, pos);
    EXPECT_FLOAT_EQ(pos[0], 6) << "x limited to origin + 5";
    // The geometry is held relative to the pivot.
    float box[6];
    int status;
    GV_obi_set_position(turret, far_away);
    // The square was written at the DOF origin, so relative to the pivot it spans x 0..1.
    GVI_obd_inq_box(GVI_obi_definition(turret), box, &status);
    EXPECT_FLOAT_EQ(box[0], 0);
    EXPECT_FLOAT_EQ(box[1], 1);
    const char *comment = nullptr;
    GV_obd_inq_comment(GVI_obi_definition(turret), &comment);
    ASSERT_NE(comment, nullptr);
    // The generated directive gives the position in file axes, (1, 2, 3), not engine axes.
    EXPECT_EQ(std::string(comment).rfind("#dof_articulate position=(1, 2, 3)", 0), 0u) << comment;
    GV_obi_free(m);
}

// Each directive is put as a comment on group g. Errors name the group after "mgl_link:". The
// second case shows a directive line mixed with plain text and a keyword without "=" continued on
// an indented line. The last case lists directives that are accepted without a message.
TEST_F(OpenFlight, CommentDirectivesAndTheirMessages)
{
    struct Case {
        const char *comment;
        const char *message;  // null: none
    } cases[] = {
        {"#articulate position=(0, 0, 0) rotz_minmax=(-90, 90, 0)", nullptr},
        {"plain words\n#articulate position 0 0 0\n  rotx_minmax (-10, 10, 0)", nullptr},
        {"#articulate spin=(1, 2, 3)", "mgl_link: g: invalid keyword: spin"},
        {"#articulate position=(1, 2)", "mgl_link: g: #articulate position: Illegal floating point triple"},
        {"#alpha_method method=sometimes", "mgl_link: g: Illegal integer value"},
        {"#lts_pulses 0.5 x", "mgl_link: g: Illegal floating point value"},
        {"#sparkle", "mgl_link: Illegal Multigen directive: #sparkle in g"},
        {"#real3d\n#composition\n#text hello", nullptr},
    };
    for (const Case &c : cases) {
        FltFile f = new_file();
        FltNode g = flt_group("g");
        g.comments.push_back(c.comment);
        g.children.push_back(square(f, "s", 0, 0, 0));
        f.nodes.push_back(g);
        Imported r = execute(import(f, "structure=on"));
        EXPECT_EQ(r.rc, 0) << c.comment;
        if (c.message) EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.comment << ": " << r.messages;
        else EXPECT_EQ(r.messages.find("mgl_link"), std::string::npos) << c.comment << ": " << r.messages;
        forget("M");
    }
    // The first directive's limits reach the part: heading within +-90 degrees.
    FltFile f = new_file();
    FltNode g = flt_group("g");
    g.comments.push_back(cases[0].comment);
    g.children.push_back(square(f, "s", 0, 0, 0));
    f.nodes.push_back(g);
    ASSERT_EQ(execute(import(f, "structure=on")).rc, 0);
    GV_Obi *m = nullptr, *part = nullptr;
    GV_obi_create_by_name("M", &m);
    GV_obi_inq_by_path(m, "M/g", &part);
    ASSERT_NE(part, nullptr);
    GV_obi_set_rotation_y(part, 3.0f);
    float rot[3];
    GV_obi_inq_rotation(part, rot);
    EXPECT_NEAR(rot[1], M_PI / 2, 1e-6);
    GV_obi_free(m);
}

// An L made from 6 vertices must become 6 - 2 = 4 triangles, with total area 3 * 3 - 2 * 2 = 5.
// None may fall in the notch, where x > 1 and y > 1.
TEST_F(OpenFlight, NonConvexFaceIsCutIntoPiecesInsideIt)
{
    FltFile f = new_file();
    // An L: 3 x 3 square minus its upper right 2 x 2, counter-clockwise.
    f.nodes.push_back(face(f, "L", {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}}));
    ASSERT_EQ(execute(import(f)).rc, 0);
    GV_Obd *obd = nullptr;
    GV_obd_inq_by_name("M", &obd);
    GV_Geometry *g = GVI_obd_geometry(obd);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->triangle_count, 4);
    double area = 0;
    for (size_t t = 0; t + 2 < g->vertices.size(); t += 3) {
        const float *a = g->vertices[t].pos, *b = g->vertices[t + 1].pos, *c = g->vertices[t + 2].pos;
        // Engine x-z plane: file (x, y) is engine (x, -z).
        double cross = (b[0] - a[0]) * (-(c[2] - a[2])) - (-(b[2] - a[2])) * (c[0] - a[0]);
        EXPECT_GT(cross, 0) << "counter-clockwise seen from the front";
        area += cross / 2;
        // A triangle's centroid lies inside it. In an L, any piece spanning the notch would have
        // its centroid there, which this check catches.
        double cx = (a[0] + b[0] + c[0]) / 3, cy = -(a[2] + b[2] + c[2]) / 3;
        EXPECT_FALSE(cx > 1 && cy > 1) << "a piece lies in the notch";
    }
    EXPECT_NEAR(area, 5, 1e-5);
}

// A colour code is palette index * 128 + intensity (0..127). Index 1 is (255, 128, 0), and
// intensity 63 scales each channel by 63 / 127. Vertex colours are blue. They are used in
// vertex-colour mode, or with shading=on, when vertices carry packed colour. ignore_color=on and
// codes past the palette give white. Only the lit light mode sets lit, unless lighting=off.
TEST_F(OpenFlight, ColourCodesLightModesAndRequestSwitches)
{
    FltFile base = new_file();
    base.colors[1] = flt_abgr(255, 128, 0);
    struct Case {
        const char *options;
        uint8_t light_mode;
        int32_t code;
        bool packed_vertex;
        float rgb[3];
        int lit;
    } cases[] = {
        {"", FLT_LIGHT_FACE_COLOR, 1 * 128 + 127, false, {1, 128 / 255.f, 0}, 0},
        {"", FLT_LIGHT_FACE_COLOR, 1 * 128 + 63, false, {63 / 127.f, 128 / 255.f * 63 / 127.f, 0}, 0},
        {"", FLT_LIGHT_FACE_COLOR_LIT, 1 * 128 + 127, false, {1, 128 / 255.f, 0}, 1},
        {"lighting=off", FLT_LIGHT_FACE_COLOR_LIT, 1 * 128 + 127, false, {1, 128 / 255.f, 0}, 0},
        {"", FLT_LIGHT_VERTEX_COLOR, 1 * 128 + 127, true, {0, 0, 1}, 0},
        {"", FLT_LIGHT_FACE_COLOR, 1 * 128 + 127, true, {1, 128 / 255.f, 0}, 0},
        {"shading=on", FLT_LIGHT_FACE_COLOR, 1 * 128 + 127, true, {0, 0, 1}, 0},
        {"ignore_color=on", FLT_LIGHT_VERTEX_COLOR, 1 * 128 + 127, true, {1, 1, 1}, 0},
        {"", FLT_LIGHT_FACE_COLOR, 5000 * 128, false, {1, 1, 1}, 0},  // past the palette: white
    };
    for (const Case &c : cases) {
        // Each case copies the base file, so vertices that square adds never build up across
        // cases.
        FltFile f = base;
        FltNode n = square(f, "f", 0, 0, 0);
        n.face().flags = 0;
        n.face().color_code = c.code;
        n.face().light_mode = c.light_mode;
        // Covers all of the file's vertices, which here are just this square's.
        for (FltVertex &v : f.vertices) {
            v.flags = c.packed_vertex ? FLT_VERTEX_PACKED_COLOR : FLT_VERTEX_NO_COLOR;
            v.packed_color = flt_abgr(0, 0, 255);
        }
        f.nodes.push_back(n);
        ASSERT_EQ(execute(import(f, c.options)).rc, 0);
        GV_Obd *obd = nullptr;
        GV_obd_inq_by_name("M", &obd);
        GV_Geometry *g = GVI_obd_geometry(obd);
        ASSERT_NE(g, nullptr);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(g->vertices[0].color[k], c.rgb[k], 1e-3) << c.options << " " << k;
        EXPECT_EQ(g->batches[0].state.lit, c.lit) << c.options;
        forget("M");
    }
}

// A hidden face is always added, yet only one batch appears, so hidden faces contribute nothing.
// Culled solids are one-sided unless hlhsr=off. Wire draw types give lines with no triangles, and
// omni lights give points. Template mode 1 or a transparency of 32768 turns on blending, which
// alpha_method=none turns off.
TEST_F(OpenFlight, DrawTypesTransparencyAndHiddenFaces)
{
    struct Case {
        const char *options;
        uint8_t draw_type, templ;
        uint16_t transparency;
        uint32_t flags;
        int primitive, two_sided, blend, triangles;
    } cases[] = {
        {"", FLT_DRAW_SOLID_CULLED, 0, 0, 0, GV_GEO_TRIANGLES, 0, 0, 2},
        {"", FLT_DRAW_SOLID_TWO_SIDED, 0, 0, 0, GV_GEO_TRIANGLES, 1, 0, 2},
        {"hlhsr=off", FLT_DRAW_SOLID_CULLED, 0, 0, 0, GV_GEO_TRIANGLES, 1, 0, 2},
        {"", FLT_DRAW_WIRE_CLOSED, 0, 0, 0, GV_GEO_LINES, 0, 0, 0},
        {"", FLT_DRAW_SOLID_CULLED, 1, 0, 0, GV_GEO_TRIANGLES, 0, 1, 2},
        {"", FLT_DRAW_SOLID_CULLED, 0, 32768, 0, GV_GEO_TRIANGLES, 0, 1, 2},
        {"alpha_method=none", FLT_DRAW_SOLID_CULLED, 0, 32768, 0, GV_GEO_TRIANGLES, 0, 0, 2},
        {"", FLT_DRAW_LIGHT_OMNI, 0, 0, 0, GV_GEO_POINTS, 0, 0, 0},
    };
    for (const Case &c : cases) {
        FltFile f = new_file();
        FltNode n = square(f, "f", 0, 0, 0);
        n.face().draw_type = c.draw_type;
        n.face().template_mode = c.templ;
        n.face().transparency = c.transparency;
        f.nodes.push_back(n);
        f.nodes.push_back(square(f, "hidden", 5, 5, 5, FLT_FACE_HIDDEN));
        ASSERT_EQ(execute(import(f, c.options)).rc, 0);
        GV_Obd *obd = nullptr;
        GV_obd_inq_by_name("M", &obd);
        GV_Geometry *g = GVI_obd_geometry(obd);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->batches.size(), 1u) << c.options;
        EXPECT_EQ(g->batches[0].state.primitive, c.primitive) << c.options;
        EXPECT_EQ(g->batches[0].state.two_sided, c.two_sided) << c.options;
        EXPECT_EQ(g->batches[0].state.blend, c.blend) << c.options;
        EXPECT_EQ(g->triangle_count, c.triangles) << c.options;
        forget("M");
    }
}

// Two mask words, 0x1 and 0x2, with current mask 1 selecting 0x2: bit 1 shows child c1 and hides
// c0.
TEST_F(OpenFlight, SwitchShowsTheCurrentMaskAndAnimationTheFirstFrame)
{
    FltFile f = new_file();
    FltNode sw;
    sw.name = "sw";
    sw.body = FltSwitch{1, 1, {0x1, 0x2}};  // mask 1 shows child 1
    for (const char *name : {"c0", "c1"}) {
        FltNode o = flt_object(name);
        o.children.push_back(square(f, name, 0, 0, 0));
        sw.children.push_back(o);
    }
    f.nodes.push_back(sw);
    ASSERT_EQ(execute(import(f, "structure=on")).rc, 0);
    GV_Obd *c0 = nullptr, *c1 = nullptr;
    GV_obd_inq_by_name("M/sw/c0", &c0);
    GV_obd_inq_by_name("M/sw/c1", &c1);
    ASSERT_TRUE(c0 && c1);
    GV_Obi *m = nullptr, *i0 = nullptr, *i1 = nullptr;
    GV_obi_create_by_name("M", &m);
    GV_obi_inq_by_path(m, "M/sw/c0", &i0);
    GV_obi_inq_by_path(m, "M/sw/c1", &i1);
    EXPECT_FALSE(GVI_obi_visible(i0));
    EXPECT_TRUE(GVI_obi_visible(i1));
    GV_obi_free(m);
    forget("M");
    // With structure off, only the shown child's square is merged into M: 2 triangles.
    ASSERT_EQ(execute(import(f, "structure=off")).rc, 0);
    EXPECT_EQ(tree("M"), "M 2\n") << "merged: only the shown child's faces";
}

// An engine texture named jkbank is defined first. The palette entry's directory and extension
// differ, yet it is matched by root name, so no message mentions jkbank. missing.rgb has no match,
// so it is reported and its face gets no texture.
TEST_F(OpenFlight, TexturesReuseAnEngineTextureOfTheSameRootName)
{
    GV_Txr *bank = nullptr;
    GV_txr_create(&bank);
    GV_txr_set_name(bank, "jkbank");
    static uint8_t pixels[4 * 4 * 3] = {};
    // A 4 x 4 RGB image of 48 zero bytes, enough for the texture to be defined.
    GV_Image image = {sizeof(GV_Image), 0, 4, 4, sizeof pixels, pixels, GV_PIXEL_RGB, {0, 0}};
    GV_txr_set_image(bank, &image);
    GV_txr_define(bank);

    FltFile f = new_file();
    f.textures.push_back({"/nowhere/textures/jkbank.rgb", 0, 0, 0});
    f.textures.push_back({"missing.rgb", 1, 0, 0});
    FltNode a = square(f, "a", 0, 0, 0);
    a.face().texture = 0;
    FltNode b = square(f, "b", 0, 0, 1);
    b.face().texture = 1;
    f.nodes.push_back(a);
    f.nodes.push_back(b);
    Imported r = execute(import(f));
    ASSERT_EQ(r.rc, 0) << r.messages;
    EXPECT_EQ(r.messages.find("jkbank"), std::string::npos) << r.messages;
    EXPECT_NE(r.messages.find("unable to find texture missing.rgb"), std::string::npos) << r.messages;
    GV_Obd *obd = nullptr;
    GV_obd_inq_by_name("M", &obd);
    GV_Geometry *g = GVI_obd_geometry(obd);
    ASSERT_NE(g, nullptr);
    // One batch per texture, in face order: a uses entry 0, b uses entry 1.
    ASSERT_EQ(g->batches.size(), 2u);
    EXPECT_EQ(g->batches[0].state.texture, bank);
    EXPECT_EQ(g->batches[1].state.texture, nullptr);
    forget("M");
    // With texture=off even the matched texture is left off.
    ASSERT_EQ(execute(import(f, "texture=off")).rc, 0);
    GV_obd_inq_by_name("M", &obd);
    EXPECT_EQ(GVI_obd_geometry(obd)->batches[0].state.texture, nullptr);
    GV_txr_free(bank);
}

// The floor faces up. The ceiling's reversed winding makes it face down, so it never counts. The
// deck faces up at file z 5. With the floor flagged as terrain, only its 2 triangles are taken;
// otherwise both upward faces are taken, giving 4. geometry_name renames the surface.
TEST_F(OpenFlight, SurfaceTakesTerrainFacesOrElseUpwardFaces)
{
    auto file = [](bool flagged) {
        FltFile f = new_file();
        // Floor at z 0 (up), a ceiling above facing down, a raised deck at z 5.
        f.nodes.push_back(face(f, "floor", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                               flagged ? FLT_FACE_TERRAIN : 0));
        f.nodes.push_back(face(f, "ceiling", {{0, 0, 9}, {0, 10, 9}, {10, 10, 9}, {10, 0, 9}}));
        f.nodes.push_back(face(f, "deck", {{2, 2, 5}, {4, 2, 5}, {4, 4, 5}, {2, 4, 5}}));
        return f;
    };
    struct Case {
        bool flagged;
        const char *options;
        const char *surface;
        int triangles;
    } cases[] = {
        {true, "geometry=on", "M", 2},
        {false, "geometry=on", "M", 4},
        {false, "geometry=on geometry_name=FLOOR", "FLOOR", 4},
    };
    for (const Case &c : cases) {
        Imported r = execute(import(file(c.flagged), c.options));
        ASSERT_EQ(r.rc, 0);
        EXPECT_NE(r.messages.find("allocating"), std::string::npos) << r.messages;
        GV_Sur *sur = nullptr;
        GV_sur_inq_by_name(c.surface, &sur);
        ASSERT_NE(sur, nullptr) << c.options;
        GVI_SurInfo info;
        GVI_sur_inq_info(sur, &info);
        EXPECT_EQ(info.triangles, c.triangles) << c.options;
        // Below a point over the deck: the deck (at y 5) unless only
        // terrain faces count.
        GV_SurCell *cell = nullptr;
        // Engine (3, 8, -3) is file (3, 3, 8): above the deck, which spans file x and y 2..4, and
        // below the ceiling at 9.
        const float above[3] = {3, 8, -3};
        GV_sur_inq_cell_3d(sur, above, &cell);
        float y = -1;
        // Height at engine x 3, z -3: the deck's 5 if it is in the surface, else the floor's 0.
        GV_sur_inq_height(cell, 3, -3, &y);
        EXPECT_FLOAT_EQ(y, c.flagged ? 0 : 5) << c.options;
        forget("M");
        // The surface must be cleared between cases, since each one registers a new surface.
        GVI_sur_init();
    }
    ASSERT_EQ(execute(import(file(true))).rc, 0);
    // The last import omits geometry=on, so no surface may exist after the reset above.
    EXPECT_EQ(GVI_sur_first(), nullptr) << "no surface without geometry=on";
}

// By default an empty group is purged and comments are dropped. purge=off keeps the empty group,
// and retain_comments=on keeps the comment text.
TEST_F(OpenFlight, PurgeDropsEmptyPartsAndCommentsAreKeptOnRequest)
{
    FltFile f = new_file();
    FltNode empty = flt_group("empty");
    FltNode full = flt_group("full");
    full.comments.push_back("built by hand");
    full.children.push_back(square(f, "s", 0, 0, 0));
    f.nodes.push_back(empty);
    f.nodes.push_back(full);
    ASSERT_EQ(execute(import(f, "structure=on")).rc, 0);
    EXPECT_EQ(tree("M"), "M 0\n  full 2\n");
    // Starts non-null so that a null result proves the call wrote it.
    const char *comment = "x";
    GV_Obd *obd = nullptr;
    GV_obd_inq_by_name("M/full", &obd);
    GV_obd_inq_comment(obd, &comment);
    EXPECT_EQ(comment, nullptr);
    forget("M");
    ASSERT_EQ(execute(import(f, "structure=on purge=off retain_comments=on")).rc, 0);
    EXPECT_EQ(tree("M"), "M 0\n  empty 0\n  full 2\n");
    GV_obd_inq_by_name("M/full", &obd);
    GV_obd_inq_comment(obd, &comment);
    ASSERT_NE(comment, nullptr);
    EXPECT_STREQ(comment, "built by hand");
}

// With a 5-along-x matrix and replicate 2, the tree shows the node plus two generated replicas,
// each holding the square's 2 triangles. Bounds of x 0..11 show the first copy stays at 0..1 and
// each replica moves another 5: 5..6, then 10..11.
TEST_F(OpenFlight, ReplicatedNodesAndMatricesAreBaked)
{
    FltFile f = new_file();
    FltNode post = flt_group("post");
    post.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    post.replicate = 2;
    post.children.push_back(square(f, "s", 0, 0, 0));
    f.nodes.push_back(post);
    ASSERT_EQ(execute(import(f, "structure=on")).rc, 0);
    EXPECT_EQ(tree("M"), "M 0\n  post 2\n  __mgl_replic_000_001 2\n  __mgl_replic_001_002 2\n");
    float box[6];
    ASSERT_TRUE(bounds("M", box));
    EXPECT_FLOAT_EQ(box[0], 0);
    EXPECT_FLOAT_EQ(box[1], 11);
}

// Normals follow node matrices, the axis map and the request's attitude and
// (non-uniform) scale, and stay unit length.
TEST_F(OpenFlight, NormalsTurnWithMatricesAxesAndPlacement)
{
    // Each vertex gets an explicit file normal of +x under a group turned 90 degrees about z. The
    // lit face light mode is set because normals matter for lit faces.
    struct Case {
        const char *options;
        float normal[3];
    } cases[] = {
        // File normal +x turned 90 degrees about file z is file +y: engine -z.
        {"", {0, 0, -1}},
        // Heading 90 degrees turns engine -z toward -x.
        {"attitude=(0, 0, 90)", {-1, 0, 0}},
        // Stretching z leaves a normal along z along z.
        {"scale=(1, 1, 5)", {0, 0, -1}},
    };
    for (const Case &c : cases) {
        FltFile f = new_file();
        FltNode g = flt_group("g");
        // In row-vector order, the first row is where +x goes: (0, 1, 0), so file +x becomes file
        // +y.
        g.matrix = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // 90 degrees about z, row vectors
        FltNode n = square(f, "lit", 0, 0, 0);
        n.face().light_mode = FLT_LIGHT_FACE_COLOR_LIT;
        for (FltVertex &v : f.vertices) {
            v.opcode = FLT_OP_VERTEX_CN;
            v.normal[0] = 1, v.normal[1] = 0, v.normal[2] = 0;
        }
        g.children.push_back(n);
        f.nodes.push_back(g);
        ASSERT_EQ(execute(import(f, c.options)).rc, 0);
        GV_Obd *obd = nullptr;
        GV_obd_inq_by_name("M", &obd);
        GV_Geometry *geo = GVI_obd_geometry(obd);
        ASSERT_NE(geo, nullptr);
        // Tolerance 1e-5 also checks that the normal stays unit length after the non-uniform
        // scale.
        for (int k = 0; k < 3; k++) EXPECT_NEAR(geo->vertices[0].normal[k], c.normal[k], 1e-5) << c.options << " " << k;
        forget("M");
    }
}

// The reader is called directly with a default request for a file that does not exist. Its
// messages are collected by capture_errors, and both the return value and result.status are -1.
TEST_F(OpenFlight, AFileThatCannotBeOpenedIsReported)
{
    FltFile f = new_file();
    f.nodes.push_back(square(f, "s", 0, 0, 0));
    write_flt(dir / "locked.flt", f);
    GV_ImportRequest rq;
    // gone.flt is never written; only locked.flt is, beside it.
    std::string missing = dir / "gone.flt";
    GVI_rdr_default_request(&rq, missing.c_str(), "M");
    GV_ImportResult result;
    std::string messages = capture_errors([&] { EXPECT_EQ(GVI_rdr_import_openflight(&rq, &result), -1); });
    EXPECT_EQ(result.status, -1);
    EXPECT_NE(messages.find("unable to open import file: " + missing), std::string::npos) << messages;
    EXPECT_NE(messages.find("no matching file was found"), std::string::npos) << messages;
}

// Only regular files are read: a directory would end the program with an
// exception, a FIFO would block it for ever and a device would never end.
TEST_F(OpenFlight, OnlyRegularFilesAreImported)
{
    // A directory and a FIFO, both with the .flt suffix, so only their file type decides the
    // outcome.
    std::filesystem::create_directories(dir / "folder.flt");
    ASSERT_EQ(mkfifo((dir / "pipe.flt").c_str(), 0600), 0);
    struct Case {
        std::string file;
        const char *reason;
    } cases[] = {{dir / "folder.flt", "Is a directory"}, {dir / "pipe.flt", "not a regular file"}};
    for (const Case &c : cases) {
        Imported r = execute("import file=" + c.file + " name=M");
        EXPECT_EQ(r.rc, -1) << c.file;
        EXPECT_NE(r.messages.find(c.file + ": " + c.reason), std::string::npos) << r.messages;
        GV_ImportRequest rq;
        GVI_rdr_default_request(&rq, c.file.c_str(), "M");
        GV_ImportResult result;
        std::string messages = capture_errors([&] { EXPECT_EQ(GVI_rdr_import_openflight(&rq, &result), -1); });
        EXPECT_NE(messages.find("attempted file spec " + c.file + ": " + c.reason), std::string::npos) << messages;
        capture_errors([&] { EXPECT_EQ(GVI_rdr_import_wavefront(&rq, &result), -1); });
        capture_errors([&] { EXPECT_EQ(GVI_rdr_import_3ds(&rq, &result), -1); });
    }
    // An external reference that names a directory is passed over with a warning.
    std::filesystem::create_directories(dir / "sub.flt");
    FltFile f = new_file();
    FltNode ref;
    ref.body = FltExternalRef{"sub.flt"};
    f.nodes.push_back(ref);
    f.nodes.push_back(square(f, "s", 0, 0, 0));
    write_flt(dir / "refers.flt", f);
    // The reference fails with a warning, but the import succeeds with its own square.
    Imported r = execute("import file=" + (dir / "refers.flt") + " name=M");
    EXPECT_EQ(r.rc, 0) << r.messages;
    EXPECT_NE(r.messages.find("unable to open external reference: sub.flt"), std::string::npos) << r.messages;
    forget("M");
}

} // namespace
