/*
 * Builds static meshes either as two vertex buffer objects (vertices, then 32-bit indices) or,
 * when the GL lacks them, as copies in the mesh's own vectors. prepare fetches the buffer entry
 * points once per context generation; bind points the four client arrays either at byte offsets in
 * the mesh's buffers or at addresses in its vectors. g_mesh.bound caches whose arrays are live, so
 * repeated draws of one mesh skip rebinding, and GVL_mesh_release_arrays undoes that state and
 * restores the layer's current colour, normal and texture coordinates once a mesh draw has left
 * them undefined. Each mesh remembers the context generation it was made in; after a new context
 * it no longer counts as valid and draws skip it.
 */
#include "engine/render/mesh.h"

#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/render/hw.h"
#include "engine/render/sgl.h"
#include "engine/render/trace.h"

struct GVL_Mesh {
    // Compared with the current context generation by GVL_mesh_valid; a mismatch means the GL
    // names below belong to a closed context.
    int generation = 0;        // of the context the mesh was made in
    // Non-zero only when the mesh was made with buffers; then the vectors stay empty and
    // index_buffer holds the second name.
    GLuint vertex_buffer = 0;  // 0: the client arrays below
    GLuint index_buffer = 0;
    std::vector<GVL_MeshVertex> vertices;
    std::vector<uint32_t> indices;
};

namespace {

struct MeshModule {
    int generation = -1;  // context the entry points below were fetched for
    bool buffers = false; // vertex buffer objects available
    PFNGLGENBUFFERSPROC GenBuffers = nullptr;
    PFNGLBINDBUFFERPROC BindBuffer = nullptr;
    PFNGLBUFFERDATAPROC BufferData = nullptr;
    PFNGLDELETEBUFFERSPROC DeleteBuffers = nullptr;
    PFNGLDRAWRANGEELEMENTSPROC DrawRangeElements = nullptr;
    const GVL_Mesh *bound = nullptr;  // whose arrays are set and enabled
    // Set by every mesh draw and cleared once GVL_mesh_release_arrays has restored the layer's
    // attributes.
    bool attributes_drawn = false;    // current colour, normal and UV undefined since
};
MeshModule g_mesh;

template <typename T> void load(T &fn, const char *name) { fn = (T)SDL_GL_GetProcAddress(name); }

// Fetches the entry points once per context.
void prepare()
{
    int generation = GVL_hw_inq_context_generation();
    if (g_mesh.generation == generation) return;
    // Resetting the whole module also drops `bound` and the buffer flag, so nothing fetched or
    // bound for the old context is used again.
    g_mesh = MeshModule();
    g_mesh.generation = generation;
    load(g_mesh.GenBuffers, "glGenBuffers");
    load(g_mesh.BindBuffer, "glBindBuffer");
    load(g_mesh.BufferData, "glBufferData");
    load(g_mesh.DeleteBuffers, "glDeleteBuffers");
    load(g_mesh.DrawRangeElements, "glDrawRangeElements");
    int major = 0, minor = 0;
    sscanf(GVL_hw_inq_info().version, "%d.%d", &major, &minor);
    // "1.5" or "2.1" passes on the version alone; "1.4" needs the extension string. If the version
    // cannot be parsed, major and minor stay 0 and only the extension counts.
    bool version = major > 1 || (major == 1 && minor >= 5);
    const char *extensions = (const char *)::glGetString(GL_EXTENSIONS);
    bool extension = extensions && strstr(extensions, "GL_ARB_vertex_buffer_object");
    // Buffers need all four buffer entry points; glDrawRangeElements is not required, since
    // drawing falls back to glDrawElements without it.
    g_mesh.buffers = (version || extension) && g_mesh.GenBuffers && g_mesh.BindBuffer && g_mesh.BufferData &&
                     g_mesh.DeleteBuffers;
}

void set_client_arrays(bool on)
{
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY}) {
        if (on) ::glEnableClientState(array);
        else ::glDisableClientState(array);
    }
}

void bind(const GVL_Mesh *mesh)
{
    // Client arrays are enabled only when no mesh is bound; switching between meshes keeps them
    // enabled and only moves the pointers.
    if (!g_mesh.bound) set_client_arrays(true);
    const GVL_MeshVertex *base = nullptr;
    if (mesh->vertex_buffer) {
        g_mesh.BindBuffer(GL_ARRAY_BUFFER, mesh->vertex_buffer);
        g_mesh.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->index_buffer);
    } else {
        // A client-array mesh must draw with both buffer bindings at 0, or its pointers would be
        // read as offsets into a buffer; BindBuffer is called only when it was loaded.
        if (g_mesh.buffers) {
            g_mesh.BindBuffer(GL_ARRAY_BUFFER, 0);
            g_mesh.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        base = mesh->vertices.data();
    }
    // With a buffer bound, each pointer is the byte offset of its field within one vertex;
    // otherwise it is that field's address in the first vertex of the vector.
    const GLsizei stride = sizeof(GVL_MeshVertex);
    ::glVertexPointer(3, GL_FLOAT, stride, base ? base->pos : reinterpret_cast<const void *>(offsetof(GVL_MeshVertex, pos)));
    ::glNormalPointer(GL_FLOAT, stride, base ? base->normal : reinterpret_cast<const void *>(offsetof(GVL_MeshVertex, normal)));
    ::glColorPointer(4, GL_FLOAT, stride, base ? base->color : reinterpret_cast<const void *>(offsetof(GVL_MeshVertex, color)));
    ::glTexCoordPointer(2, GL_FLOAT, stride, base ? base->uv : reinterpret_cast<const void *>(offsetof(GVL_MeshVertex, uv)));
    g_mesh.bound = mesh;
}

} // namespace

GVL_Mesh *GVL_mesh_create(const GVL_MeshVertex *vertices, int vertex_count, const uint32_t *indices,
                          int index_count)
{
    GVL_TRACE("GVL_mesh_create(%d, %d)", vertex_count, index_count);
    if (!GVL_hw_context_open()) return nullptr;
    prepare();
    // Creation rebinds both buffer targets and leaves them at 0, which would pull the element
    // buffer from under a bound mesh, so the cache is cleared first and the next draw binds again.
    GVL_mesh_release_arrays();
    GVL_Mesh *mesh = new GVL_Mesh();
    mesh->generation = g_mesh.generation;
    if (g_mesh.buffers) {
        GLuint names[2] = {0, 0};
        g_mesh.GenBuffers(2, names);
        mesh->vertex_buffer = names[0];
        mesh->index_buffer = names[1];
        g_mesh.BindBuffer(GL_ARRAY_BUFFER, names[0]);
        g_mesh.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(GVL_MeshVertex)) * vertex_count, vertices, GL_STATIC_DRAW);
        g_mesh.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, names[1]);
        g_mesh.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(uint32_t)) * index_count, indices, GL_STATIC_DRAW);
        // Unbinds both targets so later client-array drawing by the layer reads plain addresses.
        g_mesh.BindBuffer(GL_ARRAY_BUFFER, 0);
        g_mesh.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    } else {
        mesh->vertices.assign(vertices, vertices + vertex_count);
        mesh->indices.assign(indices, indices + index_count);
    }
    return mesh;
}

bool GVL_mesh_valid(const GVL_Mesh *mesh)
{
    // A mesh is valid only while a context is open and that context is the one it was made in.
    return mesh && GVL_hw_context_open() && mesh->generation == GVL_hw_inq_context_generation();
}

void GVL_mesh_free(GVL_Mesh *mesh)
{
    if (!mesh) return;
    // Buffers of a mesh from a closed context are not deleted through the GL, since their names
    // died with it; only the memory is freed.
    if (GVL_mesh_valid(mesh)) {
        // Releases first so `bound` never points at the freed mesh.
        if (g_mesh.bound == mesh) GVL_mesh_release_arrays();
        if (mesh->vertex_buffer) {
            GLuint names[2] = {mesh->vertex_buffer, mesh->index_buffer};
            g_mesh.DeleteBuffers(2, names);
        }
    }
    delete mesh;
}

void GVL_mesh_draw(GVL_Mesh *mesh, GLenum mode, int first, int count, uint32_t lowest, uint32_t highest)
{
    GVL_TRACE("GVL_mesh_draw(%u, %d, %d)", mode, first, count);
    // An invalid mesh or a count of 0 or less draws nothing and touches no GL state.
    if (!GVL_mesh_valid(mesh) || count <= 0) return;
    prepare();
    // Pooled immediate primitives are drawn first so drawing order is kept; their draw releases
    // the mesh arrays, which is why binding comes after.
    GVL_sgl_flush_pool();
    if (g_mesh.bound != mesh) bind(mesh);
    // With an index buffer, the offset is in bytes: first 6 gives 24. Otherwise it points into the
    // mesh's own index vector.
    const void *offset = mesh->vertex_buffer ? reinterpret_cast<const void *>(sizeof(uint32_t) * size_t(first))
                                              : static_cast<const void *>(mesh->indices.data() + first);
    if (g_mesh.DrawRangeElements) g_mesh.DrawRangeElements(mode, lowest, highest, count, GL_UNSIGNED_INT, offset);
    else ::glDrawElements(mode, count, GL_UNSIGNED_INT, offset);
    g_mesh.attributes_drawn = true;
}

void GVL_mesh_release_arrays()
{
    // After a new context the GL state this module set is gone, so the caches are only forgotten,
    // without any GL call.
    if (g_mesh.generation != GVL_hw_inq_context_generation()) {
        g_mesh.bound = nullptr;
        g_mesh.attributes_drawn = false;
        return;
    }
    if (g_mesh.bound) {
        set_client_arrays(false);
        if (g_mesh.buffers) {
            g_mesh.BindBuffer(GL_ARRAY_BUFFER, 0);
            g_mesh.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        g_mesh.bound = nullptr;
    }
    if (g_mesh.attributes_drawn) {
        // Drawing from arrays leaves GL's current attributes undefined.
        GVI_sgl_restore_attributes();
        g_mesh.attributes_drawn = false;
    }
}
