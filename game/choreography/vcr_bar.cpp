// Owns the VCR bar's scrolling, dragging and drawing.
#include "game/choreography/vcr_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/choreography/editor_text.h"
#include "game/choreography/metatrack.h"
#include "game/choreography/track_edit.h"
#include "game/choreography/vcr_player.h"
#include "game/shell/draw2d.h"

namespace {

// The width of each end zone, in the bar's normalised x units; the deeper the pointer goes into
// it, the more seconds each frame of dragging scrolls.
constexpr float kScrollZone = 0.2f;       // near an end, dragging scrolls
// VcrBarFollow sets the scroll this many seconds before the play head, held at 0 while the head is
// nearer the start.
constexpr float kFollowLead = 8.0f;       // seconds shown before the running play head

constexpr float kBarFill[4] = {0.15f, 0.15f, 0.15f, 0.8f};
constexpr float kRecordsFill[4] = {0.3f, 0.6f, 0.9f, 0.7f};
constexpr float kSelectionFill[4] = {1.0f, 0.8f, 0.2f, 0.45f};
constexpr float kTick[4] = {0.85f, 0.85f, 0.85f, 0.8f};
constexpr float kMarkIn[4] = {0.2f, 1.0f, 0.2f, 1.0f};
constexpr float kMarkOut[4] = {1.0f, 0.5f, 0.1f, 1.0f};
constexpr float kHead[4] = {1.0f, 0.1f, 0.1f, 1.0f};
constexpr float kReadout[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kReadoutBack[4] = {0.0f, 0.0f, 0.0f, 0.5f};

VcrBar g_bar = {};

float line_start() { return kBarRect[0] + kBarEdge; }
float line_end() { return kBarRect[2] - kBarEdge; }

// A band between two times, held to the bar.
void band(float from, float to, float y0, float y1, const float rgba[4])
{
    // Both ends are held to the time line, and a band wholly off the line draws nothing.
    float x0 = std::max(BarX(from), line_start()), x1 = std::min(BarX(to), line_end());
    if (x1 > x0) FillRect(x0, y0, x1, y1, rgba);
}

void vertical(float seconds, float y0, float y1, const float rgba[4])
{
    float x = BarX(seconds);
    if (x >= line_start() && x <= line_end()) DrawLine(x, y0, x, y1, rgba);
}

void ticks()
{
    const float y0 = kBarRect[1], y1 = kBarRect[3], h = y1 - y0;
    // Ticks run over whole seconds, from the first at or after the scroll to the last inside the
    // line. The line is 1.587 units long, or 16.93 seconds, so with scroll 0 they run from 0 to
    // 16.
    int first = (int)std::ceil(g_bar.scroll);
    int last = (int)((line_end() - line_start()) / kBarUnitsPerSecond + g_bar.scroll);
    // Every fifth second gets a tick half the bar's height, and the others a quarter.
    for (int s = first; s <= last; s++) vertical(float(s), y0, y0 + (s % 5 ? 0.25f : 0.5f) * h, kTick);
}

void head()
{
    float x = BarX(Vcr().playHead);
    if (x < line_start() || x > line_end()) return;
    const float y1 = kBarRect[3];
    DrawLine(x, kBarRect[1], x, y1, kHead);
    // Two equal corners make a triangle whose tip touches the bar's top edge, with its base 0.012
    // above.
    const float q[4][2] = {{x - 0.008f, y1 + 0.012f}, {x + 0.008f, y1 + 0.012f}, {x, y1}, {x, y1}};
    FillQuad(q, kHead);
}

void readout()
{
    const VcrTrack *track = CurrentTrack();
    int count = track ? (int)track->records.size() : 0;
    char text[64];
    snprintf(text, sizeof text, "%.2f s  record %d of %d", Vcr().playHead, RecordIndex(Vcr().playHead), count);
    float w = EditorTextWidth(text), x = kBarRect[2] - w, y = kBarRect[3] + 0.02f;
    // The dark backing spans the text's width and ascent plus small margins, right-aligned to the
    // bar's end.
    FillRect(x - 0.01f, kBarRect[3] + 0.008f, kBarRect[2], y + EditorTextAscent() + 0.012f, kReadoutBack);
    EditorText(text, x - 0.005f, y, kReadout);
}

} // namespace

VcrBar &Bar() { return g_bar; }

void VcrBarReset() { g_bar = VcrBar{}; }

// With scroll 2, a time of 4 s lies 2 x 0.09375 units right of the line's start.
float BarX(float seconds) { return line_start() + (seconds - g_bar.scroll) * kBarUnitsPerSecond; }

void VcrBarInput(const PointerInput &in, int *left)
{
    // A press inside the bar starts a drag and raises the edge so no later widget takes it. The
    // drag then lasts until the release, even with the pointer off the bar.
    if (*left == 1 && Inside(kBarRect, in.x, in.y)) {
        g_bar.dragging = 1;
        (*left)++;
    } else if (*left == -1) {
        g_bar.dragging = 0;
    }
    if (!g_bar.dragging) return;
    const float x0 = kBarRect[0], x1 = kBarRect[2], px = in.x;
    // At 0.1 inside the left zone the scroll drops by half a second each frame, held at 0; the
    // right end has no limit.
    if (px < x0 + kScrollZone) g_bar.scroll = std::max(0.0f, g_bar.scroll - (1.0f - (px - x0) / kScrollZone));
    if (px > x1 - kScrollZone) g_bar.scroll += 1.0f - (x1 - px) / kScrollZone;
    // The play head follows the pointer's x, held to the line and never set below 0.
    float along = std::clamp(px, line_start(), line_end()) - line_start();
    Vcr().playHead = std::max(0.0f, along / kBarUnitsPerSecond + g_bar.scroll);
}

void VcrBarFollow() { g_bar.scroll = std::max(0.0f, Vcr().playHead - kFollowLead); }

void DrawVcrBar()
{
    DrawBevelled(kBarRect, kBarFill);
    const float y0 = kBarRect[1], y1 = kBarRect[3], h = y1 - y0;
    const VcrTrack *track = CurrentTrack();
    if (track && !track->records.empty())
        band(0.0f, float(track->records.size()) * kSecondsPerRecord, y0 + 0.35f * h, y1 - 0.35f * h, kRecordsFill);
    const VcrPlayer &p = Vcr();
    if (p.markOut > p.markIn) band(p.markIn, p.markOut, y0, y1, kSelectionFill);
    ticks();
    vertical(p.markIn, y0, y1, kMarkIn);
    vertical(p.markOut, y0, y1, kMarkOut);
    head();
    readout();
}
