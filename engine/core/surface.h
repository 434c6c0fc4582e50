// Terrain surfaces: triangle sets taken from imported models and indexed by a
// regular grid over their horizontal (x, z) extent, so that the ground under
// a position, its height and the attitude that lays a body on its slope are
// found quickly every frame.
//
// A cell is one triangle of a surface. Cell handles stay valid as long as
// their surface exists. Every operation returns 0 on success and -1 on
// failure; inquiries zero their out-parameters on failure.
#pragma once
#include <cstdint>

struct GV_Sur;
struct GV_SurCell;

// First surface of that name (exact comparison, at most 255 characters);
// none gives null and result 0.
int GV_sur_inq_by_name(const char *name, GV_Sur **sur);
// The triangle under world position (x, z). The hint (a cell of this surface
// or null) is tried first; a found triangle moves to the front of its grid
// entry so that the next query nearby finds it first. None: null, result 0.
int GV_sur_inq_cell(GV_Sur *sur, GV_SurCell *hint, float x, float z, GV_SurCell **cell);
// The same from a 3-D point: among the triangles under (x, z) the nearest at
// or below the point's height, else the nearest above it.
int GV_sur_inq_cell_3d(GV_Sur *sur, const float point[3], GV_SurCell **cell);
// World height of the cell's plane at world (x, z); a null cell gives -1 and
// y = 0.
int GV_sur_inq_height(GV_SurCell *cell, float x, float z, float *y);
// Pitch and roll (radians) that lay a body with this heading on the cell's
// plane.
int GV_sur_inq_attitude(GV_SurCell *cell, float heading, float *pitch, float *roll);
// The three corner points (surface coordinates), 9 floats.
int GV_sur_inq_cell_triangle(GV_SurCell *cell, float triangle[9]);

// --- Engine-internal interface ------------------------------------------------

// At start-up: frees every surface and sets the two size limits
// (2000000 triangles per surface, 2000000 grid entries per surface).
void GVI_sur_init();
// Creates a surface at the end of the global list from `count` triangles of
// 9 floats each (three corners x, y, z in surface coordinates). Triangles
// whose projection on the horizontal plane has no area are left out (they
// can never lie under a point). Returns 0, or -1 for bad arguments.
int GVI_sur_create(const char *name, const float *triangles, int count, GV_Sur **sur);
// Frees a surface and its cells.
int GVI_sur_free(GV_Sur *sur);
// Placement of the surface in the world: xs = a x + b z + c, zs = d x + e z +
// f (map = a, b, c, d, e, f), world y = s y + t, and a heading offset added
// to headings for attitude queries. GVI_sur_set_identity restores the
// identity placement.
int GVI_sur_set_placement(GV_Sur *sur, const float map[6], float s, float t, float heading_offset);
int GVI_sur_set_identity(GV_Sur *sur);
// The size limits (tests and tools); values below 1 keep the old ones.
void GVI_sur_set_limits(int max_triangles, int max_entries);

// Walking the list and describing a surface (tools, tests, diagnostics).
GV_Sur *GVI_sur_first();
GV_Sur *GVI_sur_next(const GV_Sur *sur);
struct GVI_SurInfo {
    const char *name;
    int triangles;
    int rows, columns;
    float extent[4];  // minimum x, maximum x, minimum z, maximum z
    long list_entries;  // triangle references over all grid entries
};
int GVI_sur_inq_info(const GV_Sur *sur, GVI_SurInfo *info);
