// 3D Studio chunk parsing. Every chunk is checked against its parent's end
// before it is entered; counts are checked against the chunk's bytes before
// anything is allocated.
#include "formats/tds.h"

#include "formats/bytes.h"

#include <algorithm>
#include <set>

namespace {

// Bounds how deep children() descends; each nested call passes depth + 1, so a file that nests
// chunks more than 64 levels is reported and marked damaged instead of recursing further.
constexpr int MAX_DEPTH = 64;

// One chunk found by children(): data is the header position + 6 and end is the header position +
// the stored length, so [data, end) is the chunk's body including any sub-chunks.
struct Chunk {
    uint16_t id;
    size_t data;      // first byte after the 6-byte header
    size_t end;       // one past the chunk
};

// State shared by every parsing method: once damaged is set, every running children() loop stops
// at its next iteration, so one error ends the whole walk; reported holds chunk ids already named
// as unknown.
struct Parser {
    std::span<const uint8_t> bytes;
    std::string name;
    TdsFile *out;
    FmtMessages *messages;
    bool damaged = false;
    std::set<int> reported{};

    FieldReader r() const { return FieldReader{bytes, false}; }

    // Calls fn(chunk) for each sub-chunk in [from, to).
    template <class Fn> void children(size_t from, size_t to, int depth, Fn fn)
    {
        // Checked before reading anything, so the error is raised once at the level that
        // overflowed and the parent loops then stop on damaged.
        if (depth > MAX_DEPTH) {
            fmt_message(messages, FMT_ERROR, "%s: chunks nested too deeply\n", name.c_str());
            damaged = true;
            return;
        }
        size_t pos = from;
        // Fewer than 6 trailing bytes cannot hold an id and a length, so they are skipped without
        // a message.
        while (!damaged && to - pos >= 6) {
            uint16_t id = r().u16(pos);
            uint32_t len = r().u32(pos + 2);
            // A length below 6 would overlap the header (0 would never advance pos), and comparing
            // against to - pos avoids overflowing pos + len; e.g. 20 bytes left and len 30 is
            // rejected.
            if (len < 6 || len > to - pos) {
                fmt_message(messages, FMT_ERROR, "%s: chunk 0x%04x at %zu runs past its parent\n", name.c_str(), id,
                            pos);
                damaged = true;
                return;
            }
            fn(Chunk{id, pos + 6, pos + len});
            pos += len;
        }
    }

    void unknown(uint16_t id)
    {
        // insert().second is true only for an id not yet in the set, so each unknown id is
        // reported once per parse.
        if (reported.insert(id).second) fmt_message(messages, FMT_DETAIL, "Unknown chunk: 0x%04x\n", id);
    }

    // Reads a NUL-terminated string that stops at end; *after is the byte past the NUL, or end
    // when no NUL is found. E.g. "ab\0" at 10 with end 20 gives "ab" and after = 13.
    std::string string_at(size_t at, size_t end, size_t *after) const
    {
        size_t e = at;
        while (e < end && bytes[e]) e++;
        *after = std::min(e + 1, end);
        return std::string(reinterpret_cast<const char *>(bytes.data()) + at, e - at);
    }

    // Colours: the plain (0x10 float, 0x11 bytes) form wins over the gamma-
    // corrected one (0x12, 0x13) that some writers add after it.
    void color(const Chunk &c, float rgb[3], int depth)
    {
        // Trace: 0x0013 then 0x0011 keeps the 0x0011 value (plain overrides); 0x0011 then 0x0012
        // keeps 0x0011; 0x0012 then 0x0013 keeps 0x0012, since a second non-plain form is ignored.
        bool have_plain = false, have_any = false;
        children(c.data, c.end, depth, [&](const Chunk &k) {
            bool plain = k.id == 0x0010 || k.id == 0x0011;
            bool floats = k.id == 0x0010 || k.id == 0x0013;
            if (k.id < 0x0010 || k.id > 0x0013 || have_plain || (!plain && have_any)) return;
            // A sub-chunk too short for three floats (12 bytes) or three bytes (3) is skipped,
            // leaving rgb as it was.
            if (k.end - k.data < (floats ? 12u : 3u)) return;
            for (int i = 0; i < 3; i++)
                rgb[i] = floats ? r().f32(k.data + 4 * size_t(i)) : bytes[k.data + size_t(i)] / 255.0f;
            have_plain = plain;
            have_any = true;
        });
    }

    // Returns 0 when no percentage sub-chunk is present; if several are, the last wins. 0x0030
    // holds an integer percent (75 gives 0.75), 0x0031 a float percent.
    float percent(const Chunk &c, int depth)
    {
        float v = 0;
        children(c.data, c.end, depth, [&](const Chunk &k) {
            if (k.id == 0x0030 && k.end - k.data >= 2) v = r().u16(k.data) / 100.0f;
            else if (k.id == 0x0031 && k.end - k.data >= 4) v = r().f32(k.data) / 100.0f;
        });
        return v;
    }

    void map(const Chunk &c, TdsMap &m, int depth)
    {
        children(c.data, c.end, depth, [&](const Chunk &k) {
            size_t after;
            switch (k.id) {
            // Same decoding as percent(), read directly from this chunk's body.
            case 0x0030: case 0x0031: m.amount = k.id == 0x0030 ? r().u16(k.data) / 100.0f : r().f32(k.data) / 100.0f; break;
            case 0xA300: m.file = string_at(k.data, k.end, &after); break;
            case 0xA351: m.tiling = r().u16(k.data); break;
            case 0xA353: m.blur = r().f32(k.data); break;
            case 0xA354: m.u_scale = r().f32(k.data, 1); break;
            case 0xA356: m.v_scale = r().f32(k.data, 1); break;
            case 0xA358: m.u_offset = r().f32(k.data); break;
            case 0xA35A: m.v_offset = r().f32(k.data); break;
            case 0xA35C: m.rotation = r().f32(k.data); break;
            default: unknown(k.id); break;
            }
        });
    }

    // Fields of the material are filled from whichever sub-chunks appear, in any order; absent
    // ones keep TdsMaterial's defaults.
    void material(const Chunk &c, int depth)
    {
        TdsMaterial m;
        children(c.data, c.end, depth, [&](const Chunk &k) {
            size_t after;
            switch (k.id) {
            case 0xA000: m.name = string_at(k.data, k.end, &after); break;
            case 0xA010: color(k, m.ambient, depth + 1); break;
            case 0xA020: color(k, m.diffuse, depth + 1); break;
            case 0xA030: color(k, m.specular, depth + 1); break;
            case 0xA040: m.shininess = percent(k, depth + 1); break;
            case 0xA041: m.shininess_strength = percent(k, depth + 1); break;
            case 0xA050: m.transparency = percent(k, depth + 1); break;
            case 0xA084: m.self_illum = percent(k, depth + 1); break;
            case 0xA081: m.two_sided = true; break;
            case 0xA100: m.shading = r().u16(k.data, 2); break;
            case 0xA200: map(k, m.texture, depth + 1); break;
            case 0xA33A: map(k, m.texture2, depth + 1); break;
            case 0xA210: map(k, m.opacity, depth + 1); break;
            case 0xA230: map(k, m.bump, depth + 1); break;
            case 0xA204: map(k, m.specular_map, depth + 1); break;
            case 0xA33C: map(k, m.shininess_map, depth + 1); break;
            case 0xA33D: map(k, m.self_illum_map, depth + 1); break;
            case 0xA220: map(k, m.reflection, depth + 1); break;
            default: unknown(k.id); break;
            }
        });
        // Appended after the walk even when a sub-chunk set damaged, so a partly read material
        // still reaches out.
        out->materials.push_back(std::move(m));
    }

    void face_list(const Chunk &c, TdsMesh &mesh, int depth)
    {
        // A chunk shorter than 2 bytes is treated as zero faces.
        uint16_t n = c.end - c.data >= 2 ? r().u16(c.data) : 0;
        size_t at = std::min(c.data + 2, c.end);
        // Each face is 8 bytes (three u16 vertex indices and a u16 flags word); dividing avoids
        // overflow. E.g. 100 bytes after the count allow at most 12 faces.
        if ((c.end - at) / 8 < n) {
            fmt_message(messages, FMT_ERROR, "%s: face list of %u faces runs past its chunk\n", name.c_str(), n);
            damaged = true;
            return;
        }
        // Reserved only after the count has been checked against the chunk's bytes, so a bogus
        // count cannot force a large allocation.
        mesh.faces.reserve(3 * size_t(n));
        for (uint16_t i = 0; i < n; i++, at += 8) {
            for (int k = 0; k < 3; k++) mesh.faces.push_back(r().u16(at + 2 * size_t(k)));
            mesh.face_flags.push_back(r().u16(at + 6));
        }
        // Sub-chunks start right after the last face record.
        children(at, c.end, depth, [&](const Chunk &k) {
            if (k.id == 0x4130) {
                TdsMaterialGroup g;
                size_t after;
                g.material = string_at(k.data, k.end, &after);
                uint16_t count = r().u16(after);
                // The group is a name, a u16 count and count u16 face indices; min() keeps after +
                // 2 from passing k.end when the name fills the chunk.
                if ((k.end - std::min(k.end, after + 2)) / 2 < count) {
                    fmt_message(messages, FMT_ERROR, "%s: material group runs past its chunk\n", name.c_str());
                    damaged = true;
                    return;
                }
                for (uint16_t i = 0; i < count; i++) {
                    uint16_t f = r().u16(after + 2 + 2 * size_t(i));
                    // Indices at or beyond the face count are dropped, so groups only refer to
                    // faces that were read.
                    if (f < n) g.faces.push_back(f);
                }
                mesh.material_groups.push_back(std::move(g));
            } else if (k.id == 0x4150) {
                // One u32 smoothing word per face, clamped to both the face count and the words
                // present.
                size_t count = std::min<size_t>(n, (k.end - k.data) / 4);
                for (size_t i = 0; i < count; i++) mesh.smoothing.push_back(r().u32(k.data + 4 * i));
            } else {
                unknown(k.id);
            }
        });
    }

    void triangle_mesh(const Chunk &c, TdsMesh &mesh, int depth)
    {
        children(c.data, c.end, depth, [&](const Chunk &k) {
            switch (k.id) {
            case 0x4110: {
                size_t avail = k.end - k.data;
                uint16_t n = avail >= 2 ? r().u16(k.data) : 0;
                // Each vertex is three floats (12 bytes) after the u16 count; e.g. 38 bytes hold
                // at most 3 vertices, and a chunk under 2 bytes counts as 0.
                if ((avail - std::min<size_t>(2, avail)) / 12 < n) {
                    fmt_message(messages, FMT_ERROR, "%s: vertex list runs past its chunk\n", name.c_str());
                    damaged = true;
                    return;
                }
                mesh.vertices.reserve(3 * size_t(n));
                for (size_t i = 0; i < 3 * size_t(n); i++) mesh.vertices.push_back(r().f32(k.data + 2 + 4 * i));
                break;
            }
            case 0x4120: face_list(k, mesh, depth + 1); break;
            case 0x4140: {
                size_t avail = k.end - k.data;
                uint16_t n = avail >= 2 ? r().u16(k.data) : 0;
                // Unlike vertices, a UV list longer than its chunk is truncated to the 8-byte
                // pairs present instead of marking the file damaged.
                size_t count = std::min<size_t>(n, (avail - std::min<size_t>(2, avail)) / 8);
                for (size_t i = 0; i < 2 * count; i++) mesh.uvs.push_back(r().f32(k.data + 2 + 4 * i));
                break;
            }
            case 0x4160:
                // The matrix needs all 12 floats (48 bytes); a shorter chunk leaves has_matrix
                // false.
                if (k.end - k.data >= 48) {
                    for (int i = 0; i < 12; i++) mesh.matrix[i] = r().f32(k.data + 4 * size_t(i));
                    mesh.has_matrix = true;
                }
                break;
            case 0x4165: mesh.color = r().u8(k.data); break;
            case 0x4111: case 0x4170: break;   // vertex flags, projection icon: not needed
            default: unknown(k.id); break;
            }
        });
    }

    void editor(const Chunk &c, int depth)
    {
        children(c.data, c.end, depth, [&](const Chunk &k) {
            switch (k.id) {
            case 0x0100: out->master_scale = r().f32(k.data, 1); break;
            case 0x3D3E: break;
            case 0xAFFF: material(k, depth + 1); break;
            // A named object: its name string, then sub-chunks; each 0x4100 becomes a mesh
            // carrying that name, and 0x4600, 0x4700 and 0x4010 are skipped without a message.
            case 0x4000: {
                size_t after;
                std::string object = string_at(k.data, k.end, &after);
                children(after, k.end, depth + 1, [&](const Chunk &o) {
                    if (o.id == 0x4100) {
                        TdsMesh mesh;
                        mesh.name = object;
                        triangle_mesh(o, mesh, depth + 2);
                        out->meshes.push_back(std::move(mesh));
                    } else if (o.id != 0x4600 && o.id != 0x4700 && o.id != 0x4010) {
                        unknown(o.id);
                    }
                });
                break;
            }
            default: unknown(k.id); break;
            }
        });
    }

    // Key layout: u32 frame, u16 flags, one 4-byte float per set bit among the low five flag bits,
    // then `values` floats. E.g. flags 0x0003 skip 8 bytes. The stored count only bounds the loop;
    // nothing is reserved from it.
    void track(const Chunk &c, std::vector<TdsKey> &keys, int values)
    {
        // flags, 8 bytes, key count, then keys.
        FieldReader f = r();
        size_t at = c.data + 10;
        uint32_t count = f.u32(at);
        at += 4;
        for (uint32_t i = 0; i < count; i++) {
            // min() guards against at having passed c.end, which would underflow the subtraction.
            if (c.end - std::min(c.end, at) < 6) break;
            TdsKey k;
            k.frame = f.u32(at);
            uint16_t spline = f.u16(at + 4);
            at += 6;
            for (int b = 0; b < 5; b++)
                if (spline & (1 << b)) at += 4;
            // Skipped spline floats can carry at past the chunk, so that is checked before the
            // value floats are measured.
            if (at > c.end || size_t(values) * 4 > c.end - at) break;
            for (int v = 0; v < values; v++) k.value[v] = f.f32(at + 4 * size_t(v));
            at += 4 * size_t(values);
            keys.push_back(k);
        }
    }

    void keyframer(const Chunk &c, int depth)
    {
        out->has_keyframer = true;
        children(c.data, c.end, depth, [&](const Chunk &k) {
            // Only ids 0xB001..0xB007 hold nodes; each such chunk yields one TdsNode.
            if (k.id < 0xB001 || k.id > 0xB007) return;   // header, segment, current frame
            TdsNode node;
            children(k.data, k.end, depth + 1, [&](const Chunk &n) {
                size_t after;
                switch (n.id) {
                case 0xB030: node.id = r().u16(n.data); break;
                case 0xB010: {
                    node.name = string_at(n.data, n.end, &after);
                    // After the name, 4 bytes are skipped before the parent index; 0xFFFF becomes
                    // parent -1.
                    uint16_t parent = r().u16(after + 4, 0xFFFF);
                    node.parent = parent == 0xFFFF ? -1 : parent;
                    break;
                }
                case 0xB011: node.instance = string_at(n.data, n.end, &after); break;
                case 0xB013: for (int i = 0; i < 3; i++) node.pivot[i] = r().f32(n.data + 4 * size_t(i)); break;
                case 0xB020: track(n, node.position, 3); break;
                // Rotation keys carry 4 floats, position and scale keys 3.
                case 0xB021: track(n, node.rotation, 4); break;
                case 0xB022: track(n, node.scale, 3); break;
                default: break;
                }
            });
            out->nodes.push_back(std::move(node));
        });
    }
};

} // namespace

// Resets *out first, so nothing from an earlier parse remains; on -1 after damage, out still holds
// everything read before the error.
int tds_parse(std::span<const uint8_t> bytes, std::string_view name, TdsFile *out, FmtMessages *messages)
{
    *out = TdsFile{};
    Parser p{bytes, std::string(name), out, messages};
    FieldReader r{bytes, false};
    if (bytes.size() < 6 || r.u16(0) != 0x4D4D) {
        fmt_message(messages, FMT_ERROR, "%.*s: not a 3D Studio file\n", int(name.size()), name.data());
        return -1;
    }
    // The main chunk's length is trusted only as far as the file goes.
    size_t end = std::min<size_t>(r.u32(2), bytes.size());
    // The top level is depth 0; editor and keyframer start at 1 and add 1 for each level they
    // enter.
    p.children(6, end, 0, [&](const Chunk &c) {
        switch (c.id) {
        case 0x0002: out->version = r.u32(c.data); break;
        case 0x3D3D: p.editor(c, 1); break;
        case 0xB000: p.keyframer(c, 1); break;
        default: p.unknown(c.id); break;
        }
    });
    // Each material group whose name matches no material produces one warning; the parse result is
    // unaffected.
    std::set<std::string> names;
    for (const TdsMaterial &mat : out->materials) names.insert(mat.name);
    for (const TdsMesh &m : out->meshes)
        for (const TdsMaterialGroup &g : m.material_groups)
            if (!names.count(g.material)) fmt_message(messages, FMT_WARNING, "TDSReadMSH_MAT_GROUP: material not found\n");
    // Files without a 0xB000 chunk only warn; the return value depends on damaged alone.
    if (!out->has_keyframer) fmt_message(messages, FMT_WARNING, "WARNING: No animation data in file.\n");
    return p.damaged ? -1 : 0;
}

long tds_triangle_count(const TdsFile &file)
{
    long n = 0;
    // faces holds three indices per triangle, so 36 entries count as 12 triangles.
    for (const TdsMesh &m : file.meshes) n += long(m.faces.size() / 3);
    return n;
}
