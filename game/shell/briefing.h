// The two-line briefing typed onto the screen at the start of a mission:
// line 1 letter by letter, then line 2, then both held for a while.
#pragma once

inline constexpr int kBriefingLineLength = 127;

enum BriefingPhase { kBriefingIdle = 0, kBriefingLine1 = 1, kBriefingLine2 = 2, kBriefingHold = 3 };

// Starts typing the message now. Texts longer than 127 characters are cut.
void ShowMessage(float x, float y, const float colour[4], const char *line1, const char *line2, float holdTime,
                 float charWidth, float charHeight, float lineSpacing, float charsPerSecond);
// Queues the message's drawing for this frame while it runs (the game step).
void QueueBriefing();
// Advances the typing to game.now and gives the characters of each line to
// show; returns the phase afterwards (idle once the hold is over).
int BriefingAdvance(int *shown1, int *shown2);
// The drawing procedure.
void DrawBriefing();
