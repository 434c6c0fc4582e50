// The model form shared by the readers: each reader turns its file into a
// tree of nodes holding faces in engine axes and model units, and the
// builder turns that tree into object definitions the way the import request
// asks (placement baked into the vertices, structure kept or merged, purge,
// hlhsr, lighting, alpha), with a terrain surface when geometry is on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/messages.h"

struct GV_ImportRequest;
struct GV_ImportResult;
struct GV_Obd;
struct GV_Txr;

struct RdrVertex {
    float pos[3];
    float normal[3];
    float color[4];
    float uv[2];
};

enum RdrFaceKind {
    RDR_POLYGON = 0,     // filled, any vertex count >= 3, convex or not
    RDR_LINE_LOOP = 1,   // closed outline
    RDR_LINE_STRIP = 2,  // open outline (2 vertices: one line)
    RDR_POINTS = 3,      // each vertex a point (light points)
};

// A face: `count` vertices of its node's vertex array from `first`, in
// drawing order (counter-clockwise seen from the front).
struct RdrFace {
    uint32_t first = 0;
    uint32_t count = 0;
    uint8_t kind = RDR_POLYGON;
    bool lit = false;
    bool two_sided = false;
    bool blend = false;
    bool has_normals = false;  // vertex normals given (else the face normal is used)
    bool terrain = false;      // marked as terrain by the file (OpenFlight terrain flag)
    uint8_t subface_level = 0; // decal depth: drawn after its parent, raised over it
    GV_Txr *texture = nullptr;
    float point_size = 1.0f;
};

// An articulation: the part's own frame and its movement limits, in engine
// axes and model units (angles in radians as the engine's Euler triple:
// pitch about x, heading about y, roll about z).
struct RdrArticulation {
    float origin[3] = {0, 0, 0};     // the part rotates about this model point
    float pos_init[3] = {0, 0, 0};   // offsets from the origin
    float pos_min[3] = {0, 0, 0};
    float pos_max[3] = {0, 0, 0};
    float rot_init[3] = {0, 0, 0};
    float rot_min[3] = {0, 0, 0};
    float rot_max[3] = {0, 0, 0};
    float scale_init[3] = {1, 1, 1};
    float scale_min[3] = {1, 1, 1};
    float scale_max[3] = {1, 1, 1};
    uint32_t mask = 0;               // GV_LimitBit: which limits apply
};

struct RdrNode {
    std::string name;              // empty: the builder generates "__mgl_<kind>_NNN"
    const char *kind = "group";    // node kind word of generated names
    int replica = -1;              // copy number of a replicated node, -1 none
    std::vector<RdrVertex> vertices;
    std::vector<RdrFace> faces;
    std::vector<RdrNode> children;
    bool keep = false;             // stays a definition even when structure merges (LOD)
    bool visible = true;           // shown (switch masks, animation frames)
    bool has_lod = false;
    float lod_near = 0, lod_far = 0;  // final switch distances
    bool has_articulation = false;
    RdrArticulation articulation;
    int alpha_method = 0;          // from a directive; 0 = as the request says
    std::string comment;           // kept with retain_comments

    // Appends a face of `n` vertices (copied) with the given attributes.
    RdrFace &add_face(const RdrFace &attributes, const RdrVertex *v, uint32_t n);
};

struct RdrModel {
    RdrNode root;                  // the top-level definition's own node
};

// Builds the definitions of `model` for `request` (and its surface when
// geometry is on). `file_root` names the top-level definition when the
// request has no name. Returns the top-level definition, or null.
GV_Obd *rdr_build(RdrModel &model, const GV_ImportRequest *request, const std::string &file_root);

// --- The steps every reader takes -------------------------------------------

// Starts an import: the result says failure until rdr_finish succeeds.
// Returns the file named by the request ("" when none).
std::string rdr_begin(const GV_ImportRequest *request, GV_ImportResult *result);
// Builds the model read from `path` and fills the result with the top-level
// definition. Returns 0, or -1 when nothing could be built.
int rdr_finish(RdrModel &model, const GV_ImportRequest *request, const std::string &path, GV_ImportResult *result);
// Prints what a codec had to say through the engine's messages.
void rdr_print_messages(const FmtMessages &messages);
// True for the control values that mean on (on, on_always).
bool rdr_control_on(int value);

// A model's material as an engine material (mtl_retain): the colours are
// opaque RGB; a material of that name that exists already is kept.
struct RdrMaterial {
    const float *ambient, *diffuse, *specular, *emission;  // 3 components each
    float shininess;                                        // 0..128
    float alpha;
};
void rdr_define_material(const std::string &name, const RdrMaterial &material);

// Triangulates a polygon of n vertices (3-D, roughly planar, possibly
// non-convex): appends index triples (into 0..n-1) to `out`. Convex
// polygons become fans; others are cut into triangles by ear clipping on
// the polygon's dominant plane. Degenerate polygons give what they can.
void rdr_triangulate(const RdrVertex *v, uint32_t n, std::vector<uint32_t> &out);

// The file name without directory and extension ("../junk/tank.flt" -> "tank").
std::string rdr_file_root(const std::string &path);
// The directory part with its final "/" ("" when none).
std::string rdr_file_dir(const std::string &path);
// True for an existing regular file (not a directory, device or pipe): the
// readers follow names found in files only to such files.
bool rdr_regular_file(const std::string &path);
