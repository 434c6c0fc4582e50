// The VCR bar: a time line under the view with the current track's records,
// the selection between the marks and the play head. While the VCR is idle
// the play head is dragged along it (the bar scrolls when the pointer nears
// an end); while it runs the bar follows the play head.
#pragma once

#include "game/choreography/widgets.h"

inline constexpr float kBarRect[4] = {-0.63f, -0.98f, 0.987f, -0.91f};
inline constexpr float kBarUnitsPerSecond = 30.0f / 320.0f;
inline constexpr float kBarEdge = 0.015f;   // the time line starts and ends this far inside

struct VcrBar {
    float scroll;      // seconds at the bar's left end
    int dragging;
};

VcrBar &Bar();
void VcrBarReset();
// The pointer's press and drag (the VCR idle).
void VcrBarInput(const PointerInput &in, int *left);
// The scroll follows the play head while the VCR runs.
void VcrBarFollow();
void DrawVcrBar();
// The bar's x of a time, for drawing and tests.
float BarX(float seconds);
