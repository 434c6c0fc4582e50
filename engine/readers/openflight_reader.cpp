// OpenFlight reader: the in-memory form of a file (formats/openflight.h)
// turned into the model form of the builder (model.h). Node matrices and
// replication are baked into the vertices, file units become metres and file
// axes (Z up, +Y forward) become engine axes: (x, y, z) -> (x, z, -y).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "engine/cmd/cms.h"
#include "engine/cmd/filespec.h"
#include "engine/cmd/import.h"
#include "engine/core/message.h"
#include "engine/core/obd.h"
#include "engine/core/settings.h"
#include "engine/media/texture.h"
#include "engine/readers/directives.h"
#include "engine/readers/model.h"
#include "engine/readers/readers.h"
#include "engine/readers/textures.h"
#include "formats/file.h"
#include "formats/openflight.h"

namespace {

// A transform from a node's local coordinates (in its file's units) to the
// model in metres, file axes, row vectors (p' = p M). The normal matrix is
// the inverse transpose of the 3 x 3 part.
struct Xform {
    // Row-major 4 x 4 matrix for row vectors: rows 0..2 hold the linear part and row 3 (m[12..14])
    // the translation, so p' = p M.
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Inverse transpose of the 3 x 3 part, kept in step with m by update_normal; used only by
    // normal().
    double n[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // True when the 3 x 3 part has a negative determinant (a mirror); emit then reverses polygons
    // so their front stays counter-clockwise.
    bool flips = false;

    // Uniform scale on the diagonal m[0], m[5], m[10]; n stays the identity, which is enough
    // because normal() rescales its result to unit length.
    static Xform scale(double s)
    {
        Xform x;
        for (int i = 0; i < 3; i++) x.m[5 * i] = s;
        return x;
    }
    // this = a x this (a applied first).
    void premultiply(const double a[16])
    {
        // out = a x m: with row vectors a point goes through a first and then through the old
        // transform.
        double out[16];
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++) {
                double s = 0;
                for (int k = 0; k < 4; k++) s += a[4 * i + k] * m[4 * k + j];
                out[4 * i + j] = s;
            }
        // The normal matrix and the flip flag are derived from m, so every change to m must be
        // followed by update_normal.
        memcpy(m, out, sizeof m);
        update_normal();
    }
    void update_normal()
    {
        // c_ij are the cofactors of the 3 x 3 part; det is expanded along row 0 with them.
        const double *a = m;  // rows 0..2, columns 0..2 at a[4 i + j]
        double c00 = a[5] * a[10] - a[6] * a[9], c01 = a[6] * a[8] - a[4] * a[10], c02 = a[4] * a[9] - a[5] * a[8];
        double c10 = a[2] * a[9] - a[1] * a[10], c11 = a[0] * a[10] - a[2] * a[8], c12 = a[1] * a[8] - a[0] * a[9];
        double c20 = a[1] * a[6] - a[2] * a[5], c21 = a[2] * a[4] - a[0] * a[6], c22 = a[0] * a[5] - a[1] * a[4];
        double det = a[0] * c00 + a[1] * c01 + a[2] * c02;
        // Recomputed from scratch each time, so a later mirror can cancel an earlier one (two
        // mirrors give det > 0).
        flips = det < 0;
        // Inverse transpose = cofactor matrix / det; the length is fixed later.
        double s = det != 0 ? 1.0 / det : 0.0;
        double cof[9] = {c00, c01, c02, c10, c11, c12, c20, c21, c22};
        for (int i = 0; i < 9; i++) n[i] = cof[i] * s;
    }
    void point(const double p[3], float out[3]) const
    {
        double q[3];
        // Transform in file axes, then swap to engine axes: file (1, 2, 3) becomes engine (1, 3,
        // -2).
        for (int j = 0; j < 3; j++) q[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
        out[0] = float(q[0]);
        out[1] = float(q[2]);
        out[2] = float(-q[1]);
    }
    void direction(const double d[3], double out[3]) const
    {
        // Only the linear part, no translation, and the result stays in file axes; callers swap
        // axes themselves (see articulation).
        for (int j = 0; j < 3; j++) out[j] = d[0] * m[j] + d[1] * m[4 + j] + d[2] * m[8 + j];
    }
    void normal(const float v[3], float out[3]) const
    {
        double q[3];
        // Length is computed in double before the axis swap; a zero result keeps len 1 so the
        // output is the zero vector rather than NaN.
        for (int j = 0; j < 3; j++) q[j] = v[0] * n[j] + v[1] * n[3 + j] + v[2] * n[6 + j];
        double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        if (len == 0) len = 1;
        out[0] = float(q[0] / len);
        out[1] = float(q[2] / len);
        out[2] = float(-q[1] / len);
    }
    // Applies a node's own matrix, when it has one, before this transform.
    void apply_matrix_of(const FltNode &node)
    {
        // Matrices of any other size are ignored, so a node without a matrix leaves the transform
        // unchanged.
        if (node.matrix.size() != 16) return;
        double local[16];
        for (int i = 0; i < 16; i++) local[i] = node.matrix[size_t(i)];
        premultiply(local);
    }
};

// One file of the model: the top-level file or an external reference.
struct FileContext {
    std::unique_ptr<FltFile> file;
    std::string path;
    double units = 1.0;
    // Filled by collect_instances for the whole node tree; the pointers point into `file` and are
    // valid only while this context lives.
    std::map<int, const FltNode *> instances;        // instance definitions by number
    // Caches misses too (null), so a missing palette entry is warned about once per pattern and
    // file.
    std::map<int32_t, GV_Txr *> textures;            // by pattern index (null: none usable)
    std::map<int32_t, const FltMaterial *> materials;
    int unplaceable_faces = 0;                       // dropped: a vertex not finite once placed
};

// What holds while one node's subtree is converted.
struct State {
    // The file whose vertex palette, units and instance definitions the current nodes use;
    // external_ref switches it to the referenced file.
    FileContext *geometry;        // vertices, units, instances
    // The palette pointers may differ from geometry: an external reference without its override
    // bit keeps the parent's palette.
    FileContext *colors;          // palette owners (external references may use the parent's)
    FileContext *materials;
    FileContext *textures;
    // Local-to-model transform accumulated down the tree; units scaling and node matrices are
    // already folded in.
    Xform xf;
    // Product of the transparencies of all enclosing objects, applied to face and vertex alpha.
    float object_alpha = 1.0f;
    bool unlit = false;           // object flag "do not illuminate"
    bool terrain = false;         // "#geometry"
    bool outline = false;         // "#outline"
    // Decal depth: incremented once per subface level, copied into RdrFace::subface_level (capped
    // at 255).
    int subface = 0;
    // Nesting of instance references; instance_ref stops at 32 to break self-referencing
    // definitions.
    int instance_depth = 0;
};

struct Options {
    bool lod_0_only = false;
    bool no_templates = false;
    bool nl_break = false;
    bool extref_suppress = false;
    bool extref_ignore_previous = false;
    bool extref_force_object = false;
    // Read once per conversion from the engine settings; any nonzero value means on.
    void read()
    {
        lod_0_only = GV_setting_int(GVS_MGL_LOD_0_ONLY) != 0;
        no_templates = GV_setting_int(GVS_MGL_NO_TEMPLATES) != 0;
        nl_break = GV_setting_int(GVS_MGL_DIR_NL_BREAK) != 0;
        extref_suppress = GV_setting_int(GVS_MGL_EXTREF_SUPPRESS_CALLS) != 0;
        extref_ignore_previous = GV_setting_int(GVS_MGL_EXTREF_IGNORE_PREVIOUS) != 0;
        extref_force_object = GV_setting_int(GVS_MGL_EXTREF_FORCE_OBJECT) != 0;
    }
};

// Sets a variable for the duration of a conversion and restores it.
struct EnvGuard {
    std::string name;
    bool had;
    std::string old;
    // Records whether the variable existed and its old value before overwriting it with setenv.
    EnvGuard(const char *n, const std::string &value) : name(n)
    {
        const char *v = getenv(n);
        had = v != nullptr;
        if (had) old = v;
        setenv(n, value.c_str(), 1);
    }
    // Restores the old value, or removes the variable if it did not exist; nested guards restore
    // in reverse order of construction.
    ~EnvGuard()
    {
        if (had) setenv(name.c_str(), old.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

// Directory of `path` without its final slash, e.g. "models/tank.flt" gives "models"; a bare file
// name gives "."; the root "/" keeps its slash because size is 1.
std::string directory_for_search(const std::string &path)
{
    std::string dir = rdr_file_dir(GVU_efs_native_path(path));
    if (dir.empty()) return ".";
    if (dir.size() > 1) dir.pop_back();
    return dir;
}

void set_rgba(float out[4], float r, float g, float b, float a)
{
    out[0] = r, out[1] = g, out[2] = b, out[3] = a;
}

// Red in the low byte, alpha in the high byte: 0x80FF0000 gives r 0, g 0, b 1, a 128/255 (about
// 0.502).
void unpack(uint32_t abgr, float out[4])
{
    set_rgba(out, (abgr & 0xFF) / 255.0f, ((abgr >> 8) & 0xFF) / 255.0f, ((abgr >> 16) & 0xFF) / 255.0f,
             ((abgr >> 24) & 0xFF) / 255.0f);
}

// How a face (or mesh) is drawn.
struct Look {
    float color[4];
    bool vertex_colors;
    bool lit;
    bool two_sided;
    bool blend;
    uint8_t kind;
    GV_Txr *texture;
    const FltMaterial *material;
};

struct Converter {
    const GV_ImportRequest *rq;
    Options opt;
    // Average of the request's three scale factors; used for LOD switch distances, which are
    // scalar.
    float mean_scale = 1.0f;
    bool ignore_color = false, shading = false, texture_on = true, mtl_retain = false, retain_comments = false;
    // Owns every loaded file; contexts in `loaded` and State pointers refer into this vector's
    // elements.
    std::vector<std::unique_ptr<FileContext>> files;
    // Keyed by resolved path; skipped on lookup when extref_ignore_previous is set, so each
    // reference then reloads its file.
    std::map<std::string, FileContext *> loaded;       // external references by path
    // Stack of resolved paths currently being converted, used to detect reference cycles and to
    // cap nesting at 16.
    std::vector<std::string> open_files;               // external references being converted
    // Shared vertex buffer reused by face, mesh and light_points; each clears it first, and emit
    // may reverse it in place.
    std::vector<RdrVertex> scratch;
    // Sum of directive parse results from fill.
    int errors = 0;

    // --- Files ---------------------------------------------------------------

    FileContext *adopt(std::unique_ptr<FltFile> file, const std::string &path)
    {
        // Builds a context for a parsed file: units scale from the header, instance table,
        // material table, then optional engine materials.
        auto ctx = std::make_unique<FileContext>();
        ctx->file = std::move(file);
        ctx->path = path;
        ctx->units = flt_unit_scale(ctx->file->header.units);
        collect_instances(ctx.get(), ctx->file->nodes);
        // Pointers into file->materials; they stay valid because the FltFile is owned by the
        // context and not modified afterwards.
        for (const FltMaterial &m : ctx->file->materials) ctx->materials[m.index] = &m;
        // Engine materials are defined only with mtl_retain; otherwise materials only tint face
        // colours in look().
        if (mtl_retain) define_materials(*ctx);
        files.push_back(std::move(ctx));
        return files.back().get();
    }

    // Depth-first over children (not subfaces); a later definition with the same number replaces
    // an earlier one.
    void collect_instances(FileContext *ctx, const std::vector<FltNode> &nodes)
    {
        for (const FltNode &n : nodes) {
            if (n.kind() == FLT_INSTANCE_DEF) ctx->instances[std::get<FltInstanceDef>(n.body).number] = &n;
            collect_instances(ctx, n.children);
        }
    }

    void define_materials(const FileContext &ctx)
    {
        std::string root = rdr_file_root(ctx.path);
        for (const FltMaterial &m : ctx.file->materials) {
            // An unnamed material gets the file root plus its index, e.g. "tank_mtl3" for index 3
            // of "tank.flt".
            std::string name = m.name.empty() ? root + "_mtl" + std::to_string(m.index) : m.name;
            rdr_define_material(name, {m.ambient, m.diffuse, m.specular, m.emissive, m.shininess, m.alpha});
        }
    }

    // --- Palettes ------------------------------------------------------------

    GV_Txr *texture(FileContext *ctx, int32_t pattern)
    {
        // Texturing off or a negative pattern (no texture) returns null without touching the
        // cache.
        if (!texture_on || pattern < 0) return nullptr;
        auto it = ctx->textures.find(pattern);
        if (it != ctx->textures.end()) return it->second;
        GV_Txr *txr = nullptr;
        const FltTexture *entry = nullptr;
        // No break: when several palette entries share a pattern, the last one is used.
        for (const FltTexture &t : ctx->file->textures)
            if (t.pattern == pattern) entry = &t;
        // The texture file name is resolved relative to the file that owns the palette, using the
        // OpenFlight texture search path.
        if (entry) txr = rdr_texture(entry->file, ctx->path, GVU_EFS_OPENFLIGHT_TEXTURE_PATH);
        else
            G_msg(stderr, G_MSG_SEV_WARNING, 0, "%s: no texture palette entry %d\n", ctx->path.c_str(), pattern);
        // Stored even when null, so failed lookups are not retried for this file.
        ctx->textures[pattern] = txr;
        return txr;
    }

    // Negative indices mean no material; unknown indices also give null.
    const FltMaterial *material(FileContext *ctx, int32_t index)
    {
        if (index < 0) return nullptr;
        auto it = ctx->materials.find(index);
        return it == ctx->materials.end() ? nullptr : it->second;
    }

    Look look(const FltFace &f, const State &st)
    {
        // Value-initialised so every field starts at zero/false/null before being set below.
        Look l{};
        l.texture = texture(st.textures, f.texture);
        l.material = material(st.materials, f.material);
        // Colour of the face (texture white, packed colour, colour code),
        // its transparency and its object's.
        flt_face_rgba(*st.colors->file, f, l.color);
        // ignore_color whitens RGB but keeps alpha, so transparency still applies.
        if (ignore_color) l.color[0] = l.color[1] = l.color[2] = 1.0f;
        l.color[3] *= st.object_alpha;
        // Lit only for the two lit light modes, and never under an object flagged "do not
        // illuminate".
        l.lit = (f.light_mode == FLT_LIGHT_FACE_COLOR_LIT || f.light_mode == FLT_LIGHT_VERTEX_COLOR_LIT) && !st.unlit;
        // shading turns on per-vertex colours for any light mode unless colours are ignored.
        l.vertex_colors = !ignore_color && (f.light_mode == FLT_LIGHT_VERTEX_COLOR ||
                                            f.light_mode == FLT_LIGHT_VERTEX_COLOR_LIT || shading);
        // Diffuse tints RGB only for lit faces; material alpha below applies whether or not the
        // face is lit.
        if (l.lit && l.material)
            for (int k = 0; k < 3; k++) l.color[k] *= l.material->diffuse[k];
        if (l.material) l.color[3] *= l.material->alpha;
        // no_templates treats every face as template mode 0 (no billboard/alpha template).
        int templ = opt.no_templates ? 0 : f.template_mode;
        // Template modes 2 and above force two-sided drawing; any nonzero mode forces blending.
        l.two_sided = f.draw_type == FLT_DRAW_SOLID_TWO_SIDED || templ >= 2;
        l.blend = l.color[3] < 1.0f || templ != 0;
        // A texture with transparent texels also forces blending, even for an opaque face colour.
        l.blend = l.blend || rdr_texture_transparent(l.texture);
        switch (f.draw_type) {
        case FLT_DRAW_WIRE_CLOSED: l.kind = RDR_LINE_LOOP; break;
        case FLT_DRAW_WIRE_OPEN: l.kind = RDR_LINE_STRIP; break;
        case FLT_DRAW_LIGHT_OMNI: case FLT_DRAW_LIGHT_UNI: case FLT_DRAW_LIGHT_BI: l.kind = RDR_POINTS; break;
        default: l.kind = RDR_POLYGON; break;
        }
        // An "#outline" directive above turns filled polygons into closed outlines; lines and
        // points are unchanged.
        if (st.outline && l.kind == RDR_POLYGON) l.kind = RDR_LINE_LOOP;
        return l;
    }

    void vertex_color(const FltFace &f, const FltVertex &v, const Look &l, const State &st, float out[4])
    {
        // Without vertex colours every vertex takes the face colour computed by look().
        if (!l.vertex_colors) {
            memcpy(out, l.color, 4 * sizeof(float));
            return;
        }
        // Vertex colour from the palette owner, then the object alpha; material diffuse and alpha
        // apply only for lit faces here.
        flt_vertex_rgba(*st.colors->file, f, v, out);
        out[3] *= st.object_alpha;
        if (l.lit && l.material) {
            for (int k = 0; k < 3; k++) out[k] *= l.material->diffuse[k];
            out[3] *= l.material->alpha;
        }
    }

    // --- Faces ---------------------------------------------------------------

    static bool finite(const std::vector<RdrVertex> &v)
    {
        // Checks positions only; normals, colours and UVs are not examined.
        for (const RdrVertex &x : v)
            if (!std::isfinite(x.pos[0]) || !std::isfinite(x.pos[1]) || !std::isfinite(x.pos[2])) return false;
        return true;
    }

    // Adds a face of vertices in model coordinates. One whose vertices are
    // not all finite (infinite or beyond single precision once placed) is
    // dropped and counted for its file's message.
    void emit(RdrNode &out, const Look &l, const State &st, bool has_normals, std::vector<RdrVertex> &v, bool terrain)
    {
        RdrFace f;
        f.kind = l.kind;
        // Degenerate faces are downgraded: a single vertex becomes a point, two vertices of a
        // polygon become one line.
        if (v.size() == 1) f.kind = RDR_POINTS;
        else if (v.size() == 2 && f.kind == RDR_POLYGON) f.kind = RDR_LINE_STRIP;
        // Empty faces (all indices out of range) return before the finite check, so they are not
        // counted as dropped.
        if (v.empty()) return;
        if (!finite(v)) {
            st.geometry->unplaceable_faces++;
            return;
        }
        f.terrain = terrain;
        f.lit = l.lit;
        f.two_sided = l.two_sided;
        f.texture = l.texture;
        f.has_normals = has_normals;
        // Levels above 255 are clamped to fit the uint8_t field.
        f.subface_level = uint8_t(std::min(st.subface, 255));
        // Points from faces get size 3; light_points sets its own size.
        f.point_size = f.kind == RDR_POINTS ? 3.0f : 1.0f;
        bool translucent = false;
        // Any vertex with alpha below 1 makes the whole face blended.
        for (const RdrVertex &x : v) translucent = translucent || x.color[3] < 1.0f;
        f.blend = l.blend || translucent;
        // Only polygons need their winding restored after a mirror; lines and points have no
        // front.
        if (st.xf.flips && f.kind == RDR_POLYGON) std::reverse(v.begin(), v.end());
        out.add_face(f, v.data(), uint32_t(v.size()));
    }

    void face(const FltNode &n, RdrNode &out, const State &st)
    {
        // Hidden faces skip their own geometry but their children and subfaces are still converted
        // below.
        const FltFace &f = n.face();
        if (!(f.flags & FLT_FACE_HIDDEN)) {
            Look l = look(f, st);
            const std::vector<FltVertex> &pal = st.geometry->file->vertices;
            scratch.clear();
            // True only if the face has vertices and every one of them is a vertex record type
            // that carries a normal.
            bool normals = !f.vertices.empty();
            for (uint32_t index : f.vertices) {
                // Indices past the vertex palette are skipped silently, which can turn a polygon
                // into a line or a point in emit.
                if (index >= pal.size()) continue;
                const FltVertex &fv = pal[index];
                RdrVertex v;
                st.xf.point(fv.xyz, v.pos);
                st.xf.normal(fv.normal, v.normal);
                vertex_color(f, fv, l, st, v.color);
                v.uv[0] = fv.uv[0];
                v.uv[1] = fv.uv[1];
                bool has_normal = fv.opcode == FLT_OP_VERTEX_CN || fv.opcode == FLT_OP_VERTEX_CNT ||
                                  fv.opcode == FLT_OP_OLD_VERTEX_COLOR_NORMAL;
                normals = normals && has_normal;
                scratch.push_back(v);
            }
            // Terrain comes from the face's own flag or from an enclosing "#geometry" directive.
            emit(out, l, st, normals, scratch, (f.flags & FLT_FACE_TERRAIN) || st.terrain);
        }
        // Anything under the face belongs to the face's node; subfaces are
        // decals one level up.
        children(n.children, out, st);
        // Only subfaces get the raised level; nested subfaces go one level deeper each time
        // through node().
        State sub = st;
        sub.subface++;
        for (const FltNode &s : n.subfaces) node(s, out, sub);
    }

    void mesh(const FltNode &n, RdrNode &out, const State &st)
    {
        const FltMesh &m = n.mesh();
        if (m.attributes.flags & FLT_FACE_HIDDEN) return;
        Look l = look(m.attributes, st);
        const FltVertexPool &p = m.pool;
        // Pool mask bits say which per-vertex arrays exist: positions, colour codes, packed
        // colours, normals, then one bit per UV layer.
        bool has_pos = p.mask & 0x80000000u, has_code = p.mask & 0x40000000u, has_packed = p.mask & 0x20000000u;
        bool has_normal = p.mask & 0x10000000u;
        // Counts the eight UV layer bits; UVs are interleaved per vertex with stride 2 x layers,
        // and only the first layer is used.
        int layers = 0;
        for (int k = 0; k < 8; k++)
            if (p.mask & (0x08000000u >> k)) layers++;
        // A pool without positions yields no geometry at all.
        if (!has_pos) return;
        auto vertex = [&](uint32_t i) {
            RdrVertex v{};
            st.xf.point(&p.positions[3 * size_t(i)], v.pos);
            if (has_normal) st.xf.normal(&p.normals[3 * size_t(i)], v.normal);
            memcpy(v.color, l.color, sizeof v.color);
            // Pool colours replace the face colour only when the look wants vertex colours and the
            // pool has a colour for this index.
            if (l.vertex_colors && (has_code || has_packed) && i < p.colors.size()) {
                uint32_t c = p.colors[i];
                if (has_packed) {
                    unpack(c, v.color);
                } else {
                    // Colour codes hold the palette code in the low 24 bits and alpha in the high
                    // byte.
                    flt_color_code_rgba(*st.colors->file, int32_t(c & 0xFFFFFF), v.color);
                    v.color[3] = (c >> 24) / 255.0f;
                }
                v.color[3] *= l.color[3];
            }
            if (layers > 0) {
                v.uv[0] = p.uvs[2 * size_t(layers) * i];
                v.uv[1] = p.uvs[2 * size_t(layers) * i + 1];
            }
            return v;
        };
        bool terrain = (m.attributes.flags & FLT_FACE_TERRAIN) || st.terrain;
        // Emits one face from an explicit index list through the shared scratch buffer.
        auto polygon = [&](std::initializer_list<uint32_t> idx) {
            scratch.clear();
            for (uint32_t i : idx) scratch.push_back(vertex(i));
            emit(out, l, st, has_normal, scratch, terrain);
        };
        for (const FltMeshPrimitive &prim : m.primitives) {
            const std::vector<uint32_t> &ix = prim.indices;
            size_t count = ix.size();
            switch (prim.type) {
            case FLT_PRIM_TRIANGLE_STRIP:
                // Odd triangles swap their first two indices to keep one winding: indices 0..4
                // give (0,1,2), (2,1,3), (2,3,4).
                for (size_t i = 0; i + 2 < count; i++)
                    if (i % 2 == 0) polygon({ix[i], ix[i + 1], ix[i + 2]});
                    else polygon({ix[i + 1], ix[i], ix[i + 2]});
                break;
            case FLT_PRIM_TRIANGLE_FAN:
                // Fan around the first index: 0..4 give (0,1,2), (0,2,3), (0,3,4).
                for (size_t i = 1; i + 1 < count; i++) polygon({ix[0], ix[i], ix[i + 1]});
                break;
            case FLT_PRIM_QUAD_STRIP:
                // Each step of two makes a quad with the second pair reversed to go round the
                // outline: 0..5 give (0,1,3,2), (2,3,5,4).
                for (size_t i = 0; i + 3 < count; i += 2) polygon({ix[i], ix[i + 1], ix[i + 3], ix[i + 2]});
                break;
            case FLT_PRIM_POLYGON:
                // The whole index list is one face; emit downgrades one or two vertices.
                if (count > 0) {
                    scratch.clear();
                    for (uint32_t i : ix) scratch.push_back(vertex(i));
                    emit(out, l, st, has_normal, scratch, terrain);
                }
                break;
            // Other primitive types are ignored.
            default:
                break;
            }
        }
    }

    void light_points(const std::vector<uint32_t> &vertices, float size, RdrNode &out, const State &st)
    {
        const std::vector<FltVertex> &pal = st.geometry->file->vertices;
        scratch.clear();
        for (uint32_t index : vertices) {
            // Out-of-range palette indices are skipped, as in face().
            if (index >= pal.size()) continue;
            const FltVertex &fv = pal[index];
            RdrVertex v{};
            st.xf.point(fv.xyz, v.pos);
            st.xf.normal(fv.normal, v.normal);
            // Light point colours come straight from the vertices (packed or colour code), not
            // from any face look.
            if (fv.flags & FLT_VERTEX_PACKED_COLOR) unpack(fv.packed_color, v.color);
            else flt_color_code_rgba(*st.colors->file, fv.color_code, v.color);
            scratch.push_back(v);
        }
        // A light point without usable vertices adds nothing and is not counted as dropped.
        if (scratch.empty()) return;
        if (!finite(scratch)) {
            st.geometry->unplaceable_faces++;
            return;
        }
        RdrFace f;
        f.kind = RDR_POINTS;
        // The record's maximum pixel size, clamped to 1..16; attributes other than kind and size
        // keep RdrFace defaults (unlit, one-sided).
        f.point_size = std::clamp(size, 1.0f, 16.0f);
        out.add_face(f, scratch.data(), uint32_t(scratch.size()));
    }

    // --- Structure -----------------------------------------------------------

    // Converts a list of sibling records into `out` (structural ones become
    // children of it, faces its faces).
    void children(const std::vector<FltNode> &nodes, RdrNode &out, const State &st)
    {
        // With lod_0_only only one LOD among these siblings survives: the one with the smallest
        // switch-out distance (the first on ties).
        const FltNode *only_lod = nullptr;
        if (opt.lod_0_only) {
            for (const FltNode &n : nodes)
                if (n.kind() == FLT_LOD && (!only_lod || n.lod().switch_out < only_lod->lod().switch_out))
                    only_lod = &n;
        }
        for (const FltNode &n : nodes) {
            if (only_lod && n.kind() == FLT_LOD && &n != only_lod) continue;
            // The surviving LOD is converted with lod_always, so it gets no switch distances and
            // is always shown.
            node(n, out, st, &n == only_lod);
        }
    }

    // The state under a leaf's own matrix: OpenSceneGraph writes the
    // transform of a part as a matrix after each of its faces.
    static const State &own_matrix(const FltNode &n, const State &st, State &moved)
    {
        // Returns st itself when there is no matrix; otherwise a copy in `moved`, which the caller
        // owns and which must outlive the use.
        if (n.matrix.size() != 16) return st;
        moved = st;
        moved.xf.apply_matrix_of(n);
        return moved;
    }

    void node(const FltNode &n, RdrNode &out, const State &st, bool lod_always = false)
    {
        // Storage for own_matrix; it lives until node returns, covering the face/mesh/light point
        // conversion.
        State moved;
        switch (n.kind()) {
        case FLT_FACE: face(n, out, own_matrix(n, st, moved)); return;
        case FLT_MESH: mesh(n, out, own_matrix(n, st, moved)); return;
        case FLT_LIGHT_POINT:
            light_points(n.light_point().vertices, n.light_point().max_pixel_size, out, own_matrix(n, st, moved));
            return;
        case FLT_INDEXED_LIGHT_POINT:
            light_points(std::get<FltIndexedLightPoint>(n.body).vertices, 3.0f, out, own_matrix(n, st, moved));
            return;
        case FLT_EXTERNAL_REF: external_ref(n, out, st); return;
        case FLT_INSTANCE_DEF: return;  // used by its references
        case FLT_INSTANCE_REF: instance_ref(n, out, st); return;
        case FLT_LIGHT_SOURCE: return;  // scene lights are the application's
        case FLT_RAW_NODE: {
            uint16_t op = std::get<FltRawNode>(n.body).opcode;
            if (op == 55) {  // binary separating plane: its children are ordinary geometry
                children(n.children, out, st);
                return;
            }
            G_msg(stderr, G_MSG_SEV_WARNING, 0, "%s: invalid opcode seen in mgl_group_process: %s = %d\n",
                  st.geometry->path.c_str(), flt_opcode_name(op).c_str(), int(op));
            return;
        }
        // Every other kind (groups, objects, LODs, DOFs, switches, light point systems) becomes a
        // child node.
        default: structural(n, out, st, lod_always); return;
        }
    }

    static const char *kind_word(const FltNode &n)
    {
        switch (n.kind()) {
        case FLT_OBJECT: return "object";
        case FLT_LOD: return "lod";
        case FLT_DOF: return "artic";
        case FLT_SWITCH: return "switch";
        case FLT_GROUP: {
            uint32_t f = n.group().flags;
            // Groups with any of these three flag bits are named as animations, and fill then
            // shows only their first child.
            return f & (0x40000000u | 0x20000000u | 0x02000000u) ? "anim" : "group";
        }
        default: return "group";
        }
    }

    // Groups, objects, LODs, DOFs, switches and light point systems.
    void structural(const FltNode &n, RdrNode &out, const State &st, bool lod_always)
    {
        // replicate n gives n + 1 copies; 0 or negative means a single copy.
        int copies = n.replicate > 0 ? n.replicate + 1 : 1;
        bool has_matrix = n.matrix.size() == 16;
        double local[16];
        if (has_matrix)
            for (int i = 0; i < 16; i++) local[i] = n.matrix[size_t(i)];
        for (int k = 0; k < copies; k++) {
            State s = st;
            // Copy k of a replicated node is moved by the matrix k times;
            // a node that is not replicated is moved once.
            if (has_matrix) {
                // For replicate 2: copy 0 unmoved, copy 1 moved once, copy 2 moved twice.
                int times = n.replicate > 0 ? k : 1;
                s.xf = st.xf;
                for (int t = 0; t < times; t++) s.xf.premultiply(local);
            }
            out.children.emplace_back();
            RdrNode &r = out.children.back();
            // Copy 0 keeps the file's name and kind; further copies are unnamed "replic" nodes, so
            // the builder generates their names.
            if (k == 0) {
                r.name = n.name;
                r.kind = kind_word(n);
            } else {
                r.kind = "replic";
                r.replica = k;
            }
            // s is passed by reference so that object alpha, unlit and directive flags set in fill
            // reach this copy's children only.
            fill(n, r, s, lod_always);
        }
    }

    void fill(const FltNode &n, RdrNode &r, State &s, bool lod_always)
    {
        std::string comment;
        // All comment records of the node joined with newlines.
        for (const std::string &c : n.comments) comment += (comment.empty() ? "" : "\n") + c;
        switch (n.kind()) {
        case FLT_OBJECT: {
            const FltObject &o = n.object();
            // Transparency 0..65535 scales alpha by 1 - t/65535: 32768 multiplies it by about 0.5.
            s.object_alpha *= 1.0f - o.transparency / 65535.0f;
            if (o.flags & 0x10000000u) s.unlit = true;
            break;
        }
        case FLT_LOD: {
            const FltLod &lod = n.lod();
            // LOD nodes always stay definitions, even when structure merges.
            r.keep = true;
            if (!lod_always) {
                // Distances are in file units; they become model units through the file's units
                // scale and the mean request scale.
                double factor = s.geometry->units * mean_scale;
                r.has_lod = true;
                // switch_out is the near distance and switch_in the far one: switch_out 0,
                // switch_in 1000, units 1, mean scale 2 give near 0 and far 2000.
                r.lod_near = float(lod.switch_out * factor);
                r.lod_far = float(lod.switch_in * factor);
                // Written with negations so NaN distances also warn; the values are kept anyway.
                if (!(r.lod_far > r.lod_near) || !(r.lod_far > 0))
                    G_msg(stderr, G_MSG_SEV_WARNING, 0, "%s: useless LOD switch distances: near=%g, far=%g\n",
                          s.geometry->path.c_str(), double(r.lod_near), double(r.lod_far));
            }
            break;
        }
        case FLT_DOF: {
            // A DOF's frame and limits are turned into directive text and parsed with the node's
            // comments.
            std::string d = flt_dof_directive(n.dof());
            comment += (comment.empty() ? "" : "\n") + d;
            break;
        }
        default: break;
        }
        r.comment = comment;
        if (!comment.empty()) {
            FltDirectives dir;
            // Messages name the node, or the file when the node has no name.
            errors += flt_parse_directives(comment, n.name.empty() ? s.geometry->path : n.name, opt.nl_break, &dir);
            if (dir.articulation.present) {
                r.has_articulation = true;
                r.articulation = articulation(dir.articulation, s);
            }
            r.alpha_method = dir.alpha_method;
            // "#geometry" and "#outline" are inherited: once set above, children cannot turn them
            // off.
            s.terrain = s.terrain || dir.geometry;
            s.outline = s.outline || dir.outline;
        }
        // Children, with the visibility of switch masks and animation frames.
        const FltSwitch *sw = n.kind() == FLT_SWITCH ? &n.switch_() : nullptr;
        // Compares against the kind word chosen by kind_word.
        bool animation = !strcmp(r.kind, "anim");
        int index = 0;
        for (const FltNode &c : n.children) {
            bool shown = true;
            if (sw) {
                uint32_t word = 0;
                // Bit `index` of the current mask: with 2 words per mask, mask 1 and child 33 read
                // word 3, bit 1.
                size_t at = size_t(sw->current_mask) * size_t(sw->words_per_mask) + size_t(index / 32);
                // Any out-of-range mask number, word or array position reads as 0, hiding the
                // child.
                if (sw->current_mask < uint32_t(INT32_MAX) && size_t(index / 32) < size_t(sw->words_per_mask) &&
                    at < sw->masks.size())
                    word = sw->masks[at];
                shown = (word >> (index % 32)) & 1;
            } else if (animation) {
                // Animation groups show only their first frame.
                shown = index == 0;
            }
            index++;
            size_t before = r.children.size();
            // Hidden faces and meshes produce nothing; other hidden children are converted and
            // marked invisible.
            if (!shown && (c.kind() == FLT_FACE || c.kind() == FLT_MESH)) continue;  // a hidden face is dropped
            node(c, r, s);
            // Only nodes appended to r.children are marked; geometry added to r's own faces by
            // other hidden records is not.
            if (!shown)
                for (size_t i = before; i < r.children.size(); i++) r.children[i].visible = false;
        }
    }

    // A directive's articulation (file frame, units and axes) in engine terms.
    RdrArticulation articulation(const FltDirectiveArticulation &a, const State &s)
    {
        RdrArticulation r;
        // The rotation origin is a model point, so it goes through the full transform including
        // translation.
        s.xf.point(a.position, r.origin);
        // Turns a vector in the DOF's local frame into file axes through the axis rows, then
        // through the node transform without translation.
        auto frame = [&](const double local[3], double out[3]) {
            double d[3] = {0, 0, 0};
            for (int k = 0; k < 3; k++)
                for (int j = 0; j < 3; j++) d[j] += local[k] * a.axis[k][j];
            s.xf.direction(d, out);
        };
        // Same axis swap as Xform::point: file (x, y, z) to engine (x, z, -y).
        auto to_engine = [](const double f[3], float e[3]) {
            e[0] = float(f[0]);
            e[1] = float(f[2]);
            e[2] = float(-f[1]);
        };
        double t[3];
        frame(a.pos_init, t);
        to_engine(t, r.pos_init);
        // The box of the translation limits, through the frame.
        for (int k = 0; k < 3; k++) r.pos_min[k] = INFINITY, r.pos_max[k] = -INFINITY;
        // All eight corners of the local limit box go through the frame, and their bounds form an
        // axis-aligned box in engine axes.
        for (int corner = 0; corner < 8; corner++) {
            double local[3], e[3];
            // Bit k of the corner number picks min or max along local axis k.
            for (int k = 0; k < 3; k++) local[k] = (corner >> k) & 1 ? a.pos_max[k] : a.pos_min[k];
            frame(local, e);
            float v[3];
            to_engine(e, v);
            for (int k = 0; k < 3; k++) {
                r.pos_min[k] = std::min(r.pos_min[k], v[k]);
                r.pos_max[k] = std::max(r.pos_max[k], v[k]);
            }
        }
        const double rad = M_PI / 180.0;
        // Engine pitch = about file x, heading = about file z, roll = about
        // file y negated (file +y is engine -z).
        r.rot_min[0] = float(a.rot_min[0] * rad), r.rot_max[0] = float(a.rot_max[0] * rad);
        r.rot_min[1] = float(a.rot_min[2] * rad), r.rot_max[1] = float(a.rot_max[2] * rad);
        // Roll is about file y negated, so the limits swap: file -10..30 degrees become engine
        // -30..10.
        r.rot_min[2] = float(-a.rot_max[1] * rad), r.rot_max[2] = float(-a.rot_min[1] * rad);
        r.rot_init[0] = float(a.rot_init[0] * rad);
        r.rot_init[1] = float(a.rot_init[2] * rad);
        r.rot_init[2] = float(-a.rot_init[1] * rad);
        // Engine x, y, z scale take file x, z, y; scale has no sign, so nothing is negated.
        const int file_axis[3] = {0, 2, 1};
        for (int k = 0; k < 3; k++) {
            r.scale_init[k] = float(a.scale_init[file_axis[k]]);
            r.scale_min[k] = float(a.scale_min[file_axis[k]]);
            r.scale_max[k] = float(a.scale_max[file_axis[k]]);
        }
        uint32_t mask = 0;
        if (a.has_pos_min) mask |= GV_LIMIT_POS_MIN_X | GV_LIMIT_POS_MIN_Y | GV_LIMIT_POS_MIN_Z;
        if (a.has_pos_max) mask |= GV_LIMIT_POS_MAX_X | GV_LIMIT_POS_MAX_Y | GV_LIMIT_POS_MAX_Z;
        // Rotation limit bits follow the same axis mapping: file x to engine X, file z to engine
        // Y, file y to engine Z.
        if (a.has_rot[0]) mask |= GV_LIMIT_ROT_MIN_X | GV_LIMIT_ROT_MAX_X;
        if (a.has_rot[2]) mask |= GV_LIMIT_ROT_MIN_Y | GV_LIMIT_ROT_MAX_Y;
        if (a.has_rot[1]) mask |= GV_LIMIT_ROT_MIN_Z | GV_LIMIT_ROT_MAX_Z;
        if (a.has_scale_min) mask |= GV_LIMIT_SCALE_MIN_X | GV_LIMIT_SCALE_MIN_Y | GV_LIMIT_SCALE_MIN_Z;
        if (a.has_scale_max) mask |= GV_LIMIT_SCALE_MAX_X | GV_LIMIT_SCALE_MAX_Y | GV_LIMIT_SCALE_MAX_Z;
        // Without translation limits the box is reset to zero instead of keeping the infinities
        // set above.
        if (!a.has_pos_min && !a.has_pos_max) {
            for (int k = 0; k < 3; k++) r.pos_min[k] = r.pos_max[k] = 0;
        }
        r.mask = mask;
        return r;
    }

    // --- Instances and external references ----------------------------------

    void instance_ref(const FltNode &n, RdrNode &out, const State &st)
    {
        int number = std::get<FltInstanceRef>(n.body).number;
        auto it = st.geometry->instances.find(number);
        // Definitions are looked up only in the file currently supplying geometry.
        if (it == st.geometry->instances.end()) {
            G_msg(stderr, G_MSG_SEV_WARNING, 0, "mgl: No definition for instance reference %d in %s.\n", number,
                  st.geometry->path.c_str());
            return;
        }
        // Depth 32 is treated as self-reference; the reference is skipped with a warning.
        if (st.instance_depth >= 32) {
            G_msg(stderr, G_MSG_SEV_WARNING, 0, "%s: instance %d refers to itself\n", st.geometry->path.c_str(), number);
            return;
        }
        const FltNode &def = *it->second;
        State s = st;
        s.instance_depth++;
        // The reference's matrix places the definition, whose own matrix
        // applies first.
        s.xf.apply_matrix_of(n);
        // Applied after the reference's matrix, so by premultiplication the definition's matrix
        // acts on points first.
        s.xf.apply_matrix_of(def);
        out.children.emplace_back();
        RdrNode &r = out.children.back();
        // Unnamed, so the builder generates the name; the definition's own record adds no node,
        // only its children.
        r.kind = "inst_def";
        children(def.children, r, s);
    }

    std::string link_target(const std::string &name)
    {
        // "mglink NAME FILE" (or NAME=FILE) sends references to NAME to FILE.
        for (const std::string &link : GVI_cms_inq_mglinks()) {
            // Name and target are separated by the first '=', space or tab; the target starts
            // after the whole separator run.
            size_t sep = link.find_first_of("= \t");
            if (sep == std::string::npos) continue;
            std::string from = link.substr(0, sep);
            size_t to = link.find_first_not_of("= \t", sep);
            // "tank=models/tank2.flt" maps "tank" to "models/tank2.flt"; the first matching link
            // wins and no chaining is done.
            if (from == name && to != std::string::npos) return link.substr(to);
        }
        // Names without a link are returned unchanged.
        return name;
    }

    std::string resolve(const std::string &name, const std::string &from)
    {
        std::string native = GVU_efs_native_path(name);
        if (native.empty()) return {};
        // Relative names are tried first next to the referencing file.
        if (native[0] != '/') {
            std::string dir = rdr_file_dir(GVU_efs_native_path(from));
            if (!dir.empty() && rdr_regular_file(dir + native)) return dir + native;
        }
        char found[4096];
        size_t slash = native.find_last_of('/');
        // Then the external reference search path, with the full name and then its last component:
        // "parts/wheel.flt" also tries "wheel.flt".
        for (const std::string &n : {native, slash == std::string::npos ? std::string() : native.substr(slash + 1)})
            if (!n.empty() && GVU_efs_find_in_path(GVU_EFS_OPENFLIGHT_EXTREF_PATH, n.c_str(), found, sizeof found) == 1 &&
                rdr_regular_file(found))
                return found;
        return {};
    }

    FileContext *load_reference(const std::string &path)
    {
        // The cache is keyed by resolved path, so different spellings of one file share a context.
        if (!opt.extref_ignore_previous) {
            auto it = loaded.find(path);
            if (it != loaded.end()) return it->second;
        }
        std::vector<uint8_t> bytes;
        // fmt_read_file returns a nonzero reason on failure; failures are not cached and are
        // retried by later references.
        if (int reason = fmt_read_file(path.c_str(), &bytes)) {
            G_msg(stderr, G_MSG_SEV_WARNING, 0, "unable to read external reference %s: %s\n", path.c_str(),
                  fmt_file_error(reason));
            return nullptr;
        }
        auto file = std::make_unique<FltFile>();
        FmtMessages messages;
        int rc = flt_read(bytes, path, file.get(), &messages);
        rdr_print_messages(messages);
        // Parse messages are printed before giving up, so errors are reported even when the file
        // is skipped.
        if (rc != 0) return nullptr;
        // A successful load gets its own context (units, instances, materials) in `files`.
        FileContext *ctx = adopt(std::move(file), path);
        loaded[path] = ctx;
        return ctx;
    }

    static const FltNode *find_named(const std::vector<FltNode> &nodes, const std::string &name)
    {
        // Depth-first, parents before children, returning the first node of that name; subfaces
        // are not searched.
        for (const FltNode &n : nodes) {
            if (n.name == name) return &n;
            if (const FltNode *m = find_named(n.children, name)) return m;
        }
        return nullptr;
    }

    void external_ref(const FltNode &n, RdrNode &out, const State &st)
    {
        // With extref_suppress external references produce nothing.
        if (opt.extref_suppress) return;
        const FltExternalRef &e = n.external_ref();
        std::string name = e.file, selector;
        // "wheel.flt<hub>" splits into the file "wheel.flt" and the node "hub"; the selector is
        // taken only when the name ends in '>'.
        size_t lt = name.find('<');
        if (lt != std::string::npos && !name.empty() && name.back() == '>') {
            selector = name.substr(lt + 1, name.size() - lt - 2);
            name.resize(lt);
        }
        name = link_target(name);
        std::string path = resolve(name, st.geometry->path);
        if (path.empty()) {
            G_msg(stderr, G_MSG_SEV_WARNING, 0, "unable to open external reference: %s from %s\n", name.c_str(),
                  st.geometry->path.c_str());
            return;
        }
        // A path already being converted, or nesting of 16 files, is reported as referring back to
        // itself.
        if (std::find(open_files.begin(), open_files.end(), path) != open_files.end() || open_files.size() >= 16) {
            G_msg(stderr, G_MSG_SEV_WARNING, 0, "%s: external reference %s refers back to itself\n",
                  st.geometry->path.c_str(), name.c_str());
            return;
        }
        FileContext *ctx = load_reference(path);
        if (!ctx) return;
        State s = st;
        s.geometry = ctx;
        // A set override bit: the referenced file keeps its own palette.
        s.colors = e.flags & 0x80000000u ? ctx : st.colors;
        // Override bits are independent: colours, materials and textures can each come from the
        // child or the parent.
        s.materials = e.flags & 0x40000000u ? ctx : st.materials;
        s.textures = e.flags & 0x20000000u ? ctx : st.textures;
        s.xf.apply_matrix_of(n);
        // Its coordinates are in its own units.
        Xform units = Xform::scale(ctx->units / st.geometry->units);
        // st.xf already ends with the parent's units scale; multiplying by the ratio gives the
        // child's own units, since uniform scales commute.
        s.xf.premultiply(units.m);
        RdrNode *target = &out;
        // With extref_force_object the referenced content goes under an "object" node instead of
        // straight into `out`.
        if (opt.extref_force_object) {
            out.children.emplace_back();
            target = &out.children.back();
            target->kind = "object";
        }
        // Pushed before conversion and popped after, so only files on the current path of
        // references count as cycles.
        open_files.push_back(path);
        // Lasts until return, so everything converted from this file sees its directory in
        // GV_PATH_MODEL_DIR_CUR.
        EnvGuard cur("GV_PATH_MODEL_DIR_CUR", directory_for_search(path));
        if (!selector.empty()) {
            // With a selector only the first node of that name is converted, through node(), so
            // its own matrix and replication apply.
            const FltNode *sel = find_named(ctx->file->nodes, selector);
            if (sel) node(*sel, *target, s);
            else
                G_msg(stderr, G_MSG_SEV_WARNING, 0, "%s: no node %s in %s\n", st.geometry->path.c_str(),
                      selector.c_str(), path.c_str());
        } else {
            // Without a selector every top-level record of the file is converted.
            children(ctx->file->nodes, *target, s);
        }
        open_files.pop_back();
    }
};

} // namespace

void GVI_rdr_default_request(GV_ImportRequest *r, const char *file, const char *name)
{
    // Zeroes every field, then sets the non-zero defaults; record_size lets the callee know the
    // layout size.
    memset(r, 0, sizeof *r);
    r->record_size = sizeof *r;
    // The request holds the caller's pointers, so the strings must outlive its use.
    r->file = const_cast<char *>(file);
    r->name = const_cast<char *>(name);
    for (int k = 0; k < 3; k++) r->scale[k] = 1.0f;
    r->drawing_order = 100;
    r->alpha_method = GV_IMP_ALPHA_UNSET;
    r->alpha_threshold = -1.0f;
    r->structure_depth = -1;
    r->auto_hierarchy = r->geometry = r->structure = r->ignore_color = r->mtl_retain = r->shading = GV_IMP_OFF;
    r->verbose = r->origin_offset_state = r->retain_comments = r->tmesh = GV_IMP_OFF;
    r->smooth_polygon = r->smooth_line = r->smooth_point = GV_IMP_OFF;
    r->hlhsr = r->lighting = r->purge = r->texture = GV_IMP_ON;
}

int GVI_rdr_openflight_bytes(const uint8_t *bytes, size_t size, const GV_ImportRequest *rq, GV_ImportResult *result)
{
    // rdr_begin leaves the result in its failure state until rdr_finish succeeds, so the early
    // return below reports failure.
    std::string path = rdr_begin(rq, result);
    auto file = std::make_unique<FltFile>();
    FmtMessages messages;
    int rc = flt_read(std::span<const uint8_t>(bytes, size), path, file.get(), &messages);
    rdr_print_messages(messages);
    // A parse failure returns -1 after its messages have been printed.
    if (rc != 0) return -1;

    Converter c;
    c.rq = rq;
    c.opt.read();
    // Scale (1, 2, 3) gives a mean of 2 for LOD distances.
    c.mean_scale = (rq->scale[0] + rq->scale[1] + rq->scale[2]) / 3.0f;
    c.ignore_color = rdr_control_on(rq->ignore_color);
    c.shading = rdr_control_on(rq->shading);
    c.texture_on = rdr_control_on(rq->texture);
    c.mtl_retain = rdr_control_on(rq->mtl_retain);
    c.retain_comments = rdr_control_on(rq->retain_comments);
    // Both variables point to the top file's directory for the whole conversion; external_ref
    // later overrides CUR per file.
    EnvGuard top("GV_PATH_MODEL_DIR_TOP", directory_for_search(path));
    EnvGuard cur("GV_PATH_MODEL_DIR_CUR", directory_for_search(path));
    FileContext *ctx = c.adopt(std::move(file), path);
    const FltFile &f = *ctx->file;

    // All four palettes and the geometry start with the top file; the transform starts as its
    // units scale.
    State st{ctx, ctx, ctx, ctx, Xform::scale(ctx->units)};
    if (rdr_control_on(rq->origin_offset_state)) {
        // The database's own placement (south-west corner plus delta).
        double shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, f.header.sw_x + f.header.delta_x,
                            f.header.sw_y + f.header.delta_y, f.header.delta_z, 1};
        // Reset and premultiplied so the shift applies in file units before the units scale:
        // translation sits in row 3 for row vectors.
        st.xf = Xform::scale(ctx->units);
        st.xf.premultiply(shift);
    }
    RdrModel model;
    for (const std::string &comment : f.comments)
        model.root.comment += (model.root.comment.empty() ? "" : "\n") + comment;
    if (!model.root.comment.empty()) {
        FltDirectives dir;
        // Directives in the header comments set the root's alpha method and the initial terrain
        // and outline flags.
        flt_parse_directives(model.root.comment, f.header.id, c.opt.nl_break, &dir);
        model.root.alpha_method = dir.alpha_method;
        st.terrain = dir.geometry;
        st.outline = dir.outline;
    }
    // Converts every top-level record into the root node; this is where all geometry is placed.
    c.children(f.nodes, model.root, st);
    if (rdr_control_on(rq->verbose)) {
        FltCounts n = flt_count(f);
        G_msg(stderr, G_MSG_SEV_INFO, 0,
              "%s: revision %d, %d groups, %d objects, %d faces, %d LODs, %d DOFs, %d switches, %d instance "
              "references, %d external references, %ld triangles\n",
              path.c_str(), f.header.revision, n.groups, n.objects, n.faces, n.lods, n.dofs, n.switches,
              n.instance_refs, n.external_refs, n.triangles);
    }
    // One warning per file with dropped faces, after all references have been converted.
    for (const auto &file : c.files)
        if (file->unplaceable_faces > 0)
            G_msg(stderr, G_MSG_SEV_WARNING, 0,
                  "%s: %d faces dropped: a vertex is infinite, not a number or out of range once placed\n",
                  file->path.c_str(), file->unplaceable_faces);
    // The files' forms are not needed any more: their memory serves the build.
    c.files.clear();
    // Its pointers refer to the contexts just freed, so the map is emptied too; the model holds
    // copied vertices and texture pointers only.
    c.loaded.clear();
    // The model is built and the result filled; the return value is rdr_finish's 0 or -1.
    return rdr_finish(model, rq, path, result);
}
