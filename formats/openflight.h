// OpenFlight (.flt) models: one in-memory form of a file, read from bytes and
// written to bytes. The form keeps the file's tree as it stands (groups,
// objects, faces, LODs, DOFs, switches, instances, external references,
// meshes, light points ...) with the palettes; the engine's reader turns it
// into definitions, the data generator builds it and writes it.
//
// Conventions: coordinates as stored (Z up, database units); packed colours
// as 32-bit values 0xAABBGGRR (the file's A, B, G, R bytes read big-endian);
// faces refer to vertices by index into FltFile::vertices (the file's byte
// offsets are resolved by the reader and recomputed by the writer).
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/messages.h"

enum FltOpcode : uint16_t {
    FLT_OP_HEADER = 1,
    FLT_OP_GROUP = 2,
    FLT_OP_OLD_LOD = 3,
    FLT_OP_OBJECT = 4,
    FLT_OP_FACE = 5,
    FLT_OP_OLD_VERTEX = 7,               // integer coordinates (revisions 11-13)
    FLT_OP_OLD_VERTEX_COLOR = 8,
    FLT_OP_OLD_VERTEX_COLOR_NORMAL = 9,
    FLT_OP_PUSH = 10,
    FLT_OP_POP = 11,
    FLT_OP_DOF = 14,
    FLT_OP_PUSH_SUBFACE = 19,
    FLT_OP_POP_SUBFACE = 20,
    FLT_OP_PUSH_EXTENSION = 21,
    FLT_OP_POP_EXTENSION = 22,
    FLT_OP_CONTINUATION = 23,
    FLT_OP_COMMENT = 31,
    FLT_OP_COLOR_PALETTE = 32,
    FLT_OP_LONG_ID = 33,
    FLT_OP_MATRIX = 49,
    FLT_OP_MULTITEXTURE = 52,
    FLT_OP_UV_LIST = 53,
    FLT_OP_REPLICATE = 60,
    FLT_OP_INSTANCE_REF = 61,
    FLT_OP_INSTANCE_DEF = 62,
    FLT_OP_EXTERNAL_REF = 63,
    FLT_OP_TEXTURE_PALETTE = 64,
    FLT_OP_OLD_MATERIAL_PALETTE = 66,    // 14.2: one record of 64 materials
    FLT_OP_VERTEX_PALETTE = 67,
    FLT_OP_VERTEX_C = 68,                // vertex with colour
    FLT_OP_VERTEX_CN = 69,               // ... and normal
    FLT_OP_VERTEX_CNT = 70,              // ... normal and texture coordinates
    FLT_OP_VERTEX_CT = 71,               // ... and texture coordinates
    FLT_OP_VERTEX_LIST = 72,
    FLT_OP_LOD = 73,
    FLT_OP_MESH = 84,
    FLT_OP_LOCAL_VERTEX_POOL = 85,
    FLT_OP_MESH_PRIMITIVE = 86,
    FLT_OP_MORPH_VERTEX_LIST = 89,
    FLT_OP_SWITCH = 96,
    FLT_OP_EXTENSION = 100,
    FLT_OP_LIGHT_SOURCE = 101,
    FLT_OP_LIGHT_POINT = 111,
    FLT_OP_MATERIAL = 113,
    FLT_OP_INDEXED_LIGHT_POINT = 130,
    FLT_OP_LIGHT_POINT_SYSTEM = 131,
};

// Header units (offset 62).
enum FltUnits : uint8_t {
    FLT_UNITS_METRES = 0,
    FLT_UNITS_KILOMETRES = 1,
    FLT_UNITS_FEET = 4,
    FLT_UNITS_INCHES = 5,
    FLT_UNITS_NAUTICAL_MILES = 8,
};

// Face and mesh flags.
constexpr uint32_t FLT_FACE_TERRAIN = 0x80000000u;
constexpr uint32_t FLT_FACE_NO_COLOR = 0x40000000u;
constexpr uint32_t FLT_FACE_NO_ALT_COLOR = 0x20000000u;
constexpr uint32_t FLT_FACE_PACKED_COLOR = 0x10000000u;
constexpr uint32_t FLT_FACE_FOOTPRINT = 0x08000000u;
constexpr uint32_t FLT_FACE_HIDDEN = 0x04000000u;
constexpr uint32_t FLT_FACE_ROOFLINE = 0x02000000u;

// Vertex flags.
constexpr uint16_t FLT_VERTEX_HARD_EDGE = 0x8000;
constexpr uint16_t FLT_VERTEX_NORMAL_FROZEN = 0x4000;
constexpr uint16_t FLT_VERTEX_NO_COLOR = 0x2000;
constexpr uint16_t FLT_VERTEX_PACKED_COLOR = 0x1000;

// Face draw types, templates and light modes.
enum FltDrawType : uint8_t {
    FLT_DRAW_SOLID_CULLED = 0,
    FLT_DRAW_SOLID_TWO_SIDED = 1,
    FLT_DRAW_WIRE_CLOSED = 2,
    FLT_DRAW_WIRE_OPEN = 3,
    FLT_DRAW_SOLID_OUTLINED = 4,
    FLT_DRAW_LIGHT_OMNI = 8,
    FLT_DRAW_LIGHT_UNI = 9,
    FLT_DRAW_LIGHT_BI = 10,
};
enum FltTemplate : uint8_t {
    FLT_TEMPLATE_FIXED = 0,
    FLT_TEMPLATE_FIXED_ALPHA = 1,
    FLT_TEMPLATE_AXIAL_BILLBOARD = 2,
    FLT_TEMPLATE_POINT_BILLBOARD = 4,
};
enum FltLightMode : uint8_t {
    FLT_LIGHT_FACE_COLOR = 0,
    FLT_LIGHT_VERTEX_COLOR = 1,
    FLT_LIGHT_FACE_COLOR_LIT = 2,
    FLT_LIGHT_VERTEX_COLOR_LIT = 3,
};

// Packs 8-bit components the way the file stores them (A, B, G, R).
constexpr uint32_t flt_abgr(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(g) << 8 | r;
}

// A record kept as read: opcode and the bytes after the 4-byte record header
// (continuation records already joined). Unknown and unmodelled records are
// kept this way, in file order, and written back unchanged.
struct FltRecord {
    uint16_t opcode = 0;
    std::vector<uint8_t> body;
    bool operator==(const FltRecord &) const = default;
};

struct FltHeader {
    std::string id = "db";           // database ID (long ID when longer than 7 characters)
    int32_t revision = 1580;         // 1420 = 14.2, 1580 = 15.8, 1610 = 16.1; below 1420: 11-14
    int32_t edit_revision = 0;
    std::string date;                // free text, at most 31 characters
    int16_t unit_multiplier = 1;     // revisions 11-12 only
    uint8_t units = FLT_UNITS_METRES;
    uint8_t texture_white = 0;
    uint32_t flags = 0;
    int32_t projection = 0;
    int16_t vertex_storage = 1;      // 1 = double precision
    int32_t origin = 100;            // database origin: 100 = OpenFlight
    double sw_x = 0, sw_y = 0;       // south-west corner, database coordinates
    double delta_x = 0, delta_y = 0, delta_z = 0;
    double sw_lat = 0, sw_lon = 0, ne_lat = 0, ne_lon = 0;
    double origin_lat = 0, origin_lon = 0;
    double lambert_upper_lat = 0, lambert_lower_lat = 0;
    int32_t ellipsoid = 0;
    int16_t utm_zone = 0;
    double radius = 0;
    double earth_major_axis = 0, earth_minor_axis = 0;
    bool operator==(const FltHeader &) const = default;
};

struct FltVertex {
    uint16_t opcode = FLT_OP_VERTEX_CNT;  // record kind read, and written (68-71)
    uint16_t color_name_index = 0;
    uint16_t flags = 0;                   // FLT_VERTEX_*
    double xyz[3] = {};
    float normal[3] = {};                 // records 69 and 70 (and old 9)
    float uv[2] = {};                     // records 70 and 71 (and old 7-9 when long enough)
    uint32_t packed_color = 0;            // 0xAABBGGRR
    int32_t color_code = -1;              // colour palette code, -1 none
    bool operator==(const FltVertex &) const = default;
};

struct FltMaterial {
    int32_t index = 0;
    std::string name;                     // at most 11 characters
    uint32_t flags = 0;
    float ambient[3] = {1, 1, 1};
    float diffuse[3] = {1, 1, 1};
    float specular[3] = {};
    float emissive[3] = {};
    float shininess = 0;                  // 0..128
    float alpha = 1;
    bool operator==(const FltMaterial &) const = default;
};

struct FltTexture {
    std::string file;                     // image file name as saved (at most 199 characters)
    int32_t pattern = 0;                  // the number faces use
    int32_t x = 0, y = 0;                 // editor palette position
    bool operator==(const FltTexture &) const = default;
};

// Fields of a face record (also the attributes of a mesh).
struct FltFace {
    int32_t ir_color = 0;
    int16_t priority = 0;
    uint8_t draw_type = FLT_DRAW_SOLID_CULLED;
    uint8_t texture_white = 0;
    uint16_t color_name_index = 0xFFFF;
    uint16_t alt_color_name_index = 0xFFFF;
    uint8_t template_mode = FLT_TEMPLATE_FIXED;
    int16_t detail_texture = -1;
    int16_t texture = -1;                 // texture pattern index, -1 none
    int16_t material = -1;
    int16_t surface_material = 0;
    int16_t feature_id = 0;
    int32_t ir_material = 0;
    uint16_t transparency = 0;            // 0 opaque .. 65535 clear
    uint8_t lod_generation = 0;
    uint8_t line_style = 0;
    uint32_t flags = 0;                   // FLT_FACE_*
    uint8_t light_mode = FLT_LIGHT_FACE_COLOR;
    uint32_t packed_primary = 0;          // 0xAABBGGRR
    uint32_t packed_alternate = 0;
    int16_t texture_mapping = -1;
    int32_t color_code = -1;              // primary colour code (from offset 20 before 15.1)
    int32_t alt_color_code = -1;
    int16_t shader = -1;                  // 16.0 and later
    std::vector<uint32_t> vertices;       // vertex list(s), indices into FltFile::vertices
    std::vector<uint32_t> morph_vertices; // the "100 %" vertices of a morph vertex list, or empty
    bool operator==(const FltFace &) const = default;
};

struct FltGroup {
    int16_t priority = 0;
    uint32_t flags = 0;                   // 0x40000000 forward animation, 0x20000000 swing ...
    int16_t special1 = 0, special2 = 0;
    int16_t significance = 0;
    int8_t layer = 0;
    int32_t loop_count = 0;               // 15.8 and later
    float loop_duration = 0;
    float last_frame_duration = 0;
    bool operator==(const FltGroup &) const = default;
};

struct FltObject {
    uint32_t flags = 0;
    int16_t priority = 0;
    uint16_t transparency = 0;
    int16_t special1 = 0, special2 = 0;
    int16_t significance = 0;
    bool operator==(const FltObject &) const = default;
};

struct FltLod {
    double switch_in = 0;                 // far limit
    double switch_out = 0;                // near limit
    int16_t special1 = 0, special2 = 0;
    uint32_t flags = 0;
    double center[3] = {};
    double transition_range = 0;
    double significant_size = 0;
    bool operator==(const FltLod &) const = default;
};

struct FltDofRange {
    double min = 0, max = 0, current = 0, increment = 0;
    bool operator==(const FltDofRange &) const = default;
};

struct FltDof {
    double origin[3] = {};
    double x_axis_point[3] = {};
    double xy_plane_point[3] = {};
    FltDofRange translate[3];             // x, y, z (the file stores z, y, x)
    FltDofRange rotate[3];                // pitch (about x), roll (about y), yaw (about z), degrees
    FltDofRange scale[3];                 // x, y, z (the file stores z, y, x)
    uint32_t flags = 0;                   // which limits apply
    bool operator==(const FltDof &) const = default;
};

struct FltSwitch {
    uint32_t current_mask = 0;
    int32_t words_per_mask = 1;
    std::vector<uint32_t> masks;          // mask m word w at m * words_per_mask + w
    bool operator==(const FltSwitch &) const = default;
};

struct FltExternalRef {
    std::string file;                     // may end in "<node>" to select one node
    uint32_t flags = 0xE0000000u;         // palette override bits
    int16_t view_as_bbox = 0;
    bool operator==(const FltExternalRef &) const = default;
};

struct FltInstanceDef {
    int16_t number = 0;
    bool operator==(const FltInstanceDef &) const = default;
};

struct FltInstanceRef {
    int16_t number = 0;
    bool operator==(const FltInstanceRef &) const = default;
};

// Local vertex pool of a mesh: `count` vertices whose attributes are those
// named by the mask (0x80000000 position, 0x40000000 colour code,
// 0x20000000 packed colour, 0x10000000 normal, 0x08000000 >> k UV layer k).
struct FltVertexPool {
    uint32_t mask = 0;
    uint32_t count = 0;
    std::vector<double> positions;        // 3 per vertex, when present
    std::vector<uint32_t> colors;         // 1 per vertex (code or packed 0xAABBGGRR), when present
    std::vector<float> normals;           // 3 per vertex, when present
    std::vector<float> uvs;               // 2 per layer per vertex, layers in order, when present
    bool operator==(const FltVertexPool &) const = default;
};

enum FltPrimitiveType : int16_t {
    FLT_PRIM_TRIANGLE_STRIP = 1,
    FLT_PRIM_TRIANGLE_FAN = 2,
    FLT_PRIM_QUAD_STRIP = 3,
    FLT_PRIM_POLYGON = 4,
};

struct FltMeshPrimitive {
    int16_t type = FLT_PRIM_TRIANGLE_STRIP;
    uint16_t index_size = 4;              // bytes per index in the file: 1, 2 or 4
    std::vector<uint32_t> indices;        // into the mesh's vertex pool
    bool operator==(const FltMeshPrimitive &) const = default;
};

struct FltMesh {
    FltFace attributes;                   // the face fields (vertices unused)
    FltVertexPool pool;
    std::vector<FltMeshPrimitive> primitives;
    bool operator==(const FltMesh &) const = default;
};

// Light point (111): the lights are the vertices of its vertex list.
struct FltLightPoint {
    int16_t surface_material = 0, feature_id = 0;
    uint32_t back_color = 0;
    int32_t display_mode = 0;
    float intensity_front = 1, intensity_back = 0;
    float min_defocus = 0, max_defocus = 0;
    int32_t fading_mode = 0, fog_punch_mode = 0, directional_mode = 0, range_mode = 0;
    float min_pixel_size = 1, max_pixel_size = 1, actual_size = 1;
    float falloff_pixel_size = 0, falloff_exponent = 0, falloff_scalar = 0, falloff_clamp = 0;
    float fog_scalar = 0;
    float size_threshold = 0;
    int32_t directionality = 0;           // 0 omni, 1 uni, 2 bidirectional
    float lobe_horizontal = 360, lobe_vertical = 360, lobe_roll = 0;
    float directional_falloff = 0, directional_ambient = 0;
    float period = 0, phase_delay = 0, enabled_period = 0;
    float significance = 0;
    int32_t draw_order = 0;
    uint32_t flags = 0;
    float axis[3] = {};
    std::vector<uint32_t> vertices;
    bool operator==(const FltLightPoint &) const = default;
};

struct FltIndexedLightPoint {
    int32_t appearance = 0;
    int32_t animation = -1;
    int32_t draw_order = 0;
    std::vector<uint32_t> vertices;
    bool operator==(const FltIndexedLightPoint &) const = default;
};

struct FltLightPointSystem {
    float intensity = 1;
    int32_t animation_state = 0;          // 0 on, 1 off, 2 random
    uint32_t flags = 0x80000000u;         // enabled
    bool operator==(const FltLightPointSystem &) const = default;
};

struct FltLightSource {
    int32_t palette_index = 0;
    uint32_t flags = 0;
    double position[3] = {};
    float yaw = 0, pitch = 0;
    bool operator==(const FltLightSource &) const = default;
};

// A node record the form does not model (extension 100, text, sound, BSP,
// road, clip region, CAT, curve ...): opcode and body as read. Its children
// are kept like any node's.
struct FltRawNode {
    uint16_t opcode = 0;
    std::vector<uint8_t> body;
    bool operator==(const FltRawNode &) const = default;
};

// A large body kept on the heap so that the common nodes stay small; copies
// deep-copy, comparison compares the values.
template <class T> class FltBox {
public:
    FltBox() : p_(std::make_unique<T>()) {}
    FltBox(const T &v) : p_(std::make_unique<T>(v)) {}
    FltBox(const FltBox &o) : p_(std::make_unique<T>(*o.p_)) {}
    FltBox(FltBox &&) noexcept = default;
    FltBox &operator=(const FltBox &o) { p_ = std::make_unique<T>(*o.p_); return *this; }
    FltBox &operator=(FltBox &&) noexcept = default;
    T &operator*() { return *p_; }
    const T &operator*() const { return *p_; }
    T *operator->() { return p_.get(); }
    const T *operator->() const { return p_.get(); }
    bool operator==(const FltBox &o) const { return *p_ == *o.p_; }
private:
    std::unique_ptr<T> p_;
};

// Node kinds, in the order of FltNode::body's alternatives.
enum FltKind {
    FLT_GROUP,
    FLT_OBJECT,
    FLT_FACE,
    FLT_LOD,
    FLT_DOF,
    FLT_SWITCH,
    FLT_EXTERNAL_REF,
    FLT_INSTANCE_DEF,
    FLT_INSTANCE_REF,
    FLT_MESH,
    FLT_LIGHT_POINT,
    FLT_INDEXED_LIGHT_POINT,
    FLT_LIGHT_POINT_SYSTEM,
    FLT_LIGHT_SOURCE,
    FLT_RAW_NODE,
};

using FltBody = std::variant<FltGroup, FltObject, FltFace, FltLod, FltBox<FltDof>, FltSwitch,
                             FltExternalRef, FltInstanceDef, FltInstanceRef, FltBox<FltMesh>,
                             FltBox<FltLightPoint>, FltIndexedLightPoint, FltLightPointSystem,
                             FltLightSource, FltRawNode>;

struct FltNode {
    std::string name;                     // the 8-byte ID, or the long ID when present
    std::vector<std::string> comments;    // comment records, in order
    std::vector<float> matrix;            // 16 floats, row-vector layout (translation in 12-14), or empty
    int16_t replicate = 0;                // replicate count, 0 = no replicate record
    std::vector<FltRecord> extras;        // other ancillary records and extension blocks, in order
    std::vector<FltNode> children;        // inside push/pop
    std::vector<FltNode> subfaces;        // inside push/pop subface (faces only)
    FltBody body;

    FltKind kind() const { return FltKind(body.index()); }
    FltGroup &group() { return std::get<FltGroup>(body); }
    const FltGroup &group() const { return std::get<FltGroup>(body); }
    FltObject &object() { return std::get<FltObject>(body); }
    const FltObject &object() const { return std::get<FltObject>(body); }
    FltFace &face() { return std::get<FltFace>(body); }
    const FltFace &face() const { return std::get<FltFace>(body); }
    FltLod &lod() { return std::get<FltLod>(body); }
    const FltLod &lod() const { return std::get<FltLod>(body); }
    FltDof &dof() { return *std::get<FltBox<FltDof>>(body); }
    const FltDof &dof() const { return *std::get<FltBox<FltDof>>(body); }
    FltSwitch &switch_() { return std::get<FltSwitch>(body); }
    const FltSwitch &switch_() const { return std::get<FltSwitch>(body); }
    FltExternalRef &external_ref() { return std::get<FltExternalRef>(body); }
    const FltExternalRef &external_ref() const { return std::get<FltExternalRef>(body); }
    FltMesh &mesh() { return *std::get<FltBox<FltMesh>>(body); }
    const FltMesh &mesh() const { return *std::get<FltBox<FltMesh>>(body); }
    FltLightPoint &light_point() { return *std::get<FltBox<FltLightPoint>>(body); }
    const FltLightPoint &light_point() const { return *std::get<FltBox<FltLightPoint>>(body); }

    bool operator==(const FltNode &) const = default;
};

struct FltFile {
    FltHeader header;
    std::vector<std::string> comments;    // comments on the header
    std::vector<FltRecord> header_extras; // other ancillary records of the header
    // Colour palette entries 0xAABBGGRR, 1024 from 15.1 (512 before); empty
    // when the file has none. Revisions up to 13 keep their 32 variable
    // colours here and their 56 fixed colours in old_fixed_colors.
    std::vector<uint32_t> colors;
    std::vector<uint32_t> old_fixed_colors;
    std::vector<FltMaterial> materials;
    std::vector<FltTexture> textures;
    std::vector<FltRecord> palettes;      // other palette records (light source, shader, ...), as read
    std::vector<FltVertex> vertices;      // the vertex palette
    std::vector<FltNode> nodes;           // the header's children
    bool operator==(const FltFile &) const = default;
};

// Node constructors for building a tree.
FltNode flt_group(std::string_view name);
FltNode flt_object(std::string_view name);
FltNode flt_face(std::string_view name = {});

// Adds a vertex to the palette and returns its index.
uint32_t flt_add_vertex(FltFile &file, const FltVertex &vertex);

// Reads a whole file. Messages use `name` as the file's name. Returns 0, or -1
// when the file is not OpenFlight or is damaged (ends inside a record, inside
// its vertex palette or before the pop that closes its tree, ...); `out` then
// still holds what was read before the damage. Never reads outside `bytes`,
// whatever they hold.
// Tolerated: continuation records after any record; a vertex list written
// without its push/pop (it goes to the face before it); ancillary records at
// the start of a level (they go to the level's node); a little-endian final
// pop. Reported and dropped: vertex lists, vertex pools and mesh primitives
// with no face or mesh to take them. A vertex list naming an offset that is
// not a palette vertex leaves its face (or light point) without vertices: the
// faces dropped so are counted in one message. A vertex palette whose
// declared length differs from its records is reported.
// Nesting deeper than 512 levels ends the read. Records after the final pop
// are ignored. A file read and written again reads back the same.
int flt_read(std::span<const uint8_t> bytes, std::string_view name, FltFile *out,
             FmtMessages *messages);

// Writes the file in the 15.8/16.x record layout (big-endian, header of 324
// bytes, a colour palette of 1024 entries always (white where `colors` has
// none, so a file read back has 1024), long IDs for names over 7
// characters, every child block in push/pop, nothing after the final pop).
// Returns 0, or -1 with messages when the form cannot be written (a vertex
// index outside the palette, a revision below 15.1, ...).
int flt_write(const FltFile &file, std::vector<uint8_t> *out, FmtMessages *messages);

// The record name of an opcode for messages ("polygon", "vtx_list", ...), or
// "unknown_record_%3.3d" when the opcode has none.
std::string flt_opcode_name(int opcode);

// Colour of a colour code as 0..1 RGBA (alpha from the palette entry): entry
// code / 128 at intensity (code % 128) / 127 for 15.x and later, the old
// variable/fixed colour rules for revisions up to 13. An entry outside the
// palette, a missing palette or a negative code gives white.
void flt_color_code_rgba(const FltFile &file, int32_t code, float rgba[4]);

// Colour of a face as 0..1 RGBA: white when texture white is set on a
// textured face; else the packed colour when the packed-colour flag is set;
// else the colour code; alpha = 1 - transparency / 65535.
void flt_face_rgba(const FltFile &file, const FltFace &face, float rgba[4]);
// Colour of a vertex of a face (used by the vertex-colour light modes): its
// packed colour (alpha included) when its packed flag is set, else its colour
// code unless it has the no-colour flag, else the face's colour.
void flt_vertex_rgba(const FltFile &file, const FltFace &face, const FltVertex &vertex, float rgba[4]);

// Metres per database unit of a header's units code (1 for unknown codes).
double flt_unit_scale(uint8_t units);

// Counts of a tree, for tests, tools and messages.
struct FltCounts {
    int groups = 0, objects = 0, faces = 0, lods = 0, dofs = 0, switches = 0;
    int external_refs = 0, instance_defs = 0, instance_refs = 0, meshes = 0;
    int light_points = 0, other_nodes = 0;
    long triangles = 0;                   // faces of n >= 3 vertices as n - 2, mesh primitives likewise
};
FltCounts flt_count(const FltFile &file);
