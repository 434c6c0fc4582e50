// The render layer: GL 1.x-style immediate-mode calls with GL's names and
// enumeration values, implemented over OpenGL 2.1 (compatibility profile).
// Everything the engine and the game draw goes through these calls, written
// sgl::glBegin(GL_QUADS) and so on; nothing above this layer calls GL itself.
#pragma once
#include <GL/gl.h>

#include "engine/render/image.h"

namespace sgl {

// Primitives. Modes 0..9 (GL_POINTS .. GL_POLYGON); another mode is reported
// at glEnd and dropped. Vertices are buffered and drawn at glEnd.
void glBegin(GLenum mode);
void glEnd();
void glVertex2f(GLfloat x, GLfloat y);
void glVertex3f(GLfloat x, GLfloat y, GLfloat z);
void glVertex3fv(const GLfloat *v);
void glColor3f(GLfloat r, GLfloat g, GLfloat b);
void glColor3fv(const GLfloat *c);
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void glColor4fv(const GLfloat *c);
void glColor3ub(GLubyte r, GLubyte g, GLubyte b);
void glTexCoord2f(GLfloat s, GLfloat t);
void glTexCoord2fv(const GLfloat *st);
void glNormal3f(GLfloat x, GLfloat y, GLfloat z);
void glNormal3fv(const GLfloat *n);

// Capabilities and state.
void glEnable(GLenum cap);
void glDisable(GLenum cap);
GLboolean glIsEnabled(GLenum cap);
void glRasterPos2f(GLfloat x, GLfloat y);
void glScissor(GLint x, GLint y, GLsizei width, GLsizei height);
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void glClear(GLbitfield mask);
void glShadeModel(GLenum mode);
void glCullFace(GLenum mode);
void glFrontFace(GLenum mode);
void glHint(GLenum target, GLenum mode);
void glFlush();
void glFinish();

// Matrices.
void glMatrixMode(GLenum mode);
void glLoadIdentity();
void glLoadMatrixf(const GLfloat *m);
void glMultMatrixf(const GLfloat *m);
void glPushMatrix();
void glPopMatrix();
void glTranslatef(GLfloat x, GLfloat y, GLfloat z);
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void glScalef(GLfloat x, GLfloat y, GLfloat z);
void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f);
void glFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f);
void glDepthRange(GLdouble n, GLdouble f);

// Materials, lights, fog.
void glMaterialf(GLenum face, GLenum pname, GLfloat value);
void glMaterialfv(GLenum face, GLenum pname, const GLfloat *values);
void glColorMaterial(GLenum face, GLenum mode);
void glLightf(GLenum light, GLenum pname, GLfloat value);
void glLightfv(GLenum light, GLenum pname, const GLfloat *values);
void glLightModelf(GLenum pname, GLfloat value);
void glLightModelfv(GLenum pname, const GLfloat *values);
void glLightModeli(GLenum pname, GLint value);
void glFogf(GLenum pname, GLfloat value);
void glFogfv(GLenum pname, const GLfloat *values);
void glFogi(GLenum pname, GLint value);

// Blending, masks, stencil, rasterisation.
void glBlendFunc(GLenum sfactor, GLenum dfactor);
void glAlphaFunc(GLenum func, GLclampf ref);
void glDepthFunc(GLenum func);
void glDepthMask(GLboolean flag);
void glColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a);
void glStencilFunc(GLenum func, GLint ref, GLuint mask);
void glStencilOp(GLenum fail, GLenum zfail, GLenum zpass);
void glClearStencil(GLint s);
void glPolygonMode(GLenum face, GLenum mode);
void glPolygonOffset(GLfloat factor, GLfloat units);
void glLineWidth(GLfloat width);
void glLineStipple(GLint factor, GLushort pattern);
void glPointSize(GLfloat size);

// Textures.
void glGenTextures(GLsizei n, GLuint *ids);
void glDeleteTextures(GLsizei n, const GLuint *ids);
void glBindTextureEXT(GLenum target, GLuint id);
void glBindTexture(GLenum target, GLuint id);
void glTexImage2D(GLenum target, GLint level, GLint internal_format, GLsizei width,
                  GLsizei height, GLint border, GLenum format, GLenum type, const void *pixels);
void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                     GLsizei height, GLenum format, GLenum type, const void *pixels);
void glTexParameteri(GLenum target, GLenum pname, GLint value);
void glTexParameterf(GLenum target, GLenum pname, GLfloat value);
void glTexEnvi(GLenum target, GLenum pname, GLint value);
void glTexEnvfv(GLenum target, GLenum pname, const GLfloat *values);
void glPixelStorei(GLenum pname, GLint value);
// Builds and loads every mipmap level of an 8-bit image (box filter).
// Returns 0, or a GL error code.
GLint gluBuild2DMipmaps(GLenum target, GLint components, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, const void *pixels);

// Display lists.
GLuint glGenLists(GLsizei range);
void glDeleteLists(GLuint list, GLsizei range);
void glNewList(GLuint list, GLenum mode);
void glEndList();
void glCallList(GLuint list);
void glCallLists(GLsizei n, GLenum type, const void *lists);
void glListBase(GLuint base);
// The list base last set (what glCallLists adds to each name).
GLuint GVL_inq_list_base();

// Bitmaps at the raster position in the current colour.
void glBitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove,
              GLfloat ymove, const GLubyte *bitmap);

// Queries: only GL_MAX_TEXTURE_SIZE and GL_MAX_LIGHTS are answered.
void glGetIntegerv(GLenum pname, GLint *params);
const GLubyte *glGetString(GLenum name);
GLenum glGetError();

} // namespace sgl

// Replaces the texels of level 0 of an existing 2-D texture. Returns 0, or -1
// for another target, an unknown id, or a size or component mismatch.
int GVL_sgl_texture_subload(int target, unsigned id, const GV_Image *image, const void *pixels);

// The rectangle drawing is clipped to: the scissor box while scissoring is on,
// else the whole window (640 x 480 until the window size is set).
void GVL_sgl_inq_clip(int rect[4]);
// Tells the layer the window size (done when a board opens).
void GVL_sgl_set_window_size(int width, int height);

// Vertex pooling: consecutive primitives of the same independent kind
// (points, lines, triangles, quads) are drawn together.
void GVL_sgl_set_vertex_pooling(bool on);
// Draws what is pooled (done by every state change and by the buffer swap).
void GVL_sgl_flush_pool();
// Capacity of the vertex buffer in vertices (it doubles when full).
int GVL_sgl_inq_vertex_capacity();

// Drawing counters since the last reset: primitives and vertices sent.
struct GVL_SglCounters {
    int primitives;
    int vertices;
};
GVL_SglCounters GVL_sgl_inq_counters();
void GVL_sgl_reset_counters();

// Leaves or enters the layer's own GL state after another part of the
// program drew through GL directly (benchmarks and the frame buffer lock).
void GVL_sgl_reset_state();
// Gives GL the layer's current colour, normal and texture coordinates again
// (after drawing from arrays, which leaves them undefined).
void GVI_sgl_restore_attributes();
