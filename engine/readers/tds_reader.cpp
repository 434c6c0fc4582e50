// 3D Studio reader: the meshes of a .3ds file (formats/tds.h) turned into
// the builder's model form, one node per named mesh. 3D Studio models are
// z-up like OpenFlight ones, so the same axis map applies: file (x, y, z)
// is engine (x, z, -y). Materials give colour, transparency, sidedness and
// the texture map (".3df" names load as Glide texture files).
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
#include "formats/tds.h"

namespace {

// The appearance shared by every face of one material. The defaults (opaque grey, lit, one-sided,
// untextured) apply to faces with no material group and to material names absent from the file.
struct Look {
    float color[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    bool two_sided = false;
    bool lit = true;
    GV_Txr *texture = nullptr;
};

// Holds one file's conversion state. `looks` caches each material name's Look, so a material's
// texture is loaded and its definition made at most once per Converter.
struct Converter {
    const GV_ImportRequest *rq;
    std::string path;
    const TdsFile *file;
    std::map<std::string, Look> looks;

    // Searches the materials linearly and takes the first with this name. A name that matches
    // nothing caches and returns the default Look.
    Look look(const std::string &material)
    {
        auto it = looks.find(material);
        if (it != looks.end()) return it->second;
        Look l;
        for (const TdsMaterial &m : file->materials) {
            if (m.name != material) continue;
            memcpy(l.color, m.diffuse, 3 * sizeof(float));
            // Alpha is one minus transparency. For example, a transparency of 0.25 gives 0.75, and
            // that value later turns on blending for the face.
            l.color[3] = 1.0f - m.transparency;
            l.two_sided = m.two_sided;
            // Shading 0 makes the faces unlit.
            l.lit = m.shading != 0;
            if (rdr_control_on(rq->texture) && !m.texture.file.empty()) {
                l.texture = rdr_texture(m.texture.file, path, GVU_EFS_TEXTURE_PATH);
                if (l.texture) l.color[0] = l.color[1] = l.color[2] = 1.0f;  // the map gives the colour
            }
            if (rdr_control_on(rq->mtl_retain)) {
                float emission[3];
                // Emission is the diffuse colour scaled by self-illumination. For example, a
                // diffuse value of 0.5 with self_illum 0.4 gives 0.2.
                for (int k = 0; k < 3; k++) emission[k] = m.diffuse[k] * m.self_illum;
                // Shininess is scaled by 128. For example, 0.5 becomes 64.
                rdr_define_material(m.name, {m.ambient, m.diffuse, m.specular, emission, m.shininess * 128.0f,
                                             1.0f - m.transparency});
            }
            break;
        }
        looks[material] = l;
        return l;
    }

    void mesh(const TdsMesh &m, RdrNode &node)
    {
        // Vertices are flat xyz triples and faces are flat index triples, so any trailing partial
        // triple is ignored.
        size_t nv = m.vertices.size() / 3;
        // The material of each face: the last group naming it wins.
        std::vector<int> face_material(m.faces.size() / 3, -1);
        for (size_t g = 0; g < m.material_groups.size(); g++)
            for (uint16_t f : m.material_groups[g].faces)
                if (f < face_material.size()) face_material[f] = int(g);
        RdrVertex v[3];
        for (size_t f = 0; f + 1 <= face_material.size(); f++) {
            const uint16_t *ix = &m.faces[3 * f];
            // A face naming a vertex beyond the vertex count is dropped and not clamped.
            if (ix[0] >= nv || ix[1] >= nv || ix[2] >= nv) continue;
            Look l = face_material[f] >= 0 ? look(m.material_groups[size_t(face_material[f])].material) : Look();
            for (int c = 0; c < 3; c++) {
                const float *p = &m.vertices[3 * size_t(ix[c])];
                v[c] = RdrVertex{};
                v[c].pos[0] = p[0];
                // The axis map: file (1, 2, 3) becomes engine (1, 3, -2).
                v[c].pos[1] = p[2];
                v[c].pos[2] = -p[1];
                memcpy(v[c].color, l.color, sizeof l.color);
                // UVs are taken only when there is a pair for every vertex. Otherwise they stay at
                // the zero from RdrVertex{}.
                if (m.uvs.size() >= 2 * nv) {
                    v[c].uv[0] = m.uvs[2 * size_t(ix[c])];
                    v[c].uv[1] = m.uvs[2 * size_t(ix[c]) + 1];
                }
            }
            RdrFace face;
            face.lit = l.lit;
            face.two_sided = l.two_sided;
            face.texture = l.texture;
            // A texture reported as transparent also needs blending, even when the colour is
            // opaque.
            face.blend = l.color[3] < 1.0f || rdr_texture_transparent(l.texture);
            node.add_face(face, v, 3);
        }
    }
};

} // namespace

int GVI_rdr_3ds_bytes(const uint8_t *bytes, size_t size, const GV_ImportRequest *rq, GV_ImportResult *result)
{
    std::string path = rdr_begin(rq, result);
    TdsFile file;
    FmtMessages messages;
    int rc = tds_parse(std::span<const uint8_t>(bytes, size), path, &file, &messages);
    rdr_print_messages(messages);
    // When parsing fails, the parser's messages have already been printed.
    if (rc != 0) return -1;
    Converter c;
    c.rq = rq;
    c.path = path;
    c.file = &file;
    RdrModel model;
    // The bounds start inverted, so the first vertex sets them. With no vertices at all, lo stays
    // above hi and the centre line is skipped.
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const TdsMesh &m : file.meshes) {
        model.root.children.emplace_back();
        RdrNode &node = model.root.children.back();
        node.name = m.name;
        node.kind = "object";
        c.mesh(m, node);
        // The bounds use the raw file coordinates, not the mapped ones, so the printed centre is
        // in file axes. Trailing partial triples are skipped.
        for (size_t i = 0; i + 2 < m.vertices.size(); i += 3)
            for (int k = 0; k < 3; k++) lo[k] = std::min(lo[k], m.vertices[i + k]), hi[k] = std::max(hi[k], m.vertices[i + k]);
    }
    if (lo[0] <= hi[0])
        G_msg(stderr, G_MSG_SEV_INFO, 0, "%sObject center: ( %f, %f, %f )\n", "", double(lo[0] + hi[0]) / 2,
              double(lo[1] + hi[1]) / 2, double(lo[2] + hi[2]) / 2);
    return rdr_finish(model, rq, path, result);
}
