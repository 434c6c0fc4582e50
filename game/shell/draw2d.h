// Drawing over the picture: overlay coordinates run from -1 to 1 in x and y
// with the origin at the screen centre; "pixels" are those of a 640 x 480
// screen with the origin at the lower left, whatever the window's size.
#pragma once

// Puts the render layer into the state of 2-D drawing: no depth test, no
// lighting, no culling, alpha blending, untextured.
void Begin2D();
// Gives the scene's drawing its depth test back.
void End2D();

// A pixel of the 640 x 480 screen in overlay coordinates.
inline float PixelToOverlayX(float px) { return (px - 320.0f) / 320.0f; }
inline float PixelToOverlayY(float py) { return (py - 240.0f) / 240.0f; }

// A filled quadrilateral, corners in order.
void FillQuad(const float corners[4][2], const float rgba[4]);
void FillRect(float x0, float y0, float x1, float y1, const float rgba[4]);
// A line between two points.
void DrawLine(float x0, float y0, float x1, float y1, const float rgba[4]);
// The rectangle filled, then its outline.
void DrawBox(float x0, float y0, float x1, float y1, const float fill[4], const float outline[4]);
// The rectangle filled, then a frame `bevel` wide outside it: the upper and
// left sides lit (colour doubled, at most 1), the lower and right sides shaded
// (colour halved); alpha as given.
void DrawBevelBox(float x0, float y0, float x1, float y1, float bevel, const float rgba[4]);
// A filled five-pointed star of outer radius r around (x, y).
void DrawStar(float x, float y, float r, const float rgba[4]);

// Limits drawing to a rectangle of the 640 x 480 screen (scaled to the window).
void ClipToScreenRect(int x, int y, int width, int height);
// The drawing limit in window pixels (x, y, width, height), to put back later.
void SaveClip(int rect[4]);
void RestoreClip(const int rect[4]);
