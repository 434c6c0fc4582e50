/*
 * Holds the generated files as a path-to-bytes map and turns the generator's models, canvases and
 * sample buffers into encoded files through the format writers. model_to_flt sets up a Converter,
 * fills its 1024-entry white palette and texture list, deduplicates all vertices, and then turns
 * root faces and child nodes into the file's node tree. face() reads the vertex map, so vertices()
 * must run first. Each put_* function stores a file only when its writer succeeds. On failure it
 * appends "path: messages" to Tree::errors and stores nothing.
 */
#include "tools/contentgen/output.h"

#include "formats/sgi.h"
#include "formats/wave.h"

#include <cmath>
#include <unordered_map>

namespace cg {

// Assignment replaces any bytes already stored under the same path, so a later put of one path
// wins.
void Tree::put(const std::string &path, std::vector<uint8_t> bytes) { files[path] = std::move(bytes); }

void Tree::put_text(const std::string &path, const std::string &text) {
    put(path, std::vector<uint8_t>(text.begin(), text.end()));
}

static void report(Tree &t, const std::string &path, const FmtMessages &msgs) {
    std::string s = path + ":";
    // All writer messages are joined on one line after the path, each preceded by a space.
    for (const FmtMessage &m : msgs) s += " " + m.text;
    t.errors.push_back(s);
}

namespace {

// Rounds to the nearest 1/64, e.g. 100.01 → 6400.64 → 6401 / 64 = 100.015625.
double q64(double v) { return std::round(v * 64) / 64; }

uint32_t packed(RGBA c) { return flt_abgr(c.r, c.g, c.b, c.a); }

struct Converter {
    const Model &m;
    FltFile f;
    // Keyed by the packed colour with alpha forced to 255, so faces differing only in alpha share
    // one palette slot.
    std::unordered_map<uint32_t, int> colour_index;
    // Maps each model vertex index to the index returned by flt_add_vertex; filled by vertices()
    // and read by face().
    std::vector<uint32_t> vmap;

    int colour_code(RGBA c) {
        uint32_t key = packed({c.r, c.g, c.b, 255});
        auto it = colour_index.find(key);
        int idx;
        if (it != colour_index.end()) {
            idx = it->second;
        } else if (colour_index.size() < 1023) {
            // New colours take slots 1 to 1023 in first-seen order, so the slot count reaches 1023
            // and f.colors must already hold 1024 entries, as model_to_flt assigns before any face
            // is built.
            idx = int(colour_index.size()) + 1;   // entry 0 stays white
            colour_index[key] = idx;
            f.colors[size_t(idx)] = key;
        } else {
            // palette full: the nearest entry (the packed colour stays exact)
            int best = 0;
            // The start value is far above the largest squared RGB distance (3·255² = 195075), so
            // the first entry always becomes the candidate.
            long bd = 1L << 40;
            for (auto &[k, i] : colour_index) {
                long dr = long(k & 255) - c.r, dg = long((k >> 8) & 255) - c.g, db = long((k >> 16) & 255) - c.b;
                long d = dr * dr + dg * dg + db * db;
                if (d < bd) { bd = d; best = i; }
            }
            idx = best;
        }
        // The slot index is scaled by 128 with 127 added, e.g. slot 3 gives code 511.
        return idx * 128 + 127;
    }

    FltNode face(const Face &fc) {
        FltNode n = flt_face();
        FltFace &ff = n.face();
        ff.draw_type = fc.m.two_sided ? FLT_DRAW_SOLID_TWO_SIDED : FLT_DRAW_SOLID_CULLED;
        ff.template_mode = fc.m.blend ? FLT_TEMPLATE_FIXED_ALPHA : FLT_TEMPLATE_FIXED;
        ff.texture = int16_t(fc.m.texture);
        ff.material = -1;
        // Opacity is clamped to [0, 1] and inverted, e.g. 0.85 → 0.15 · 65535 = 9830.25 → 9830.
        ff.transparency = uint16_t(std::lround(clamp01(1 - fc.m.opacity) * 65535));
        ff.flags = FLT_FACE_PACKED_COLOR | (fc.m.terrain ? FLT_FACE_TERRAIN : 0);
        ff.light_mode = fc.m.light;
        ff.packed_primary = packed({fc.m.colour.r, fc.m.colour.g, fc.m.colour.b, 255});
        ff.color_code = colour_code(fc.m.colour);
        // Each face index goes through vmap, so merged duplicate vertices are referenced by their
        // shared palette record.
        for (uint32_t v : fc.v) ff.vertices.push_back(vmap[v]);
        return n;
    }

    void node(const Node &src, std::vector<FltNode> &out) {
        FltNode n = src.kind == Node::Group ? flt_group(src.name) : flt_object(src.name);
        // A node's own faces come before its child nodes, and the recursion is depth-first, so the
        // output order follows the model tree.
        for (const Face &fc : src.faces) n.children.push_back(face(fc));
        for (const Node &c : src.children) node(c, n.children);
        out.push_back(std::move(n));
    }

    void vertices() {
        // identical vertices share one palette record
        std::map<std::tuple<double, double, double, float, float, float, float, float, uint32_t>, uint32_t> seen;
        vmap.resize(m.verts.size());
        for (size_t i = 0; i < m.verts.size(); ++i) {
            const Vertex &v = m.verts[i];
            FltVertex fv;
            fv.opcode = FLT_OP_VERTEX_CNT;
            fv.flags = FLT_VERTEX_PACKED_COLOR;
            // engine (x, y, z) -> file (x, -z, y)
            fv.xyz[0] = q64(v.p.x) + 0.0;
            fv.xyz[1] = q64(-v.p.z) + 0.0;
            fv.xyz[2] = q64(v.p.y) + 0.0;
            // Normals are quantised to 1/4096 and UVs to 1/8192 before keying, which bounds how
            // close two values must be to merge.
            fv.normal[0] = float(std::round(v.n.x * 4096) / 4096) + 0.0f;
            fv.normal[1] = float(std::round(-v.n.z * 4096) / 4096) + 0.0f;
            fv.normal[2] = float(std::round(v.n.y * 4096) / 4096) + 0.0f;
            fv.uv[0] = float(std::round(v.u * 8192) / 8192) + 0.0f;
            fv.uv[1] = float(std::round(v.v * 8192) / 8192) + 0.0f;
            fv.packed_color = packed(v.c);
            auto key = std::make_tuple(fv.xyz[0], fv.xyz[1], fv.xyz[2], fv.normal[0], fv.normal[1], fv.normal[2],
                                       fv.uv[0], fv.uv[1], fv.packed_color);
            auto it = seen.find(key);
            if (it != seen.end()) {
                vmap[i] = it->second;
            } else {
                uint32_t idx = flt_add_vertex(f, fv);
                seen.emplace(key, idx);
                vmap[i] = idx;
            }
        }
    }
};

} // namespace

FltFile model_to_flt(const Model &m) {
    // The converter starts with an empty palette map and vertex map; f is a reference into it so
    // the header and palette set here land in the returned file.
    Converter cv{m, {}, {}, {}};
    FltFile &f = cv.f;
    f.header.id = m.name;
    f.header.revision = 1580;
    f.header.units = FLT_UNITS_METRES;
    // All 1024 palette entries start white; slot 0 is never handed out, so white stays available
    // there.
    f.colors.assign(1024, flt_abgr(255, 255, 255));
    for (size_t i = 0; i < m.textures.size(); ++i) {
        FltTexture t;
        t.file = m.textures[i];
        t.pattern = int32_t(i);
        // Texture patterns are laid out in rows of eight, 64 apart, e.g. texture 9 sits at (64,
        // 64).
        t.x = int32_t(i % 8) * 64;
        t.y = int32_t(i / 8) * 64;
        f.textures.push_back(t);
    }
    cv.vertices();
    // Faces directly on the model root become top-level face nodes, not children of a group.
    for (const Face &fc : m.root.faces) f.nodes.push_back(cv.face(fc));
    for (const Node &c : m.root.children) cv.node(c, f.nodes);
    return f;
}

void put_flt(Tree &t, const std::string &path, const Model &m) {
    FltFile f = model_to_flt(m);
    std::vector<uint8_t> out;
    FmtMessages msgs;
    if (flt_write(f, &out, &msgs) != 0) {
        report(t, path, msgs);
        return;
    }
    // The triangle count is recorded only after a successful write, so failed models never appear
    // in the count table.
    t.triangles[path] = m.triangles();
    t.put(path, std::move(out));
}

void put_sgi(Tree &t, const std::string &path, const Canvas &c, int components) {
    SgiImage img;
    img.width = c.w;
    img.height = c.h;
    img.channels = components;
    img.pixels = canvas_bytes(c, components);
    size_t slash = path.find_last_of('/');
    // The image name is the part after the last slash, or the whole path when there is none.
    img.name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::vector<uint8_t> out;
    FmtMessages msgs;
    if (sgi_write(img, SgiWriteOptions{}, &out, &msgs) != 0) {
        report(t, path, msgs);
        return;
    }
    t.put(path, std::move(out));
}

std::vector<uint8_t> encode_3df(Tree &t, const std::string &path, const Canvas &c, const char *format) {
    TdfTexture tex;
    FmtMessages msgs;
    std::vector<uint8_t> rgba = canvas_rgba_bottom_up(c);
    TdfEncodeOptions opt;
    opt.dither = true;
    std::vector<uint8_t> out;
    // Either the encode or the write step failing takes the same error path, with all messages
    // gathered so far.
    if (tdf_encode(c.w, c.h, rgba, tdf_format_from_name(format), opt, &tex, &msgs) != 0 ||
        tdf_write(tex, &out, &msgs) != 0) {
        report(t, path, msgs);
        // An empty vector signals failure to the caller, which is why put_3df stores only
        // non-empty output.
        return {};
    }
    return out;
}

void put_3df(Tree &t, const std::string &path, const Canvas &c, const char *format) {
    std::vector<uint8_t> out = encode_3df(t, path, c, format);
    if (!out.empty()) t.put(path, std::move(out));
}

void put_wave(Tree &t, const std::string &path, const std::vector<int16_t> &samples, int channels, int rate) {
    // This path has no error check; whatever wave_write_pcm16 returns is stored.
    t.put(path, wave_write_pcm16(channels, rate, samples));
}

} // namespace cg
