/*
 * Stands between callers and immediate-mode GL: the functions in namespace sgl mirror GL entry
 * points, pass most calls on to the real GL, and keep the layer's own copy of current attributes,
 * scissor, list base, bound texture and the level-0 size of each texture it defined. glBegin, the
 * glVertex calls and glEnd collect vertices into one CPU buffer, each carrying the current colour,
 * texture coordinate and normal, and draw them with client arrays; with pooling on, consecutive
 * primitives of the same poolable mode accumulate and are drawn at the next state change, a
 * glBegin of another mode, GVL_sgl_flush_pool or a mesh draw. After every array draw GL's current
 * attributes are set back from the layer's copy. Texture uploads are first placed through texmem,
 * which can refuse them, and queries answer from the hardware info rather than the GL below.
 */
#include "engine/render/sgl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/render/hw.h"
#include "engine/render/mesh.h"
#include "engine/render/texmem.h"
#include "engine/render/trace.h"

namespace {

struct Vertex {
    float pos[3];
    float color[4];
    float tc[2];
    float normal[3];
};

struct TextureInfo {
    int width = 0;
    int height = 0;
    int components = 0;
};

struct SglState {
    // Primitive being built: -1 outside glBegin/glEnd.
    int mode = -1;
    std::vector<Vertex> vertices;  // grows geometrically: any primitive costs time linear in its size
    // Vertices filled in the buffer; with pooling it spans every pooled primitive plus the one
    // being built.
    int count = 0;
    // Pooling: a finished primitive of mode pooled_mode waits in the buffer.
    bool pooling = false;
    // Mode of the primitives waiting in the buffer, or -1 when nothing waits.
    int pooled_mode = -1;
    // Current attributes.
    float color[4] = {1, 1, 1, 1};
    float tc[2] = {0, 0};
    float normal[3] = {0, 0, 1};
    // Clip rectangle.
    int window_width = 640;
    int window_height = 480;
    // The last glScissor values, reported by GVL_sgl_inq_clip only while scissor_on is set.
    int scissor[4] = {0, 0, 640, 480};
    bool scissor_on = false;
    // Textures defined through the layer.
    GLuint bound_texture = 0;
    GLuint list_base = 0;
    // Level-0 size and component count by texture name, recorded by glTexImage2D and checked by
    // GVL_sgl_texture_subload.
    std::unordered_map<GLuint, TextureInfo> textures;
    // primitives counts each finished primitive in glEnd; vertices counts vertices actually drawn.
    GVL_SglCounters counters = {0, 0};
};
SglState g_sgl;

const char *const kModeNames[] = {
    "GL_POINTS", "GL_LINES", "GL_LINE_LOOP", "GL_LINE_STRIP", "GL_TRIANGLES",
    "GL_TRIANGLE_STRIP", "GL_TRIANGLE_FAN", "GL_QUADS", "GL_QUAD_STRIP", "GL_POLYGON",
};

// GLenum is unsigned, so any mode from GL_POINTS (0) to GL_POLYGON (9) indexes the table and
// everything above is unknown.
const char *mode_name(GLenum mode) { return mode <= GL_POLYGON ? kModeNames[mode] : "(unknown)"; }

bool poolable(int mode)
{
    // These modes draw independent points, lines, triangles or quads, so the vertices of two
    // primitives laid end to end draw the same as two draws; strips, loops, fans and polygons
    // would join.
    return mode == GL_POINTS || mode == GL_LINES || mode == GL_TRIANGLES || mode == GL_QUADS;
}

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Doubles from a first 256: 0 becomes 256, then 512, 1024 and so on.
void grow_buffer() { g_sgl.vertices.resize(std::max<size_t>(256, 2 * g_sgl.vertices.size())); }

void restore_attributes()
{
    ::glColor4fv(g_sgl.color);
    ::glNormal3fv(g_sgl.normal);
    ::glTexCoord2fv(g_sgl.tc);
}

// Draws the whole buffer in one call and empties it; an empty buffer draws nothing and leaves the
// attributes alone.
void draw_buffer(int mode)
{
    if (g_sgl.count == 0) return;
    // Disables any mesh arrays and unbinds its buffers so the pointers below are read as addresses
    // in this buffer.
    GVL_mesh_release_arrays();
    const Vertex *v = g_sgl.vertices.data();
    ::glEnableClientState(GL_VERTEX_ARRAY);
    ::glEnableClientState(GL_COLOR_ARRAY);
    ::glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    ::glEnableClientState(GL_NORMAL_ARRAY);
    ::glVertexPointer(3, GL_FLOAT, sizeof(Vertex), v->pos);
    ::glColorPointer(4, GL_FLOAT, sizeof(Vertex), v->color);
    ::glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), v->tc);
    ::glNormalPointer(GL_FLOAT, sizeof(Vertex), v->normal);
    ::glDrawArrays(mode, 0, g_sgl.count);
    ::glDisableClientState(GL_VERTEX_ARRAY);
    ::glDisableClientState(GL_COLOR_ARRAY);
    ::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    ::glDisableClientState(GL_NORMAL_ARRAY);
    // Drawing from arrays leaves GL's current colour undefined: restore ours.
    restore_attributes();
    // Counted only here, so vertices of a discarded primitive never count.
    g_sgl.counters.vertices += g_sgl.count;
    g_sgl.count = 0;
}

// Every call that changes state first draws what the pool holds.
inline void flush() { if (g_sgl.pooled_mode >= 0) GVL_sgl_flush_pool(); }

void set_color(float r, float g, float b, float a)
{
    // Colours are clamped on entry: 1.5 becomes 1.0 and -0.2 becomes 0.0.
    g_sgl.color[0] = clamp01(r);
    g_sgl.color[1] = clamp01(g);
    g_sgl.color[2] = clamp01(b);
    g_sgl.color[3] = clamp01(a);
    // Pooled vertices carry their own colour: no need to draw them first.
    if (g_sgl.mode < 0) ::glColor4fv(g_sgl.color);
}

void add_vertex(float x, float y, float z)
{
    if (g_sgl.mode < 0) return;  // a vertex outside glBegin/glEnd has no meaning
    // The buffer grows when it is full, so it never shrinks and its capacity is the largest pooled
    // run so far.
    if (g_sgl.count == (int)g_sgl.vertices.size()) grow_buffer();
    Vertex &v = g_sgl.vertices[g_sgl.count++];
    v.pos[0] = x;
    v.pos[1] = y;
    v.pos[2] = z;
    // Each vertex takes the attributes current at its glVertex call, like immediate-mode GL.
    memcpy(v.color, g_sgl.color, sizeof v.color);
    memcpy(v.tc, g_sgl.tc, sizeof v.tc);
    memcpy(v.normal, g_sgl.normal, sizeof v.normal);
}

int components_of_format(GLenum format)
{
    // Unknown formats give 0, which makes gluBuild2DMipmaps reject them and records 0 components,
    // so no subload can ever match such a texture.
    switch (format) {
    case GL_LUMINANCE:
    case GL_ALPHA:
    case GL_INTENSITY:
    case GL_RED:
        return 1;
    case GL_LUMINANCE_ALPHA: return 2;
    case GL_RGB: return 3;
    case GL_RGBA: return 4;
    default: return 0;
    }
}

GLenum format_of_components(int components)
{
    // 4 and any other count give GL_RGBA.
    switch (components) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_LUMINANCE_ALPHA;
    case 3: return GL_RGB;
    default: return GL_RGBA;
    }
}

} // namespace

int GV_image_components(int pixel_type)
{
    // The values listed map to 1, 2 or 4 components; any other value, GV_PIXEL_RGB among them,
    // gives 3.
    switch (pixel_type) {
    case 1: case 6: case 7: case 8: case 9: case 10: case 12: return 1;
    case 2: return 2;
    case 4: case 5: case 11: return 4;
    default: return 3;
    }
}

void GVL_sgl_flush_pool()
{
    if (g_sgl.pooled_mode < 0) return;
    int mode = g_sgl.pooled_mode;
    // Cleared before drawing, so the pool already reads as empty during the draw.
    g_sgl.pooled_mode = -1;
    draw_buffer(mode);
}

void GVL_sgl_set_vertex_pooling(bool on)
{
    // Pooled vertices are drawn under the old setting; turning pooling off drains the pool at
    // once.
    flush();
    g_sgl.pooling = on;
}

// Allocated vertices, not filled ones.
int GVL_sgl_inq_vertex_capacity() { return (int)g_sgl.vertices.size(); }
GVL_SglCounters GVL_sgl_inq_counters() { return g_sgl.counters; }
void GVL_sgl_reset_counters() { g_sgl.counters = {0, 0}; }

void GVL_sgl_inq_clip(int rect[4])
{
    if (g_sgl.scissor_on) {
        memcpy(rect, g_sgl.scissor, sizeof g_sgl.scissor);
    } else {
        rect[0] = rect[1] = 0;
        rect[2] = g_sgl.window_width;
        rect[3] = g_sgl.window_height;
    }
}

void GVL_sgl_set_window_size(int width, int height)
{
    g_sgl.window_width = width;
    g_sgl.window_height = height;
}

void GVI_sgl_restore_attributes() { restore_attributes(); }

// Pushes the layer's state back into GL, for use after code that drew with GL directly: pending
// vertices drawn, mesh arrays released, attributes and the 2-D binding restored.
void GVL_sgl_reset_state()
{
    flush();
    GVL_mesh_release_arrays();
    restore_attributes();
    ::glBindTexture(GL_TEXTURE_2D, g_sgl.bound_texture);
}

int GVL_sgl_texture_subload(int target, unsigned id, const GV_Image *image, const void *pixels)
{
    GVL_TRACE("GVL_sgl_texture_subload(%d, %u)", target, id);
    // Only 2-D textures defined through this layer's glTexImage2D can be subloaded, and only with
    // a whole image and its pixels.
    if (target != GL_TEXTURE_2D || !image || !pixels) return -1;
    auto it = g_sgl.textures.find(id);
    if (it == g_sgl.textures.end()) return -1;
    const TextureInfo &info = it->second;
    int components = GV_image_components(image->pixel_type);
    // The image must match level 0 exactly: a 256 x 256 texture defined as GL_RGB rejects a 256 x
    // 256 RGBA image with -1.
    if (image->width != info.width || image->height != info.height || components != info.components)
        return -1;
    // Pooled vertices are drawn before the binding changes, since they were meant for the texture
    // bound now.
    flush();
    ::glBindTexture(GL_TEXTURE_2D, id);
    ::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ::glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, info.width, info.height,
                      format_of_components(components), GL_UNSIGNED_BYTE, pixels);
    ::glBindTexture(GL_TEXTURE_2D, g_sgl.bound_texture);
    // The layer's binding was restored just above, so the caller sees no change of bound texture.
    return 0;
}

namespace sgl {

void glBegin(GLenum mode)
{
    GVL_TRACE("glBegin(%u)", mode);
    // A nested glBegin is ignored and the primitive already open continues.
    if (g_sgl.mode >= 0) return;  // already inside a primitive
    // A different mode drains the pool; the same mode keeps appending after the pooled vertices.
    if (g_sgl.pooled_mode >= 0 && (g_sgl.pooled_mode != (int)mode)) GVL_sgl_flush_pool();
    g_sgl.mode = (int)mode;
}

void glEnd()
{
    GVL_TRACE("glEnd()");
    int mode = g_sgl.mode;
    if (mode < 0) return;
    g_sgl.mode = -1;
    // An unknown mode discards only its own vertices: any pooled ones were drawn by glBegin, whose
    // mode differed.
    if (mode > GL_POLYGON) {
        fprintf(stderr, "glEnd: ignoring entity of type %s\n", mode_name(mode));
        g_sgl.count = 0;
        return;
    }
    // Counted whether the primitive is drawn now or pooled.
    g_sgl.counters.primitives++;
    if (g_sgl.pooling && poolable(mode)) {
        g_sgl.pooled_mode = mode;  // drawn with the next different call
        return;
    }
    // Drawn at once when pooling is off or the mode cannot pool; glBegin already drained any pool
    // of another mode.
    draw_buffer(mode);
}

void glVertex2f(GLfloat x, GLfloat y) { add_vertex(x, y, 0.0f); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { add_vertex(x, y, z); }
void glVertex3fv(const GLfloat *v) { add_vertex(v[0], v[1], v[2]); }

void glColor3f(GLfloat r, GLfloat g, GLfloat b) { set_color(r, g, b, 1.0f); }
void glColor3fv(const GLfloat *c) { set_color(c[0], c[1], c[2], 1.0f); }
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { set_color(r, g, b, a); }
void glColor4fv(const GLfloat *c) { set_color(c[0], c[1], c[2], c[3]); }
// Bytes map to 0..1: 255 gives 1.0 and 128 about 0.502.
void glColor3ub(GLubyte r, GLubyte g, GLubyte b) { set_color(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

void glTexCoord2f(GLfloat s, GLfloat t)
{
    // Inside a primitive only the layer's copy changes, since each vertex carries its own texture
    // coordinate.
    g_sgl.tc[0] = s;
    g_sgl.tc[1] = t;
    if (g_sgl.mode < 0) ::glTexCoord2fv(g_sgl.tc);
}
void glTexCoord2fv(const GLfloat *st) { glTexCoord2f(st[0], st[1]); }

void glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    g_sgl.normal[0] = x;
    g_sgl.normal[1] = y;
    g_sgl.normal[2] = z;
    if (g_sgl.mode < 0) ::glNormal3fv(g_sgl.normal);
}
void glNormal3fv(const GLfloat *n) { glNormal3f(n[0], n[1], n[2]); }

void glEnable(GLenum cap)
{
    GVL_TRACE("glEnable(%u)", cap);
    flush();
    // Tracked so GVL_sgl_inq_clip knows whether the scissor rectangle applies.
    if (cap == GL_SCISSOR_TEST) g_sgl.scissor_on = true;
    ::glEnable(cap);
}

void glDisable(GLenum cap)
{
    GVL_TRACE("glDisable(%u)", cap);
    flush();
    if (cap == GL_SCISSOR_TEST) g_sgl.scissor_on = false;
    ::glDisable(cap);
}

// Queries change nothing, so they do not flush the pool.
GLboolean glIsEnabled(GLenum cap) { return ::glIsEnabled(cap); }

void glRasterPos2f(GLfloat x, GLfloat y)
{
    GVL_TRACE("glRasterPos2f(%g, %g)", x, y);
    flush();
    // The raster colour comes from GL's current colour, which must be the layer's again after a
    // mesh draw.
    GVL_mesh_release_arrays();
    ::glRasterPos2f(x, y);
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    GVL_TRACE("glScissor(%d, %d, %d, %d)", x, y, width, height);
    flush();
    // Stored even while the scissor test is off; reported only once it is enabled.
    g_sgl.scissor[0] = x;
    g_sgl.scissor[1] = y;
    g_sgl.scissor[2] = width;
    g_sgl.scissor[3] = height;
    ::glScissor(x, y, width, height);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    GVL_TRACE("glViewport(%d, %d, %d, %d)", x, y, width, height);
    flush();
    ::glViewport(x, y, width, height);
}

void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    // The clear colour is clamped like vertex colours.
    GVL_TRACE("glClearColor(%g, %g, %g, %g)", r, g, b, a);
    flush();
    ::glClearColor(clamp01(r), clamp01(g), clamp01(b), clamp01(a));
}

void glClear(GLbitfield mask)
{
    GVL_TRACE("glClear(0x%x)", mask);
    flush();
    ::glClear(mask);
}

void glShadeModel(GLenum mode) { GVL_TRACE("glShadeModel(%u)", mode); flush(); ::glShadeModel(mode); }
void glCullFace(GLenum mode) { GVL_TRACE("glCullFace(%u)", mode); flush(); ::glCullFace(mode); }
void glFrontFace(GLenum mode) { GVL_TRACE("glFrontFace(%u)", mode); flush(); ::glFrontFace(mode); }
void glHint(GLenum target, GLenum mode) { GVL_TRACE("glHint(%u, %u)", target, mode); flush(); ::glHint(target, mode); }
void glFlush() { GVL_TRACE("glFlush()"); flush(); ::glFlush(); }
void glFinish() { GVL_TRACE("glFinish()"); flush(); ::glFinish(); }

void glMatrixMode(GLenum mode) { GVL_TRACE("glMatrixMode(%u)", mode); flush(); ::glMatrixMode(mode); }
void glLoadIdentity() { GVL_TRACE("glLoadIdentity()"); flush(); ::glLoadIdentity(); }
void glLoadMatrixf(const GLfloat *m) { GVL_TRACE("glLoadMatrixf(%p)", (const void *)m); flush(); ::glLoadMatrixf(m); }
void glMultMatrixf(const GLfloat *m) { GVL_TRACE("glMultMatrixf(%p)", (const void *)m); flush(); ::glMultMatrixf(m); }
void glPushMatrix() { GVL_TRACE("glPushMatrix()"); flush(); ::glPushMatrix(); }
void glPopMatrix() { GVL_TRACE("glPopMatrix()"); flush(); ::glPopMatrix(); }
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) { GVL_TRACE("glTranslatef(%g, %g, %g)", x, y, z); flush(); ::glTranslatef(x, y, z); }
void glRotatef(GLfloat a, GLfloat x, GLfloat y, GLfloat z) { GVL_TRACE("glRotatef(%g, %g, %g, %g)", a, x, y, z); flush(); ::glRotatef(a, x, y, z); }
void glScalef(GLfloat x, GLfloat y, GLfloat z) { GVL_TRACE("glScalef(%g, %g, %g)", x, y, z); flush(); ::glScalef(x, y, z); }
void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    GVL_TRACE("glOrtho(%g, %g, %g, %g, %g, %g)", l, r, b, t, n, f);
    flush();
    ::glOrtho(l, r, b, t, n, f);
}
void glFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    GVL_TRACE("glFrustum(%g, %g, %g, %g, %g, %g)", l, r, b, t, n, f);
    flush();
    ::glFrustum(l, r, b, t, n, f);
}
void glDepthRange(GLdouble n, GLdouble f) { GVL_TRACE("glDepthRange(%g, %g)", n, f); flush(); ::glDepthRange(n, f); }

void glMaterialf(GLenum face, GLenum pname, GLfloat value)
{
    GVL_TRACE("glMaterialf(%u, %u, %g)", face, pname, value);
    flush();
    ::glMaterialf(face, pname, value);
}
void glMaterialfv(GLenum face, GLenum pname, const GLfloat *values)
{
    GVL_TRACE("glMaterialfv(%u, %u, %p)", face, pname, (const void *)values);
    flush();
    ::glMaterialfv(face, pname, values);
}
void glColorMaterial(GLenum face, GLenum mode) { GVL_TRACE("glColorMaterial(%u, %u)", face, mode); flush(); ::glColorMaterial(face, mode); }
void glLightf(GLenum light, GLenum pname, GLfloat value)
{
    GVL_TRACE("glLightf(%u, %u, %g)", light, pname, value);
    flush();
    ::glLightf(light, pname, value);
}
void glLightfv(GLenum light, GLenum pname, const GLfloat *values)
{
    GVL_TRACE("glLightfv(%u, %u, %p)", light, pname, (const void *)values);
    flush();
    ::glLightfv(light, pname, values);
}
void glLightModelf(GLenum pname, GLfloat value) { GVL_TRACE("glLightModelf(%u, %g)", pname, value); flush(); ::glLightModelf(pname, value); }
void glLightModelfv(GLenum pname, const GLfloat *values) { GVL_TRACE("glLightModelfv(%u, %p)", pname, (const void *)values); flush(); ::glLightModelfv(pname, values); }
void glLightModeli(GLenum pname, GLint value) { GVL_TRACE("glLightModeli(%u, %d)", pname, value); flush(); ::glLightModeli(pname, value); }
void glFogf(GLenum pname, GLfloat value) { GVL_TRACE("glFogf(%u, %g)", pname, value); flush(); ::glFogf(pname, value); }
void glFogfv(GLenum pname, const GLfloat *values) { GVL_TRACE("glFogfv(%u, %p)", pname, (const void *)values); flush(); ::glFogfv(pname, values); }
void glFogi(GLenum pname, GLint value) { GVL_TRACE("glFogi(%u, %d)", pname, value); flush(); ::glFogi(pname, value); }

void glBlendFunc(GLenum s, GLenum d) { GVL_TRACE("glBlendFunc(%u, %u)", s, d); flush(); ::glBlendFunc(s, d); }
void glAlphaFunc(GLenum func, GLclampf ref) { GVL_TRACE("glAlphaFunc(%u, %g)", func, ref); flush(); ::glAlphaFunc(func, ref); }
void glDepthFunc(GLenum func) { GVL_TRACE("glDepthFunc(%u)", func); flush(); ::glDepthFunc(func); }
void glDepthMask(GLboolean flag) { GVL_TRACE("glDepthMask(%d)", flag); flush(); ::glDepthMask(flag); }
void glColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a)
{
    GVL_TRACE("glColorMask(%d, %d, %d, %d)", r, g, b, a);
    flush();
    ::glColorMask(r, g, b, a);
}
void glStencilFunc(GLenum func, GLint ref, GLuint mask) { GVL_TRACE("glStencilFunc(%u, %d, 0x%x)", func, ref, mask); flush(); ::glStencilFunc(func, ref, mask); }
void glStencilOp(GLenum fail, GLenum zfail, GLenum zpass) { GVL_TRACE("glStencilOp(%u, %u, %u)", fail, zfail, zpass); flush(); ::glStencilOp(fail, zfail, zpass); }
void glClearStencil(GLint s) { GVL_TRACE("glClearStencil(%d)", s); flush(); ::glClearStencil(s); }
void glPolygonMode(GLenum face, GLenum mode) { GVL_TRACE("glPolygonMode(%u, %u)", face, mode); flush(); ::glPolygonMode(face, mode); }
void glPolygonOffset(GLfloat factor, GLfloat units) { GVL_TRACE("glPolygonOffset(%g, %g)", factor, units); flush(); ::glPolygonOffset(factor, units); }
void glLineWidth(GLfloat width) { GVL_TRACE("glLineWidth(%g)", width); flush(); ::glLineWidth(width); }
void glLineStipple(GLint factor, GLushort pattern) { GVL_TRACE("glLineStipple(%d, 0x%x)", factor, pattern); flush(); ::glLineStipple(factor, pattern); }
void glPointSize(GLfloat size) { GVL_TRACE("glPointSize(%g)", size); flush(); ::glPointSize(size); }

void glGenTextures(GLsizei n, GLuint *ids) { GVL_TRACE("glGenTextures(%d)", n); flush(); ::glGenTextures(n, ids); }

void glDeleteTextures(GLsizei n, const GLuint *ids)
{
    GVL_TRACE("glDeleteTextures(%d)", n);
    flush();
    // Each name is forgotten by the layer and by texmem; a deleted bound texture resets the mirror
    // to 0, matching GL's own fallback binding.
    for (GLsizei i = 0; i < n; i++) {
        g_sgl.textures.erase(ids[i]);
        GVL_texmem_release(0, ids[i]);
        if (g_sgl.bound_texture == ids[i]) g_sgl.bound_texture = 0;
    }
    ::glDeleteTextures(n, ids);
}

void glBindTextureEXT(GLenum target, GLuint id)
{
    GVL_TRACE("glBindTextureEXT(%u, %u)", target, id);
    // Other targets are reported and ignored: neither the mirror nor GL's binding changes.
    if (target != GL_TEXTURE_2D) {
        fprintf(stderr, "glBindTextureEXT: invalid target = %d\n", (int)target);
        return;
    }
    flush();
    // The mirror is what glTexImage2D records against and what subloads and resets rebind.
    g_sgl.bound_texture = id;
    ::glBindTexture(GL_TEXTURE_2D, id);
}

void glBindTexture(GLenum target, GLuint id) { glBindTextureEXT(target, id); }

void glTexImage2D(GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const void *pixels)
{
    GVL_TRACE("glTexImage2D(%u, %d, %d, %d, %d, %d, %u, %u)", target, level, internal_format,
              width, height, border, format, type);
    flush();
    if (target == GL_TEXTURE_2D) {
        // Size of this level in bytes, e.g. 256 x 256 with 4-byte texels is 262144. When texmem
        // refuses it the call returns before GL, leaving the texture as it was.
        size_t bytes = (size_t)width * height * GVL_texmem_texel_bytes(internal_format);
        if (GVL_texmem_place(0, g_sgl.bound_texture, level, bytes) != 0) return;
        // Only level 0 is recorded, since that is what subloads must match.
        if (level == 0) {
            TextureInfo &info = g_sgl.textures[g_sgl.bound_texture];
            info.width = width;
            info.height = height;
            info.components = components_of_format(format);
        }
    }
    ::glTexImage2D(target, level, internal_format, width, height, border, format, type, pixels);
}

void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                     GLenum format, GLenum type, const void *pixels)
{
    GVL_TRACE("glTexSubImage2D(%u, %d, %d, %d, %d, %d)", target, level, x, y, width, height);
    flush();
    ::glTexSubImage2D(target, level, x, y, width, height, format, type, pixels);
}

void glTexParameteri(GLenum target, GLenum pname, GLint value) { GVL_TRACE("glTexParameteri(%u, %u, %d)", target, pname, value); flush(); ::glTexParameteri(target, pname, value); }
void glTexParameterf(GLenum target, GLenum pname, GLfloat value) { GVL_TRACE("glTexParameterf(%u, %u, %g)", target, pname, value); flush(); ::glTexParameterf(target, pname, value); }
void glTexEnvi(GLenum target, GLenum pname, GLint value) { GVL_TRACE("glTexEnvi(%u, %u, %d)", target, pname, value); flush(); ::glTexEnvi(target, pname, value); }
void glTexEnvfv(GLenum target, GLenum pname, const GLfloat *values) { GVL_TRACE("glTexEnvfv(%u, %u, %p)", target, pname, (const void *)values); flush(); ::glTexEnvfv(target, pname, values); }
void glPixelStorei(GLenum pname, GLint value) { GVL_TRACE("glPixelStorei(%u, %d)", pname, value); flush(); ::glPixelStorei(pname, value); }

GLint gluBuild2DMipmaps(GLenum target, GLint components, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, const void *pixels)
{
    GVL_TRACE("gluBuild2DMipmaps(%u, %d, %d, %d, %u, %u)", target, components, width, height,
              format, type);
    int n = components_of_format(format);
    // Only 8-bit data in a format with a known component count is built; anything else returns an
    // error without touching GL.
    if (type != GL_UNSIGNED_BYTE || n == 0) return GL_INVALID_ENUM;
    if (width < 1 || height < 1 || !pixels) return GL_INVALID_VALUE;
    ::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Works on a copy, so the caller's pixels are only read.
    std::vector<unsigned char> level((const unsigned char *)pixels,
                                     (const unsigned char *)pixels + (size_t)width * height * n);
    std::vector<unsigned char> next;
    int w = width, h = height;
    for (int lod = 0;; lod++) {
        // Goes through the layer's glTexImage2D, so each level is placed through texmem and level
        // 0 is recorded; a refused level is skipped and the loop continues.
        glTexImage2D(target, lod, components, w, h, 0, format, type, level.data());
        // Stops after the 1 x 1 level is uploaded, so every level down to 1 x 1 exists.
        if (w == 1 && h == 1) break;
        // Each level halves the edges with a box filter over the texels it covers.
        int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        next.assign((size_t)nw * nh * n, 0);
        for (int y = 0; y < nh; y++) {
            // Indices are clamped for an edge of 1: with h 1, y0 and y1 are both 0 and the row is
            // averaged with itself, while 8 x 1 gives 4 x 1 and then 2 x 1.
            int y0 = std::min(h - 1, y * 2), y1 = std::min(h - 1, y * 2 + 1);
            for (int x = 0; x < nw; x++) {
                int x0 = std::min(w - 1, x * 2), x1 = std::min(w - 1, x * 2 + 1);
                for (int c = 0; c < n; c++) {
                    int sum = level[((size_t)y0 * w + x0) * n + c] + level[((size_t)y0 * w + x1) * n + c] +
                              level[((size_t)y1 * w + x0) * n + c] + level[((size_t)y1 * w + x1) * n + c];
                    // Adding 2 rounds to nearest: a sum of 5 gives 1, a sum of 6 gives 2.
                    next[((size_t)y * nw + x) * n + c] = (unsigned char)((sum + 2) / 4);
                }
            }
        }
        level.swap(next);
        w = nw;
        h = nh;
    }
    return 0;
}

GLuint glGenLists(GLsizei range) { GVL_TRACE("glGenLists(%d)", range); flush(); return ::glGenLists(range); }
void glDeleteLists(GLuint list, GLsizei range) { GVL_TRACE("glDeleteLists(%u, %d)", list, range); flush(); ::glDeleteLists(list, range); }
void glNewList(GLuint list, GLenum mode)
{
    GVL_TRACE("glNewList(%u, %u)", list, mode);
    flush();
    // Immediate calls compiled into the list then see plain client state and the layer's
    // attributes.
    GVL_mesh_release_arrays();
    ::glNewList(list, mode);
}
void glEndList() { GVL_TRACE("glEndList()"); flush(); ::glEndList(); }
// A list may draw in the current colour: it must be the layer's.
void glCallList(GLuint list)
{
    GVL_TRACE("glCallList(%u)", list);
    flush();
    // Releasing also restores the layer's attributes after a mesh draw.
    GVL_mesh_release_arrays();
    ::glCallList(list);
}
void glCallLists(GLsizei n, GLenum type, const void *lists)
{
    GVL_TRACE("glCallLists(%d, %u)", n, type);
    flush();
    GVL_mesh_release_arrays();
    ::glCallLists(n, type, lists);
}
void glListBase(GLuint base)
{
    GVL_TRACE("glListBase(%u)", base);
    flush();
    // Mirrored so GVL_inq_list_base can report it without a GL query.
    g_sgl.list_base = base;
    ::glListBase(base);
}
GLuint GVL_inq_list_base() { return g_sgl.list_base; }

void glBitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove,
              GLfloat ymove, const GLubyte *bitmap)
{
    GVL_TRACE("glBitmap(%d, %d, %g, %g, %g, %g)", width, height, xorig, yorig, xmove, ymove);
    // Without a context the bitmap is dropped and only the message is printed.
    if (!GVL_hw_context_open()) {
        fprintf(stderr, "glBitmap: grLfbLock failed\n");
        return;
    }
    flush();
    // A bitmap is drawn in the current raster colour, so mesh arrays are released and the layer's
    // attributes restored first.
    GVL_mesh_release_arrays();
    ::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ::glBitmap(width, height, xorig, yorig, xmove, ymove, bitmap);
}

void glGetIntegerv(GLenum pname, GLint *params)
{
    GVL_TRACE("glGetIntegerv(0x%x)", pname);
    const GVL_HwInfo &hw = GVL_hw_inq_info();
    // Only these two queries are answered, from the hardware info; any other prints a message and
    // leaves `params` untouched.
    switch (pname) {
    case GL_MAX_TEXTURE_SIZE: *params = hw.max_texture_size; break;
    case GL_MAX_LIGHTS: *params = hw.max_lights; break;
    default: fprintf(stderr, "glGetIntegerv: Not currently implemented for 0x%x\n", pname); break;
    }
}

const GLubyte *glGetString(GLenum name)
{
    const GVL_HwInfo &hw = GVL_hw_inq_info();
    switch (name) {
    case GL_VENDOR: return (const GLubyte *)hw.vendor;
    case GL_RENDERER: return (const GLubyte *)hw.renderer;
    case GL_VERSION: return (const GLubyte *)hw.version;
    case GL_EXTENSIONS:
        // What this layer implements, not what the GL below offers.
        return (const GLubyte *)"GL_EXT_texture_object GL_EXT_texture GL_EXT_bgra";
    // Any other name gives null.
    default: return nullptr;
    }
}

// Passes GL's error straight through; the layer sets no errors of its own.
GLenum glGetError() { return ::glGetError(); }

} // namespace sgl
