// Static meshes: vertices shared through 32-bit indices, handed to the GL
// once and then drawn by index range every frame. They live in vertex buffer
// objects when the GL has them, else in the layer's memory as client arrays.
// Display lists are not used for them: on this layer's GL they are measured
// no faster than indexed buffers, and take far longer to compile.
#pragma once
#include <GL/gl.h>
#include <cstdint>

struct GVL_MeshVertex {
    float pos[3];
    float normal[3];
    float color[4];
    float uv[2];
};

struct GVL_Mesh;

// Copies the vertices and indices into a new mesh (needs the GL context).
// Returns null when there is no context.
GVL_Mesh *GVL_mesh_create(const GVL_MeshVertex *vertices, int vertex_count, const uint32_t *indices,
                          int index_count);
void GVL_mesh_free(GVL_Mesh *mesh);
// False once the context the mesh was made in has closed: it must be made again.
bool GVL_mesh_valid(const GVL_Mesh *mesh);

// Draws `count` indices from index `first` as `mode` (GL_TRIANGLES, GL_LINES
// or GL_POINTS); every index lies in lowest..highest. Current colour, normal
// and texture coordinates come from the mesh's vertices.
void GVL_mesh_draw(GVL_Mesh *mesh, GLenum mode, int first, int count, uint32_t lowest, uint32_t highest);

// Leaves the mesh arrays: the layer's immediate calls, display lists and raw
// GL drawing need the plain client state and the current attributes back.
// Called by the layer itself wherever that matters.
void GVL_mesh_release_arrays();
