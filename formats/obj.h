// Wavefront .obj models and .mtl material libraries, parsed into simple
// in-memory meshes: vertex arrays, polygons with their group, object,
// material and smoothing group, and the materials with their texture maps.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/messages.h"

// One corner of an element: 0-based indices into the mesh's arrays, -1 absent.
struct ObjRef {
    int v = -1, vt = -1, vn = -1;
    bool operator==(const ObjRef &) const = default;
};

enum ObjElementKind : uint8_t { OBJ_FACE = 'f', OBJ_LINE = 'l', OBJ_POINT = 'p' };

struct ObjElement {
    uint8_t kind = OBJ_FACE;
    uint32_t first = 0;              // into ObjMesh::refs
    uint32_t count = 0;
    int group = 0;                   // into ObjMesh::groups (a set of names)
    int object = -1;                 // into ObjMesh::objects, -1 before any "o"
    int material = -1;               // into ObjMesh::materials, -1 before any "usemtl"
    int smoothing = 0;               // 0 = none ("s off")
};

struct ObjMesh {
    std::vector<float> positions;    // 3 per vertex
    std::vector<float> colors;       // 3 per vertex when any "v" carries a colour, else empty
    std::vector<float> texcoords;    // 3 per texture vertex (u, v, w)
    std::vector<float> normals;      // 3 per normal
    std::vector<ObjRef> refs;
    std::vector<ObjElement> elements;
    std::vector<std::vector<std::string>> groups;  // group 0 is {"default"}
    std::vector<std::string> objects;
    std::vector<std::string> materials;            // names given to "usemtl", in order of first use
    std::vector<std::string> libraries;            // "mtllib" file names
};

// Parses an .obj text. Keywords the format defines for free-form geometry
// and display are reported as "%s unsupported Wavefront obj attribute: %s",
// others as "%s Warning: unrecognized Wavefront obj attribute: %s" (with the
// file's name first); elements with invalid references are reported and
// dropped. Returns 0, or -1 when the text holds no element at all.
int obj_parse(std::string_view text, std::string_view name, ObjMesh *out, FmtMessages *messages);

// Triangles of a mesh's faces (n - 2 per polygon of n corners).
long obj_triangle_count(const ObjMesh &mesh);

struct ObjTextureMap {
    std::string file;                // empty when the material has no such map
    bool blendu = true, blendv = true, clamp = false;
    int texres = 0;
    char imfchan = 0;                // 'r', 'g', 'b', 'm', 'l' or 'z'; 0 = default
    float offset[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
    std::string type;                // "refl" maps: sphere, cube_top ...
};

struct ObjMaterial {
    std::string name;
    float ka[3] = {0.2f, 0.2f, 0.2f};
    float kd[3] = {0.8f, 0.8f, 0.8f};
    float ks[3] = {0, 0, 0};
    float ke[3] = {0, 0, 0};
    float tf[3] = {1, 1, 1};
    float ns = 0;
    float ni = 1;
    float d = 1;                     // dissolve (1 opaque); "Tr" used only when "d" is absent
    int illum = 2;
    float sharpness = 60;
    bool map_aat = false;
    ObjTextureMap map_kd, map_ka, map_ks, map_d, map_ns, decal, disp, bump, refl;
};

// Parses an .mtl text. Unknown keywords are reported at detail level.
// Returns the number of materials defined.
int mtl_parse(std::string_view text, std::string_view name, std::vector<ObjMaterial> *out, FmtMessages *messages);
