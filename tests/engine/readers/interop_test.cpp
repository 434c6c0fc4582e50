// Interoperability with OpenSceneGraph: Wavefront and 3D Studio models that
// osgconv turns into OpenFlight, OpenFlight files our writer makes, and the
// data generator's models all import with the triangle count, bounds (file
// axes mapped to engine axes) and group names OpenSceneGraph reports for the
// same OpenFlight file. Skipped when osgconv is not installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <regex>
#include <set>

#include "engine/cmd/filespec.h"
#include "engine/core/surface.h"
#include "engine/readers/readers.h"
#include "tests/engine/readers/reader_support.h"
#include "tests/support/osgt.h"

using namespace rdr_test;

namespace {

::testing::Environment *const engine = ::testing::AddGlobalTestEnvironment(new Engine);

// What OpenSceneGraph built from a file: triangles, the box of every vertex
// array and the names of its group nodes (not geodes, which come from faces).
struct OsgView {
    long triangles = 0;
    double box[6] = {INFINITY, -INFINITY, INFINITY, -INFINITY, INFINITY, -INFINITY};  // OSG axes
    std::set<std::string> groups;
};

OsgView osg_view(const std::string &osgt)
{
    OsgView v;
    v.triangles = osgt_triangles(osgt);
    // Vertex arrays: "VertexArray TRUE { osg::Vec3Array { ... vector N {" as
    // OpenSceneGraph 3.6 writes them, "VertexData { Array TRUE ArrayID i
    // Vec3Array N {" as older versions did.
    static const std::regex array(R"(VertexArray TRUE \{|VertexData \{)");
    static const std::regex count(R"((?:vector|Vec3Array) (\d+) \{)");
    for (auto it = std::sregex_iterator(osgt.begin(), osgt.end(), array); it != std::sregex_iterator(); ++it) {
        std::smatch size;
        auto from = osgt.begin() + it->position() + it->length();
        if (!std::regex_search(from, osgt.end(), size, count)) break;
        long n = std::stol(size[1]);
        const char *p = osgt.c_str() + (size[0].second - osgt.begin());
        for (long i = 0; i < n; i++)
            for (int k = 0; k < 3; k++) {
                char *end;
                double d = strtod(p, &end);
                p = end;
                v.box[2 * k] = std::min(v.box[2 * k], d);
                v.box[2 * k + 1] = std::max(v.box[2 * k + 1], d);
            }
    }
    static const std::regex named(R"(osg(?:Sim)?::(Group|MatrixTransform|LOD|Switch|MultiSwitch|DOFTransform|Sequence) \{\s*UniqueID \d+\s*Name \"([^\"]*)\")");
    // The first group is the file's root (the header); OpenSceneGraph puts
    // each LOD's children into groups of its own named "LOD child<n>".
    bool root = true;
    for (auto it = std::sregex_iterator(osgt.begin(), osgt.end(), named); it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[2];
        if (!root && name.rfind("LOD child", 0) != 0) v.groups.insert(name);
        root = false;
    }
    return v;
}

// The same file through our reader (structure on, so every group stays).
struct OurView {
    int triangles = 0;
    float box[6] = {0, 0, 0, 0, 0, 0};
    std::set<std::string> names;
};

void collect_names(GV_Obd *obd, std::set<std::string> &out)
{
    out.insert(GVI_obd_name(obd));
    for (GV_Obd *c = GVI_obd_first_child(obd); c; c = GVI_obd_next_sibling(c)) collect_names(c, out);
}

bool our_view(const std::string &file, OurView *v, std::string *messages)
{
    forget("PEER");
    Imported r = execute("import file=" + file + " name=PEER structure=on");
    *messages = r.messages;
    if (r.rc != 0) return false;
    GV_Obd *obd = nullptr;
    GV_obd_inq_by_name("PEER", &obd);
    GV_obd_inq_statistic(obd, GV_RDR_STAT_TRIANGLES, &v->triangles);
    collect_names(obd, v->names);
    bounds("PEER", v->box);
    forget("PEER");
    return true;
}

// Compares our import of an OpenFlight file with OpenSceneGraph's reading
// (which takes only the ".flt" suffix: others are read from a copy).
void compare(const std::string &file, const std::string &what)
{
    std::string flt = file;
    if (flt.size() < 4 || flt.compare(flt.size() - 4, 4, ".flt") != 0) {
        flt = (std::filesystem::path(file).parent_path() / "__interop_copy.flt").string();
        std::filesystem::copy_file(file, flt, std::filesystem::copy_options::overwrite_existing);
    }
    std::string osgt, log, messages;
    bool converted = osgconv_to_osgt(flt, "", &osgt, &log);
    if (flt != file) std::filesystem::remove(flt);
    ASSERT_TRUE(converted) << what << ": " << log;
    OsgView osg = osg_view(osgt);
    OurView ours;
    ASSERT_TRUE(our_view(file, &ours, &messages)) << what << ": " << messages;
    EXPECT_EQ(ours.triangles, osg.triangles) << what;
    if (osg.triangles > 0) {
        ASSERT_TRUE(std::isfinite(osg.box[0]) && std::isfinite(osg.box[1])) << what << ": no vertices found in " << osgt;
        // OSG (x, y, z) is engine (x, z, -y).
        const double mapped[6] = {osg.box[0], osg.box[1], osg.box[4], osg.box[5], -osg.box[3], -osg.box[2]};
        for (int k = 0; k < 6; k++) {
            double tolerance = 1e-4 * std::max(1.0, std::fabs(mapped[k]));
            EXPECT_NEAR(ours.box[k], mapped[k], tolerance) << what << " bound " << k;
        }
    }
    for (const std::string &g : osg.groups) {
        if (g.empty()) continue;
        EXPECT_TRUE(ours.names.count(g)) << what << ": group " << g << " that OpenSceneGraph shows is missing";
    }
}

bool convert(const std::string &dir, const std::string &inputs, const std::string &output, std::string *log)
{
    std::string cmd = "cd '" + dir + "' && osgconv " + inputs + " " + output + " >convert.log 2>&1";
    bool ok = system(cmd.c_str()) == 0;
    std::ifstream in(dir + "/convert.log");
    log->assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ok;
}

// A crate with a lid (quads) and a post (a concave planar hexagon), two
// materials, one translucent.
const char *const kObj = R"(mtllib crate.mtl
o crate
v 0 0 0
v 2 0 0
v 2 1 0
v 0 1 0
v 0 0 3
v 2 0 3
v 2 1 3
v 0 1 3
g lid
usemtl red
f 5 6 7 8
g sides
usemtl glass
f 1 2 6 5
f 2 3 7 6
f 3 4 8 7
f 4 1 5 8
o post
v 4 0 0
v 7 0 0
v 7 1 0
v 5 1 0
v 5 4 0
v 4 4 0
g post
usemtl red
f 9 10 11 12 13 14
)";
const char *const kMtl = "newmtl red\nKd 1 0 0\nnewmtl glass\nKd 0 0.5 1\nd 0.5\n";

// A 3D Studio file with two meshes and keyframer nodes (hull, turret under it).
std::vector<uint8_t> tds_fixture()
{
    TdsBuilder b;
    b.object("hull", {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}, {0, 0, 1}, {2, 0, 1}, {2, 3, 1}, {0, 3, 1}},
             {{4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5}});
    b.object("turret", {{0.5f, 0.5f, 1}, {1.5f, 0.5f, 1}, {1, 1.5f, 1}, {1, 1, 2}}, {{0, 1, 3}, {1, 2, 3}, {2, 0, 3}});
    b.node(0, "hull", -1);
    b.node(1, "turret", 0);
    return b.file();
}

struct Interop : ::testing::Test {
    ScratchDir dir;
    void SetUp() override
    {
        if (!osgconv_available()) GTEST_SKIP() << "osgconv (OpenSceneGraph, Debian package openscenegraph) is not installed";
        write_bytes(dir / "crate.obj", std::vector<uint8_t>(kObj, kObj + strlen(kObj)));
        write_bytes(dir / "crate.mtl", std::vector<uint8_t>(kMtl, kMtl + strlen(kMtl)));
        write_bytes(dir / "tank.3ds", tds_fixture());
    }
    void TearDown() override { GVI_sur_init(); }
};

TEST_F(Interop, WavefrontAndStudioModelsConvertedByOpenSceneGraph)
{
    struct Case {
        const char *inputs;
        const char *output;
    } cases[] = {{"crate.obj", "crate.flt"}, {"tank.3ds", "tank.flt"}, {"crate.obj tank.3ds", "both.flt"}};
    for (const Case &c : cases) {
        std::string log;
        ASSERT_TRUE(convert(dir.path.string(), c.inputs, c.output, &log)) << log;
        compare(dir / c.output, c.inputs);
    }
    // Both models in one file: OpenSceneGraph writes the 3D Studio root as a
    // group, which we keep by name.
    OurView ours;
    std::string messages;
    ASSERT_TRUE(our_view(dir / "both.flt", &ours, &messages)) << messages;
    EXPECT_TRUE(ours.names.count("hull")) << messages;
}

TEST_F(Interop, OpenSceneGraphReadsWhatOurWriterMakesAsWeDo)
{
    FltFile f = new_file();
    f.header.units = FLT_UNITS_FEET;
    FltNode tank = flt_group("tank_group");
    FltNode hull = flt_object("hull");
    hull.children.push_back(square(f, "q", 0, 0, 0));
    hull.children.push_back(face(f, "tri", {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}}));
    hull.children.push_back(face(f, "concave", {{0, 0, 2}, {3, 0, 2}, {3, 1, 2}, {1, 1, 2}, {1, 3, 2}, {0, 3, 2}}));
    tank.children.push_back(hull);
    FltNode turret = flt_group("turret");
    FltNode lod;
    lod.name = "detail";
    lod.body = FltLod{1000, 0};
    FltNode far = flt_object("far");
    far.children.push_back(face(f, "f1", {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}));
    lod.children.push_back(far);
    turret.children.push_back(lod);
    tank.children.push_back(turret);
    FltNode sw;
    sw.name = "lights";
    sw.body = FltSwitch{0, 1, {0x3}};
    FltNode on = flt_object("on");
    on.children.push_back(face(f, "s1", {{0, 0, 6}, {1, 0, 6}, {0, 1, 6}}));
    sw.children.push_back(on);
    tank.children.push_back(sw);
    f.nodes.push_back(tank);
    write_flt(dir / "ours.flt", f);
    compare(dir / "ours.flt", "our writer");
}

// A scene of two transformed parts, as OpenSceneGraph's own text: a quad
// turned a quarter about z, doubled and moved, and a triangle only moved.
std::string transformed_parts()
{
    auto part = [](int id, const char *name, const char *matrix, const char *mode, const char *vertices, int count) {
        return std::string("    osg::MatrixTransform {\n      UniqueID ") + std::to_string(id) + "\n      Name \"" + name +
               "_xf\"\n      Children 1 {\n        osg::Geode {\n          UniqueID " + std::to_string(id + 1) +
               "\n          Name \"" + name + "\"\n          Drawables 1 {\n            osg::Geometry {\n"
               "              UniqueID " + std::to_string(id + 2) + "\n              PrimitiveSetList 1 {\n"
               "                osg::DrawArrays {\n                  UniqueID " + std::to_string(id + 3) +
               "\n                  Mode " + mode + "\n                  First 0\n                  Count " +
               std::to_string(count) + "\n                }\n              }\n              VertexArray TRUE {\n"
               "                osg::Vec3Array {\n                  UniqueID " + std::to_string(id + 4) +
               "\n                  Binding BIND_PER_VERTEX\n                  vector " + std::to_string(count) +
               " {\n" + vertices + "                  }\n                }\n              }\n            }\n"
               "          }\n        }\n      }\n      Matrix {\n" + matrix + "      }\n    }\n";
    };
    return "#Ascii Scene\n#Version 161\n#Generator OpenSceneGraph 3.6.5\n\n"
           "osg::Group {\n  UniqueID 1\n  Children 2 {\n" +
           part(10, "quad", "0 2 0 0\n-2 0 0 0\n0 0 2 0\n10 20 30 1\n", "QUADS", "0 0 0\n1 0 0\n1 1 0\n0 1 0\n", 4) +
           part(20, "tri", "1 0 0 0\n0 1 0 0\n0 0 1 0\n-5 -6 -7 1\n", "TRIANGLES", "0 0 0\n3 0 0\n0 3 1\n", 3) +
           "  }\n}\n";
}

// OpenSceneGraph's exporter writes the transform of a part as a matrix
// record after each of its faces, and its reader applies it: so do we.
TEST_F(Interop, MatricesThatOpenSceneGraphWritesAfterFacesMoveThem)
{
    std::string text = transformed_parts();
    write_bytes(dir / "parts.osgt", std::vector<uint8_t>(text.begin(), text.end()));
    std::string log;
    ASSERT_TRUE(convert(dir.path.string(), "parts.osgt", "parts.flt", &log)) << log;
    // The file holds what this test is about: faces that carry a matrix.
    std::vector<uint8_t> bytes;
    std::ifstream in(dir / "parts.flt", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    FltFile f;
    ASSERT_EQ(flt_read(bytes, "parts.flt", &f, nullptr), 0);
    int faces_with_matrix = 0;
    std::function<void(const std::vector<FltNode> &)> walk = [&](const std::vector<FltNode> &nodes) {
        for (const FltNode &n : nodes) {
            faces_with_matrix += n.kind() == FLT_FACE && n.matrix.size() == 16;
            walk(n.children);
        }
    };
    walk(f.nodes);
    EXPECT_EQ(faces_with_matrix, 2) << log;
    compare(dir / "parts.flt", "transformed parts");
}

// Every model the data generator writes (its tree in the build directory,
// made or brought up to date here).
TEST_F(Interop, TheGeneratorsModelsReadAsOpenSceneGraphReadsThem)
{
    std::string generator = std::string(VOLO_BINARY_DIR) + "/contentgen";
    if (GVU_efs_probe(generator.c_str()) != 0) GTEST_SKIP() << "the data generator (build/contentgen) is not built";
    std::string data = std::string(VOLO_BINARY_DIR) + "/data";
    ASSERT_EQ(system((generator + " " + data + " >/dev/null 2>&1").c_str()), 0) << "contentgen failed";
    int files = 0;
    for (auto &e : std::filesystem::recursive_directory_iterator(data)) {
        std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".flt" && ext != ".gvm")) continue;
        compare(e.path().string(), e.path().filename().string());
        files++;
    }
    EXPECT_GT(files, 0) << "no OpenFlight file in " << data;
}

} // namespace
