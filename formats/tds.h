// 3D Studio (.3ds) files: the chunk tree parsed into meshes (vertices,
// triangles, mapping coordinates, material groups, smoothing groups, local
// axes), materials (colours, percentages, texture maps) and the keyframer's
// nodes. Coordinates as stored (Z up).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/messages.h"

struct TdsMaterialGroup {
    std::string material;
    std::vector<uint16_t> faces;     // face indices of the mesh
};

struct TdsMesh {
    std::string name;                // the object block's name
    std::vector<float> vertices;     // 3 per vertex
    std::vector<float> uvs;          // 2 per vertex, when present
    std::vector<uint16_t> faces;     // 3 per triangle
    std::vector<uint16_t> face_flags;
    std::vector<TdsMaterialGroup> material_groups;
    std::vector<uint32_t> smoothing; // one per face, when present
    float matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};  // X, Y, Z axes, origin
    bool has_matrix = false;
    int color = -1;                  // mesh colour index, -1 none
};

struct TdsMap {
    std::string file;                // empty when the material has no such map
    float amount = 1;                // 0..1
    uint16_t tiling = 0;
    float blur = 0;
    float u_scale = 1, v_scale = 1, u_offset = 0, v_offset = 0, rotation = 0;
};

struct TdsMaterial {
    std::string name;
    float ambient[3] = {0, 0, 0};
    float diffuse[3] = {0.8f, 0.8f, 0.8f};
    float specular[3] = {0, 0, 0};
    float shininess = 0;             // 0..1
    float shininess_strength = 0;
    float transparency = 0;          // 0..1
    float self_illum = 0;
    bool two_sided = false;
    int shading = 2;
    TdsMap texture, texture2, opacity, bump, specular_map, shininess_map, self_illum_map, reflection;
};

struct TdsKey {
    uint32_t frame = 0;
    float value[4] = {};             // position/scale x y z; rotation angle (radians), axis x y z
};

struct TdsNode {
    int id = -1;
    std::string name;                // the object's name ("$$$DUMMY" for dummies)
    std::string instance;
    int parent = -1;                 // node id, -1 none
    float pivot[3] = {};
    std::vector<TdsKey> position, rotation, scale;
};

struct TdsFile {
    uint32_t version = 0;
    float master_scale = 1;
    std::vector<TdsMesh> meshes;
    std::vector<TdsMaterial> materials;
    bool has_keyframer = false;
    std::vector<TdsNode> nodes;
};

// Parses a .3ds file. Unknown chunks are skipped by their length
// ("Unknown chunk: 0x%04x\n" at detail level); a material group naming no
// material gives "TDSReadMSH_MAT_GROUP: material not found\n"; a file without
// a keyframer gives "WARNING: No animation data in file.\n". Returns 0, or -1
// when the bytes are not a 3D Studio file or a chunk runs past its parent
// (what was read before stays in `out`).
int tds_parse(std::span<const uint8_t> bytes, std::string_view name, TdsFile *out, FmtMessages *messages);

// Triangles of all meshes.
long tds_triangle_count(const TdsFile &file);
