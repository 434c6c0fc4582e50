// Owns the 2-D drawing primitives of the overlay.
#include "game/shell/draw2d.h"

#include <algorithm>

#include "engine/media/texture.h"
#include "engine/render/hw.h"
#include "engine/render/sgl.h"

// Call before any primitive below; End2D restores only the depth test, so lighting, culling, alpha
// test and blending stay as set here.
void Begin2D()
{
    sgl::glDisable(GL_DEPTH_TEST);
    sgl::glDisable(GL_LIGHTING);
    sgl::glDisable(GL_CULL_FACE);
    sgl::glDisable(GL_ALPHA_TEST);
    sgl::glEnable(GL_BLEND);
    sgl::glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Clearing the current texture makes the primitives flat colour.
    GV_txr_set_current(nullptr);
}

void End2D()
{
    GV_txr_set_current(nullptr);
    sgl::glEnable(GL_DEPTH_TEST);
}

void FillQuad(const float corners[4][2], const float rgba[4])
{
    sgl::glColor4fv(rgba);
    sgl::glBegin(GL_QUADS);
    for (int i = 0; i < 4; i++) sgl::glVertex2f(corners[i][0], corners[i][1]);
    sgl::glEnd();
}

void FillRect(float x0, float y0, float x1, float y1, const float rgba[4])
{
    // Corners go (x0,y0), (x1,y0), (x1,y1), (x0,y1); with culling off the winding does not matter.
    const float q[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    FillQuad(q, rgba);
}

void DrawLine(float x0, float y0, float x1, float y1, const float rgba[4])
{
    sgl::glColor4fv(rgba);
    sgl::glBegin(GL_LINES);
    sgl::glVertex2f(x0, y0);
    sgl::glVertex2f(x1, y1);
    sgl::glEnd();
}

void DrawBox(float x0, float y0, float x1, float y1, const float fill[4], const float outline[4])
{
    FillRect(x0, y0, x1, y1, fill);
    sgl::glColor4fv(outline);
    sgl::glBegin(GL_LINE_LOOP);
    sgl::glVertex2f(x0, y0);
    sgl::glVertex2f(x1, y0);
    sgl::glVertex2f(x1, y1);
    sgl::glVertex2f(x0, y1);
    sgl::glEnd();
}

void DrawBevelBox(float x0, float y0, float x1, float y1, float bevel, const float rgba[4])
{
    FillRect(x0, y0, x1, y1, rgba);
    // Each channel doubled and capped, e.g. 0.6 becomes 1.0 and 0.3 becomes 0.6; alpha is left
    // unchanged.
    const float lit[4] = {std::min(1.0f, rgba[0] * 2), std::min(1.0f, rgba[1] * 2), std::min(1.0f, rgba[2] * 2),
                          rgba[3]};
    const float shaded[4] = {rgba[0] * 0.5f, rgba[1] * 0.5f, rgba[2] * 0.5f, rgba[3]};
    const float b = bevel;
    // Each side is a trapezoid from an inner edge to the outer edge moved out by b in both
    // directions, so the sides meet on the diagonals; with x0 = 0, x1 = 1, y1 = 1 and b = 0.1 the
    // upper one spans (-0.1, 1.1) to (1.1, 1.1) over (0, 1) to (1, 1).
    const float upper[4][2] = {{x0 - b, y1 + b}, {x0, y1}, {x1, y1}, {x1 + b, y1 + b}};
    const float left[4][2] = {{x0 - b, y0 - b}, {x0, y0}, {x0, y1}, {x0 - b, y1 + b}};
    const float lower[4][2] = {{x0 - b, y0 - b}, {x1 + b, y0 - b}, {x1, y0}, {x0, y0}};
    const float right[4][2] = {{x1, y0}, {x1 + b, y0 - b}, {x1 + b, y1 + b}, {x1, y1}};
    FillQuad(upper, lit);
    FillQuad(left, lit);
    FillQuad(lower, shaded);
    FillQuad(right, shaded);
}

// The star is two GL_POLYGON shapes, a triangle and a quadrilateral sharing the point (0.365r,
// -0.11r); the outer points lie at radius r at 90, 162, 18, 234 and 306 degrees.
void DrawStar(float x, float y, float r, const float rgba[4])
{
    sgl::glColor4fv(rgba);
    sgl::glBegin(GL_POLYGON);
    sgl::glVertex2f(x, y + r);
    sgl::glVertex2f(x - 0.59f * r, y - 0.82f * r);
    sgl::glVertex2f(x + 0.365f * r, y - 0.11f * r);
    sgl::glEnd();
    sgl::glBegin(GL_POLYGON);
    sgl::glVertex2f(x - 0.95f * r, y + 0.31f * r);
    sgl::glVertex2f(x + 0.59f * r, y - 0.82f * r);
    sgl::glVertex2f(x + 0.365f * r, y - 0.11f * r);
    sgl::glVertex2f(x + 0.95f * r, y + 0.31f * r);
    sgl::glEnd();
}

void ClipToScreenRect(int x, int y, int width, int height)
{
    const GVL_HwInfo &hw = GVL_hw_inq_info();
    // Scales from 640 x 480 to the window, e.g. 1280 x 960 turns (10, 20, 100, 50) into (20, 40,
    // 200, 100); a zero window size keeps a factor of 1.
    float sx = hw.width > 0 ? hw.width / 640.0f : 1.0f, sy = hw.height > 0 ? hw.height / 480.0f : 1.0f;
    sgl::glScissor((int)(x * sx), (int)(y * sy), (int)(width * sx), (int)(height * sy));
    sgl::glEnable(GL_SCISSOR_TEST);
}

// Gives window pixels, which RestoreClip passes on unscaled, unlike ClipToScreenRect.
void SaveClip(int rect[4]) { GVL_sgl_inq_clip(rect); }

void RestoreClip(const int rect[4])
{
    sgl::glScissor(rect[0], rect[1], rect[2], rect[3]);
    // The scissor test is turned on even if it was off when the rectangle was saved.
    sgl::glEnable(GL_SCISSOR_TEST);
}
