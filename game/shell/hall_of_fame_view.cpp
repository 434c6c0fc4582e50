// Owns the drawing of the hall of fame table.
#include <cstdio>
#include <cstring>

#include "engine/media/font.h"
#include "game/shell/draw2d.h"
#include "game/shell/game_state.h"
#include "game/shell/hall_of_fame.h"
#include "game/shell/overlay_text.h"

namespace {

constexpr float kGold[4] = {0.9f, 0.57f, 0.22f, 1.0f};
constexpr float kGoldFaint[4] = {0.9f, 0.57f, 0.22f, 0.8f};
constexpr float kBarColour[4] = {0.0f, 0.0f, 0.0f, 0.7f};
constexpr float kBoxFill[4] = {0.0f, 0.0f, 0.0f, 0.8f};
constexpr float kNameColour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
constexpr float kScoreColour[4] = {0.67f, 0.67f, 0.975f, 1.0f};
constexpr int kMaxRows = 9;
constexpr float kRowsPerSecond = 10.0f;

// The value toggles every quarter second: at now 1.3, 5.2 gives 5 (odd, shown), and at 1.5 it
// gives 6 (hidden).
bool blink_on() { return ((int)(game.now * 4.0f)) & 1; }

void title_bar()
{
    DrawBevelBox(-0.97f, 0.81f, 0.97f, 0.93f, 0.01f, kBarColour);
    DrawTextCentred(0.06f, 0.1f, "HALL OF FAME", 0.0f, 0.82f, kGold[0], kGold[1], kGold[2], kGold[3]);
    // The stars form three mirrored pairs on either side of the title.
    for (float x : {-0.8f, -0.65f, -0.5f, 0.8f, 0.65f, 0.5f}) DrawStar(x, 0.87f, 0.065f, kGoldFaint);
}

// The name column of a row: the name being entered with the letter under
// the cursor after it, a listed name, or "Unknown" below the named ranks.
void name_cell(const HallOfFame &h, int i, float y)
{
    // Ranks from HOF_NAMED on have no name slot, so they always show "Unknown".
    if (i >= HOF_NAMED) {
        DrawTextCentred(0.07f, 0.08f, "Unknown", 0.0f, y, kNameColour[0], kNameColour[1], kNameColour[2], 1.0f);
        return;
    }
    const char *name = h.table.names[h.world][i];
    // The copy is bounded by HOF_NAME_BYTES because a stored name may fill its slot with no
    // terminator. The extra zeroed byte ends the copy.
    char shown[HOF_NAME_BYTES + 1] = {};
    memcpy(shown, name, strnlen(name, HOF_NAME_BYTES));
    if (i == h.entryRank && h.mode == kHofNameEntry) {
        const char letter[2] = {CursorLetter(), 0};
        DrawTextCentred(0.07f, 0.08f, shown, 0.0f, y, 1.0f, 1.0f, 1.0f, 1.0f);
        if (game.view.fonts[0]) GV_fnt_string(game.view.fonts[0], letter);
        // The candidate letter starts half the text width right of centre, which is just after the
        // centred letters already entered.
        DrawText(0.07f, 0.08f, letter, TextWidth(0.07f, shown) / 2, y, 1.0f, 1.0f, 1.0f, 1.0f);
    } else {
        DrawTextCentred(0.07f, 0.08f, shown, 0.0f, y, kNameColour[0], kNameColour[1], kNameColour[2], 1.0f);
    }
}

void row(const HallOfFame &h, int i, float y)
{
    char rank[8];
    int digits = snprintf(rank, sizeof rank, "%d", i + 1);
    // Only the left edge of the rank box moves with the digit count; the right edge stays at -0.4.
    // A one-digit rank gives a box from -0.485, a three-digit rank one from -0.585.
    const float box_x = digits == 1 ? -0.485f : digits == 2 ? -0.53f : -0.585f;
    const float text_x = digits == 1 ? -0.465f : digits == 2 ? -0.51f : -0.565f;
    DrawBox(box_x, y, -0.4f, y + 0.12f, kBoxFill, kGoldFaint);
    DrawBevelBox(-0.3f, y, 0.3f, y + 0.12f, 0.01f, kBarColour);
    DrawBox(0.31f, y, 0.72f, y + 0.12f, kBoxFill, kGoldFaint);
    name_cell(h, i, y + 0.02f);
    // The player's own row blinks while it is being entered or shown.
    if (i == h.entryRank && h.mode != kHofIdle && blink_on()) return;
    char score[16];
    // Only the low seven digits are printed: 12345678 shows as "2345678".
    snprintf(score, sizeof score, "%07d", h.table.scores[h.world][i] % 10000000);
    DrawText(0.06f, 0.07f, rank, text_x, y + 0.02f, 1.0f, 1.0f, 1.0f, 1.0f);
    DrawTextCentred(0.07f, 0.07f, score, 0.516f, y + 0.02f, kScoreColour[0], kScoreColour[1], kScoreColour[2],
                    kScoreColour[3]);
}

} // namespace

void DrawHallOfFame()
{
    const HallOfFame &h = HallOfFameState();
    Begin2D();
    title_bar();
    int clip[4];
    SaveClip(clip);
    // The previous clip is saved first and restored at the end, so drawing after the table is not
    // clipped.
    ClipToScreenRect(0, 40, 640, 380);
    // Rows appear at ten a second, all at once while the result is shown.
    int max_rows = (int)((game.now - h.hofTime) * kRowsPerSecond);
    if (max_rows > kMaxRows || h.mode == kHofShowing) max_rows = kMaxRows;
    int drawn = 0;
    for (int i = 0; i < HOF_ENTRIES; i++) {
        float y = 0.6f - 0.2f * i + h.scroll;
        // Rows scrolled out of -0.9..0.9 are skipped before counting. The reveal therefore counts
        // from the first visible row.
        if (y < -0.9f || y > 0.9f) continue;
        if (++drawn > max_rows) break;
        row(h, i, y);
    }
    RestoreClip(clip);
}
