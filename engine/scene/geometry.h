// Geometry of an object definition: batches of triangles, lines or points
// sharing one drawing state, built once by the model readers (or by code).
// Before it is drawn it is prepared once into a drawing form (shared,
// indexed vertices; large geometry cut into spatial chunks that are culled
// on their own) and handed to the render layer as a static mesh. The
// triangles also feed the hit tests.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene/bvh.h"

struct GV_Txr;
struct GV_GeoDrawForm;

struct GV_GeoVertex {
    float pos[3];
    float normal[3];
    float color[4];
    float uv[2];
};

enum GV_GeoPrimitive { GV_GEO_TRIANGLES = 0, GV_GEO_LINES = 1, GV_GEO_POINTS = 2 };

// Drawing state shared by the primitives of one batch.
struct GV_GeoState {
    GV_Txr *texture;     // null: untextured
    int primitive;       // GV_GeoPrimitive
    int lit;             // 1: lit by the scene's lights (vertex colours as material)
    int two_sided;       // 1: back faces drawn
    int blend;           // 1: alpha blended (transparent faces, alpha textures)
    float point_size;    // for points (light points)
};

struct GV_Geometry {
    struct Batch {
        GV_GeoState state;
        int first;       // first vertex
        int count;       // vertices
    };
    std::vector<GV_GeoVertex> vertices;
    std::vector<Batch> batches;
    int triangle_count = 0;
    float box[6] = {0, 0, 0, 0, 0, 0};  // min x, max x, min y, max y, min z, max z
    int box_status = 1;                 // 1 = nothing to bound, 0 = valid
    GV_GeoDrawForm *form = nullptr;     // drawing form, null until prepared
    // Hit-test data, built on the first query.
    std::vector<uint32_t> triangle_vertex;  // 3 vertex indices per triangle
    GV_Bvh bvh;
    bool bvh_built = false;
};

// Building: state first, then primitives in that state. Consecutive
// primitives with equal state share a batch.
GV_Geometry *GV_geo_create();
void GV_geo_free(GV_Geometry *geo);
void GV_geo_set_state(GV_Geometry *geo, const GV_GeoState *state);
void GV_geo_add_triangle(GV_Geometry *geo, const GV_GeoVertex v[3]);
// A convex polygon as a fan of triangles.
void GV_geo_add_polygon(GV_Geometry *geo, const GV_GeoVertex *v, int n);
void GV_geo_add_line(GV_Geometry *geo, const GV_GeoVertex v[2]);
void GV_geo_add_point(GV_Geometry *geo, const GV_GeoVertex *v);
// A default state: untextured, lit, one-sided triangles.
GV_GeoState GV_geo_default_state();

// Prepares the drawing form (no GL needed; the readers do it at import, or
// the first draw does). Adding primitives afterwards discards it.
void GV_geo_prepare(GV_Geometry *geo);
// Prepares if needed and hands the form to the render layer (needs the GL
// context); drawing compiles on first use.
void GV_geo_compile(GV_Geometry *geo);

// Where geometry is drawn from: its model-to-clip matrix (row vectors, as
// the matrices of the view slots), the eye in model coordinates, and
// whether the near and far planes clip (not in screen space).
struct GV_GeoView {
    float clip[16];
    float eye[3];
    bool clip_z;
};
// Draws the batches in order, leaving out what lies outside the view (with
// a null view nothing is culled); opaque triangles of large geometry are
// drawn nearest chunk first. Returns the number of triangles drawn.
int GV_geo_draw(GV_Geometry *geo, const GV_GeoView *view);
// True when the box (min x, max x, min y, max y, min z, max z) lies wholly
// outside one plane of the view volume of the model-to-clip matrix.
bool GV_geo_box_outside(const float box[6], const float clip[16], bool clip_z);
// True when no batch blends: such geometry gives the same picture whether
// it is drawn before or after other geometry of its kind.
bool GV_geo_is_opaque(const GV_Geometry *geo);
// Forgets the drawing state the geometry code believes is current (at the
// start of each channel, and after others changed GL state).
void GV_geo_reset_state_cache();

// Nearest hit of origin + t * dir (0 <= t <= t_max) in the geometry's frame.
// On a hit fills t and the triangle's three corners.
bool GV_geo_intersect(GV_Geometry *geo, const float origin[3], const float dir[3], float t_max,
                      float *t, float corners[3][3]);

// Lighting allowed at all (GV_ENV_LIGHTING_STATE): when 0, lit batches are
// drawn unlit.
void GV_geo_set_lighting_allowed(int allowed);

// Registers the geometry's free routine with the object definitions.
void GVI_geo_init();

// The texture module installs how a texture is made current (null unbinds).
void GV_geo_set_texture_binder(void (*bind)(GV_Txr *texture));
