// Owns the briefing message.
#include "game/shell/briefing.h"

#include <cstring>

#include "game/shell/display_queue.h"
#include "game/shell/draw2d.h"
#include "game/shell/game_state.h"
#include "game/shell/overlay_text.h"

namespace {

// Holds the single message on screen; a new ShowMessage call overwrites it whatever phase it is
// in, and `phase` decides what BriefingAdvance counts and whether QueueBriefing queues anything.
struct Briefing {
    char line1[kBriefingLineLength + 1] = {};
    char line2[kBriefingLineLength + 1] = {};
    // The typing clock: game.now when ShowMessage ran, and one character count measured from it
    // covers both lines.
    float start = 0.0f;
    float holdStart = 0.0f;
    float holdTime = 0.0f;
    float charWidth = 0.0f, charHeight = 0.0f, lineSpacing = 0.0f;
    float charsPerSecond = 0.0f;
    float colour[4] = {};
    float x = 0.0f, y = 0.0f;
    int phase = kBriefingIdle;
};
Briefing g_briefing;

// A null text becomes empty; strncpy leaves no terminator when the source has 127 characters or
// more, so the last byte is set by hand and longer texts are cut.
void copy_line(char *dst, const char *src)
{
    strncpy(dst, src ? src : "", kBriefingLineLength);
    dst[kBriefingLineLength] = 0;
}

} // namespace

void ShowMessage(float x, float y, const float colour[4], const char *line1, const char *line2, float holdTime,
                 float charWidth, float charHeight, float lineSpacing, float charsPerSecond)
{
    Briefing &b = g_briefing;
    b.x = x;
    b.y = y;
    memcpy(b.colour, colour, sizeof b.colour);
    copy_line(b.line1, line1);
    copy_line(b.line2, line2);
    b.holdTime = holdTime;
    b.charWidth = charWidth;
    b.charHeight = charHeight;
    b.lineSpacing = lineSpacing;
    b.charsPerSecond = charsPerSecond;
    b.start = game.now;
    b.phase = kBriefingLine1;
}

void QueueBriefing()
{
    if (g_briefing.phase != kBriefingIdle) QueueDraw(DrawBriefing);
}

int BriefingAdvance(int *shown1, int *shown2)
{
    Briefing &b = g_briefing;
    const int len1 = (int)strlen(b.line1), len2 = (int)strlen(b.line2);
    const int n = (int)((game.now - b.start) * b.charsPerSecond);
    *shown1 = *shown2 = 0;
    switch (b.phase) {
    case kBriefingLine1:
        *shown1 = n < len1 ? n : len1;
        if (n >= len1) b.phase = kBriefingLine2;
        break;
    case kBriefingLine2:
        *shown1 = len1;
        *shown2 = n - len1 < len2 ? n - len1 : len2;
        // With len1 = 10 and len2 = 5 the hold begins at n = 15, and its timer starts at that
        // frame's game.now, not at `start`.
        if (n - len1 >= len2) {
            b.phase = kBriefingHold;
            b.holdStart = game.now;
        }
        break;
    case kBriefingHold:
        *shown1 = len1;
        *shown2 = len2;
        // The hold ends strictly after holdTime; that frame still returns both full lines, so the
        // message is drawn complete once more before QueueBriefing stops queuing it.
        if (game.now - b.holdStart > b.holdTime) b.phase = kBriefingIdle;
        break;
    default: break;
    }
    // Clamps counts that would be negative, such as n below zero when game.now is earlier than
    // `start`.
    if (*shown1 < 0) *shown1 = 0;
    if (*shown2 < 0) *shown2 = 0;
    return b.phase;
}

// Advancing happens here, so the phases move only on frames where the procedure is drawn.
void DrawBriefing()
{
    int shown1 = 0, shown2 = 0;
    BriefingAdvance(&shown1, &shown2);
    const Briefing &b = g_briefing;
    char text[kBriefingLineLength + 1];
    Begin2D();
    // The counts never exceed the line lengths (at most 127), so `text` always has room for them
    // and the terminator.
    memcpy(text, b.line1, (size_t)shown1);
    text[shown1] = 0;
    DrawText(b.charWidth, b.charHeight, text, b.x, b.y, b.colour[0], b.colour[1], b.colour[2], b.colour[3]);
    memcpy(text, b.line2, (size_t)shown2);
    text[shown2] = 0;
    DrawText(b.charWidth, b.charHeight, text, b.x, b.y - b.lineSpacing, b.colour[0], b.colour[1], b.colour[2],
             b.colour[3]);
}
