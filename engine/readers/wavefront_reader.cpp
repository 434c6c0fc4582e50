// Wavefront reader: an .obj model (formats/obj.h) with its material
// libraries turned into the builder's model form. Objects ("o") and groups
// ("g") become nodes; materials give colour, transparency, lighting and the
// diffuse texture. Wavefront models are y-up already: coordinates are kept.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/cmd/filespec.h"
#include "engine/cmd/import.h"
#include "engine/core/message.h"
#include "engine/media/texture.h"
#include "engine/readers/model.h"
#include "engine/readers/readers.h"
#include "engine/readers/textures.h"
#include "formats/file.h"
#include "formats/obj.h"

namespace {

// Caps the number of materials kept across all libraries of one model, not per library.
constexpr size_t MAX_MATERIALS = 1024;
constexpr const char *TAG = "wavefront:";

bool read_text(const std::string &path, std::string &text)
{
    std::vector<uint8_t> bytes;
    if (fmt_read_file(path.c_str(), &bytes) != 0) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// Per-material-index state cached by Converter::material so that the name lookup and the texture
// search happen only once for each index.
struct Material {
    const ObjMaterial *desc = nullptr;
    std::string library;  // the .mtl file it came from (textures are found beside it)
    GV_Txr *texture = nullptr;
    // Set even when map_kd is empty or the texture is not found, so a failed search is not
    // repeated for every face.
    bool texture_looked_up = false;
};

// Holds one import's state. load_libraries must run before convert, because material() resolves
// names through by_name and materials.
struct Converter {
    const GV_ImportRequest *rq;
    std::string path;
    // Must not grow after load_libraries finishes, because Material::desc points into it.
    std::vector<ObjMaterial> materials;          // every library's, in order
    std::vector<std::string> material_library;   // library of each
    // Maps a material name to its index in materials and material_library.
    std::map<std::string, size_t> by_name;
    std::map<int, Material> used;                // by the mesh's material index
    bool too_many_reported = false;

    void load_libraries(const ObjMesh &mesh)
    {
        std::string dir = rdr_file_dir(GVU_efs_native_path(path));
        for (const std::string &lib : mesh.libraries) {
            std::string native = GVU_efs_native_path(lib), found;
            // A relative library name is tried first in the .obj's own directory, then along the
            // material search path.
            if (!dir.empty() && !native.empty() && native[0] != '/' && rdr_regular_file(dir + native)) {
                found = dir + native;
            } else {
                char buf[4096];
                if (GVU_efs_find_in_path(GVU_EFS_WAVEFRONT_MATERIAL_PATH, native.c_str(), buf, sizeof buf) == 1 &&
                    rdr_regular_file(buf))
                    found = buf;
            }
            std::string text;
            if (found.empty() || !read_text(found, text)) {
                G_msg(stderr, G_MSG_SEV_WARNING, 0, "%s unable to open Wavefront material file: %s\n", TAG, lib.c_str());
                continue;
            }
            G_msg(stderr, G_MSG_SEV_INFO, 0, "%s Importing Wavefront material file: %s\n", TAG, found.c_str());
            std::vector<ObjMaterial> lib_materials;
            FmtMessages messages;
            mtl_parse(text, found, &lib_materials, &messages);
            rdr_print_messages(messages);
            for (ObjMaterial &m : lib_materials) {
                // The break ends only the current library. Each later library breaks on its first
                // material, and the flag keeps the error to one message.
                if (materials.size() >= MAX_MATERIALS) {
                    if (!too_many_reported)
                        G_msg(stderr, G_MSG_SEV_ERROR, 0, "%s Error: Too many Wavefront materials declared\n", TAG);
                    too_many_reported = true;
                    break;
                }
                by_name.emplace(m.name, materials.size());  // the first definition of a name wins
                materials.push_back(std::move(m));
                material_library.push_back(found);
            }
        }
        // Pointers into `materials` are taken only now that it is complete.
        if (rdr_control_on(rq->mtl_retain))
            for (const ObjMaterial &m : materials) define(m);
    }

    static void define(const ObjMaterial &m)
    {
        // Shininess is clamped to 128, so an Ns of 500 is defined as 128.
        rdr_define_material(m.name, {m.ka, m.kd, m.ks, m.ke, std::min(m.ns, 128.0f), m.d});
    }

    Material &material(const ObjMesh &mesh, int index)
    {
        // operator[] creates an entry for any index, including -1 for elements without a material.
        // Such entries keep a null desc and get the default grey.
        Material &m = used[index];
        // A name missing from every library leaves desc null, and the lookup is tried again on the
        // next call.
        if (index >= 0 && !m.desc && size_t(index) < mesh.materials.size()) {
            auto it = by_name.find(mesh.materials[size_t(index)]);
            if (it != by_name.end()) {
                m.desc = &materials[it->second];
                m.library = material_library[it->second];
            }
        }
        if (m.desc && !m.texture_looked_up && rdr_control_on(rq->texture)) {
            m.texture_looked_up = true;
            if (!m.desc->map_kd.file.empty())
                m.texture = rdr_texture(m.desc->map_kd.file, m.library, GVU_EFS_TEXTURE_PATH);
        }
        return m;
    }

    // The node an element belongs to: its object, then its group within.
    RdrNode &node_for(RdrNode &root, const ObjMesh &mesh, const ObjElement &e, std::map<std::pair<int, int>, size_t> &index)
    {
        // An empty group list or the single name "default" counts as no group. Elements there
        // attach directly to their object node, or to the root when there is no object either.
        const std::vector<std::string> &names = mesh.groups[size_t(e.group)];
        bool default_group = names.empty() || (names.size() == 1 && names[0] == "default");
        int group = default_group ? -1 : e.group;
        if (e.object < 0 && group < 0) return root;
        RdrNode *parent = &root;
        if (e.object >= 0) {
            auto key = std::make_pair(e.object, -1);
            auto it = index.find(key);
            if (it == index.end()) {
                root.children.emplace_back();
                root.children.back().name = mesh.objects[size_t(e.object)];
                root.children.back().kind = "object";
                it = index.emplace(key, root.children.size() - 1).first;
            }
            parent = &root.children[it->second];
        }
        if (group < 0) return *parent;
        // A group is keyed by (object, group), so the same group inside two objects becomes two
        // separate nodes.
        auto key = std::make_pair(e.object, group);
        auto it = index.find(key);
        if (it == index.end()) {
            parent->children.emplace_back();
            std::string name;
            // Multiple group names are joined with single spaces: {"a", "b"} gives "a b".
            for (const std::string &n : names) name += (name.empty() ? "" : " ") + n;
            parent->children.back().name = name;
            it = index.emplace(key, parent->children.size() - 1).first;
        }
        return parent->children[it->second];
    }

    void convert(const ObjMesh &mesh, RdrModel &model)
    {
        // Nodes are found by (object, group); objects are created before
        // their groups, so the indexes stay valid while children are added.
        std::map<std::pair<int, int>, size_t> index;
        std::vector<RdrVertex> v;
        for (const ObjElement &e : mesh.elements) {
            RdrNode &node = node_for(model.root, mesh, e, index);
            Material &m = material(mesh, e.material);
            // Faces without a material are opaque grey at 0.8.
            float color[4] = {0.8f, 0.8f, 0.8f, 1.0f};
            bool lit = true;
            if (m.desc) {
                memcpy(color, m.desc->kd, 3 * sizeof(float));
                color[3] = m.desc->d;
                // Only illum 0 turns lighting off. Point and line elements are never lit, whatever
                // the material says (see f.lit).
                lit = m.desc->illum != 0;
            }
            if (m.texture && m.desc && m.desc->kd[0] == 0 && m.desc->kd[1] == 0 && m.desc->kd[2] == 0)
                color[0] = color[1] = color[2] = 1.0f;  // a black Kd under a texture would hide it
            RdrFace f;
            // Anything that is neither a face nor a line is drawn as points, 3 pixels in size.
            f.kind = e.kind == OBJ_FACE ? RDR_POLYGON : e.kind == OBJ_LINE ? RDR_LINE_STRIP : RDR_POINTS;
            f.lit = lit && f.kind == RDR_POLYGON;
            f.texture = m.texture;
            f.point_size = 3.0f;
            v.clear();
            // Translucency comes only from the material's d. Per-vertex colours replace RGB but
            // keep that alpha.
            bool normals = true, translucent = color[3] < 1.0f;
            for (uint32_t i = 0; i < e.count; i++) {
                const ObjRef &r = mesh.refs[e.first + i];
                RdrVertex x{};
                memcpy(x.pos, &mesh.positions[3 * size_t(r.v)], 3 * sizeof(float));
                memcpy(x.color, color, sizeof color);
                if (!mesh.colors.empty()) memcpy(x.color, &mesh.colors[3 * size_t(r.v)], 3 * sizeof(float));
                if (r.vt >= 0) {
                    // Texture coordinates are stored three per entry; only u and v are used.
                    x.uv[0] = mesh.texcoords[3 * size_t(r.vt)];
                    x.uv[1] = mesh.texcoords[3 * size_t(r.vt) + 1];
                }
                if (r.vn >= 0) {
                    float n[3];
                    memcpy(n, &mesh.normals[3 * size_t(r.vn)], sizeof n);
                    float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                    // Normals are scaled to unit length, and a zero-length normal becomes (0, 0,
                    // 0). Example: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
                    for (int k = 0; k < 3; k++) x.normal[k] = len > 0 ? n[k] / len : 0;
                } else {
                    // One vertex without a normal marks the whole face as having none.
                    normals = false;
                }
                v.push_back(x);
            }
            f.has_normals = normals;
            f.blend = translucent || rdr_texture_transparent(f.texture);
            // Elements with no references add no face, although their node has already been
            // created.
            if (!v.empty()) node.add_face(f, v.data(), uint32_t(v.size()));
        }
    }
};

} // namespace

int GVI_rdr_wavefront_bytes(const uint8_t *bytes, size_t size, const GV_ImportRequest *rq, GV_ImportResult *result)
{
    std::string path = rdr_begin(rq, result);
    ObjMesh mesh;
    FmtMessages messages;
    // A non-zero result from obj_parse means nothing drawable was found, and the import fails with
    // -1 before any material library is read.
    int rc = obj_parse(std::string_view(reinterpret_cast<const char *>(bytes), size), path, &mesh, &messages);
    rdr_print_messages(messages);
    if (rc != 0) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "%s %s: no faces, lines or points to import\n", TAG, path.c_str());
        return -1;
    }
    Converter c;
    c.rq = rq;
    c.path = path;
    c.load_libraries(mesh);
    RdrModel model;
    c.convert(mesh, model);
    return rdr_finish(model, rq, path, result);
}
