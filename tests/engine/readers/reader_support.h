// Helpers of the reader tests: the engine started once, a scratch directory,
// small OpenFlight files built in memory, imports with their messages
// captured, and the definition tree written out for comparison.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/cmd/cms.h"
#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/run/loop.h"
#include "engine/scene/geometry.h"
#include "formats/openflight.h"
#include "tests/support/capture.h"

namespace rdr_test {

// The engine (render context, readers, texture and surface lists) once per
// test program.
class Engine : public ::testing::Environment {
public:
    // When this environment is registered with gtest, SetUp runs once before the first test, so
    // every test shares one initialised engine.
    void SetUp() override { GV_sys_init(); }
};

// rc is the command's return code; messages holds the error text captured while it ran.
struct Imported {
    int rc;
    std::string messages;
};

inline Imported execute(const std::string &command)
{
    // The braces zero rc, so rc stays 0 if the lambda never runs.
    Imported r{};
    // rc is assigned inside the captured lambda, so the return code and the messages come from the
    // same execution.
    r.messages = capture_errors([&] { r.rc = GV_cms_execute(command.c_str()); });
    return r;
}

// A scratch directory removed afterwards.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir()
    {
        // The counter grows with every directory made in this process, and the pid keeps
        // concurrent test programs apart, e.g. gv_readers_4321_0, then gv_readers_4321_1.
        static int serial = 0;
        path = std::filesystem::temp_directory_path() /
               ("gv_readers_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
        std::filesystem::create_directories(path);
    }
    // remove_all deletes the directory and everything the test wrote into it.
    ~ScratchDir() { std::filesystem::remove_all(path); }
    // Joins a file name onto the directory, e.g. dir / "a.flt" gives the full path as a string.
    std::string operator/(const std::string &name) const { return (path / name).string(); }
};

inline void write_bytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    // Parent directories are created first, so names with subdirectories can be written directly.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream is flushed and closed at the end of this statement; write failures are
    // not reported.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));
}

inline std::vector<uint8_t> flt_bytes(const FltFile &f)
{
    std::vector<uint8_t> bytes;
    FmtMessages messages;
    // EXPECT_EQ is non-fatal: on a writer error the test is marked failed but continues with
    // whatever bytes were produced, and the writer's messages are dropped.
    EXPECT_EQ(flt_write(f, &bytes, &messages), 0);
    return bytes;
}

inline void write_flt(const std::string &path, const FltFile &f) { write_bytes(path, flt_bytes(f)); }

struct P {
    double x, y, z;
};

// A face over new palette vertices (file coordinates), white packed colour,
// unlit, one-sided.
inline FltNode face(FltFile &f, const std::string &name, std::initializer_list<P> points, uint32_t flags = 0)
{
    FltNode n = flt_face(name);
    // The packed-colour flag is always set; caller flags are OR'd on top of it.
    n.face().flags = FLT_FACE_PACKED_COLOR | flags;
    n.face().packed_primary = flt_abgr(255, 255, 255);
    for (const P &p : points) {
        FltVertex v;
        v.opcode = FLT_OP_VERTEX_C;
        v.flags = FLT_VERTEX_NO_COLOR;
        v.xyz[0] = p.x, v.xyz[1] = p.y, v.xyz[2] = p.z;
        // Each point adds its own palette entry, so adjacent faces never share vertices.
        n.face().vertices.push_back(flt_add_vertex(f, v));
    }
    return n;
}

// A unit square face at height z (file coordinates), corners from (x, y).
inline FltNode square(FltFile &f, const std::string &name, double x, double y, double z, uint32_t flags = 0)
{
    // Corners go (x,y), (x+1,y), (x+1,y+1), (x,y+1), which is counter-clockwise seen from +z.
    return face(f, name, {{x, y, z}, {x + 1, y, z}, {x + 1, y + 1, z}, {x, y + 1, z}}, flags);
}

inline FltFile new_file()
{
    FltFile f;
    f.header.revision = 1610;
    // The colour palette gets 1024 entries, each with all bits set.
    f.colors.assign(1024, 0xFFFFFFFFu);
    return f;
}

inline int triangles_of(GV_Obd *obd)
{
    GV_Geometry *g = GVI_obd_geometry(obd);
    // A definition without geometry counts as 0 triangles.
    return g ? g->triangle_count : 0;
}

// The definition tree: one line per definition, indented by depth, with the
// triangles of its own geometry.
inline void write_tree(GV_Obd *obd, int depth, std::string &out)
{
    // Two spaces per level, e.g. a child at depth 1 with 12 triangles prints "  name 12".
    out += std::string(size_t(depth) * 2, ' ') + GVI_obd_name(obd) + " " + std::to_string(triangles_of(obd)) + "\n";
    // Pre-order, depth-first: a definition's line comes before all of its descendants.
    for (GV_Obd *c = GVI_obd_first_child(obd); c; c = GVI_obd_next_sibling(c)) write_tree(c, depth + 1, out);
}

inline std::string tree(const char *name)
{
    GV_Obd *obd = nullptr;
    // The query's return code is ignored; an unknown name yields an empty string.
    GV_obd_inq_by_name(name, &obd);
    std::string out;
    if (obd) write_tree(obd, 0, out);
    return out;
}

// Frees every top-level definition named `name`.
inline void forget(const char *name)
{
    GV_Obd *obd = nullptr;
    while (GV_obd_inq_by_name(name, &obd) == 0 && obd) GV_obd_free(obd);
}

// Box of an instance of the named definition (engine coordinates).
inline bool bounds(const char *name, float box[6])
{
    GV_Obi *obi = nullptr;
    // A temporary instance is made only to read its box and is freed before returning.
    if (GV_obi_create_by_name(name, &obi) != 0) return false;
    // Starting at -1 makes the result false unless the query reports success.
    int status = -1;
    GV_obi_inq_bounding_box(obi, box, &status);
    GV_obi_free(obi);
    return status == 0;
}

// 3D Studio files built chunk by chunk (little-endian): meshes with optional
// material groups, materials, and keyframer nodes.
struct TdsBuilder {
    using Bytes = std::vector<uint8_t>;
    Bytes objects, materials, nodes;

    // Low byte first, matching the little-endian file format.
    static void u16(Bytes &b, uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
    static void u32(Bytes &b, uint32_t v) { u16(b, uint16_t(v)), u16(b, uint16_t(v >> 16)); }
    static void f32(Bytes &b, float f)
    {
        uint32_t u;
        // Copies the float's bit pattern unchanged into an integer.
        memcpy(&u, &f, 4);
        u32(b, u);
    }
    // The copy includes the terminating NUL, which the format uses to end names.
    static Bytes text(const std::string &s) { return Bytes(s.c_str(), s.c_str() + s.size() + 1); }
    static Bytes chunk(uint16_t id, const Bytes &payload)
    {
        Bytes c;
        u16(c, id);
        // The stored length counts the 6-byte header (2-byte id, 4-byte length) plus the payload,
        // e.g. a 3-byte colour payload gives 9.
        u32(c, uint32_t(6 + payload.size()));
        c.insert(c.end(), payload.begin(), payload.end());
        return c;
    }
    static Bytes cat(std::initializer_list<Bytes> parts)
    {
        Bytes all;
        for (const Bytes &p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    }

    // A mesh; `material` (when given) is assigned to every face.
    void object(const std::string &name, const std::vector<std::array<float, 3>> &verts,
                const std::vector<std::array<uint16_t, 3>> &faces, const std::string &material = "")
    {
        Bytes v, f;
        // Counts and indices are 16-bit, so meshes must stay below 65536 vertices and faces.
        u16(v, uint16_t(verts.size()));
        for (const auto &p : verts)
            for (float x : p) f32(v, x);
        u16(f, uint16_t(faces.size()));
        for (const auto &t : faces) {
            for (uint16_t i : t) u16(f, i);
            // A zero word follows each triangle's three indices.
            u16(f, 0);
        }
        if (!material.empty()) {
            Bytes g = text(material);
            u16(g, uint16_t(faces.size()));
            // The group names every face, 0 to n-1.
            for (size_t i = 0; i < faces.size(); i++) u16(g, uint16_t(i));
            // The material group chunk is nested inside the face chunk, after the face list.
            f = cat({f, chunk(0x4130, g)});
        }
        // Nesting: 0x4000 holds the name and then 0x4100, which holds vertices (0x4110) followed
        // by faces (0x4120).
        Bytes o = chunk(0x4000, cat({text(name), chunk(0x4100, cat({chunk(0x4110, v), chunk(0x4120, f)}))}));
        objects.insert(objects.end(), o.begin(), o.end());
    }

    void material(const std::string &name, uint8_t r, uint8_t g, uint8_t b, uint16_t transparency_percent,
                  bool two_sided, const std::string &texture = "")
    {
        Bytes rgb = {r, g, b}, percent;
        u16(percent, transparency_percent);
        // The colour is three bytes inside 0x0011 under 0xA020; the transparency percent is a
        // 16-bit value inside 0x0030 under 0xA050.
        Bytes m = cat({chunk(0xA000, text(name)), chunk(0xA020, chunk(0x0011, rgb)),
                       chunk(0xA050, chunk(0x0030, percent))});
        // An empty chunk is 6 bytes; its presence alone marks the material two-sided.
        if (two_sided) m = cat({m, chunk(0xA081, {})});
        if (!texture.empty()) m = cat({m, chunk(0xA200, chunk(0xA300, text(texture)))});
        Bytes c = chunk(0xAFFF, m);
        materials.insert(materials.end(), c.begin(), c.end());
    }

    void node(uint16_t id, const std::string &name, int16_t parent)
    {
        // Track layout: a flags word, two zero 32-bit words, a key count of 1, frame 0, zero
        // spline flags, then the key's floats.
        auto track = [&](uint16_t chunk_id, std::vector<float> key) {
            Bytes b;
            u16(b, 0);            // flags
            u32(b, 0), u32(b, 0);
            u32(b, 1);            // one key: frame 0, no spline flags, the value
            u32(b, 0);
            u16(b, 0);
            for (float x : key) f32(b, x);
            return chunk(chunk_id, b);
        };
        Bytes hdr = text(name), nid, pivot;
        // Two zero words precede the parent; a parent of -1 is stored as 0xFFFF.
        u16(hdr, 0), u16(hdr, 0), u16(hdr, uint16_t(parent));
        u16(nid, id);
        for (int k = 0; k < 3; k++) f32(pivot, 0);
        Bytes n = chunk(0xB002, cat({chunk(0xB030, nid), chunk(0xB010, hdr), chunk(0xB013, pivot),
                                     track(0xB020, {0, 0, 0}), track(0xB021, {0, 0, 0, 1}), track(0xB022, {1, 1, 1})}));
        nodes.insert(nodes.end(), n.begin(), n.end());
    }

    Bytes file() const
    {
        Bytes version, range;
        // The same version payload, 3, is written both at the top level and inside the editor
        // chunk.
        u32(version, 3);
        u32(range, 0), u32(range, 100);
        // Materials are written before objects, so the material names that objects use come
        // earlier in the file.
        Bytes editor = chunk(0x3D3D, cat({chunk(0x3D3E, version), materials, objects}));
        Bytes parts = cat({chunk(0x0002, version), editor});
        // The keyframer chunk, with frame range 0 to 100, is added only when nodes were built.
        if (!nodes.empty()) parts = cat({parts, chunk(0xB000, cat({chunk(0xB008, range), nodes}))});
        return chunk(0x4D4D, parts);
    }
};

} // namespace rdr_test
