// Owns the hall of fame table, its file and the name entry.
#include "game/shell/hall_of_fame.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/cmd/filespec.h"
#include "game/shell/data_files.h"
#include "game/shell/game_state.h"

namespace {

// NameEntryStep turns pitch inputs within ±12999 into 0, so the smallest input that moves the
// cursor is 13000. That input becomes 13 cursor units a frame after the division by 1000 in
// name_entry.
constexpr int kStickDeadZone = 12999;        // pitch inputs within it do not move the cursor
constexpr int kCursorUnitsPerLetter = 100;
// kNameAlphabet has 39 letters, so cursor values 0..3899 map to indices 0..38. kCursorTop, 3800,
// is index 38, the space, and kCursorStart, 1950, is index 19, "T".
constexpr int kCursorEnd = 3900;             // one past the last letter
constexpr int kCursorTop = 3800;             // the space, where the cursor stops
constexpr int kCursorStart = 1950;           // "T"
constexpr float kEntryTimeLimit = 20.0f;     // seconds to enter a name
constexpr float kShowingTime = 7.0f;         // seconds the table shows afterwards
constexpr float kRowHeight = 0.2f;
// InsertScore sets scroll to (r - 3) * 0.2. DrawHallOfFame places row i at 0.6 - 0.2 i + scroll,
// so the entered row r lands at y 0 and row r - 3 at the top position 0.6.
constexpr int kRowsAboveEntry = 3;           // a low rank is shown with three rows above it

HallOfFame g_hof;

// Any out-of-range world falls back to block 0 instead of the nearest block: 7 gives 0, and so
// does -1.
int clamp_world(int world) { return world < 0 || world >= HOF_BLOCKS ? 0 : world; }

// Only the frame on which the gun goes down counts, so holding the button enters a single letter.
bool gun_pressed(uint32_t buttons, uint32_t previous)
{
    return (buttons & kButtonGun) && !(previous & kButtonGun);
}

// Puts a file that could not be used aside, so that saving does not
// overwrite what an operator may still want to look at.
void keep_aside(const std::string &native, const char *problem)
{
    std::string bad = native + ".bad";
    if (rename(native.c_str(), bad.c_str()) == 0)
        printf("hall of fame: %s %s: default table used, the file is kept as %s\n", kHallOfFameFile, problem,
               bad.c_str());
    else
        printf("hall of fame: %s %s: default table used (it could not be renamed: %s)\n", kHallOfFameFile, problem,
               strerror(errno));
}

// Writes the cursor's letter at the position of the next letter and ends the
// name there.
void put_letter(int at)
{
    // The terminator written after the letter cuts the name at that letter, whatever the slot held
    // before.
    char *slot = g_hof.table.names[g_hof.world][g_hof.entryRank];
    slot[at] = CursorLetter();
    slot[at + 1] = 0;
}

void finish_entry()
{
    g_hof.mode = kHofShowing;
    // The showing's seven seconds are counted from the end of the entry, not from its start.
    g_hof.hofTime = game.now;
    SaveHallOfFame();
}

void name_entry(int stick, uint32_t buttons)
{
    // The stick is subtracted, so a positive pitch input moves the cursor toward "A". An input of
    // 20000 moves it 20 units, which is one letter every five frames.
    g_hof.letterCursor -= stick / 1000;
    if (g_hof.letterCursor < 0) g_hof.letterCursor = 0;
    // The bottom stops at "A". Any overshoot past the last letter snaps back to the space.
    if (g_hof.letterCursor >= kCursorEnd) g_hof.letterCursor = kCursorTop;
    if (gun_pressed(buttons, g_hof.prevButtons)) {
        // The letter is written at the current count, and the count then rises. The third letter
        // ends the entry.
        put_letter(g_hof.letterCount++);
        if (g_hof.letterCount == kNameLetters) finish_entry();
    }
    // The mode is checked again because the press just handled may already have finished the
    // entry. On time-out the letter under the cursor is written at letterCount without advancing
    // it. With one letter entered, for example, it becomes the second and last letter.
    if (g_hof.mode == kHofNameEntry && game.now - g_hof.hofTime > kEntryTimeLimit) {
        put_letter(g_hof.letterCount);
        finish_entry();
    }
}

int showing(int stick, uint32_t buttons)
{
    // An input of 13000 scrolls 0.13 a frame, less than one 0.2 row. Only the top is bounded, at
    // 0.
    g_hof.scroll -= (float)(stick / 100000.0);
    if (g_hof.scroll < 0.0f) g_hof.scroll = 0.0f;
    // NameEntryStep stores prevButtons after this call. A gun press that just finished the name
    // entry is therefore not seen as a new press on the next frame while it is still held.
    if (gun_pressed(buttons, g_hof.prevButtons) || game.now - g_hof.hofTime > kShowingTime) {
        g_hof.mode = kHofIdle;
        return 1;
    }
    return 0;
}

} // namespace

HallOfFame &HallOfFameState() { return g_hof; }

void LoadHallOfFame()
{
    // The default table is set first, so every early return below leaves a usable table. `loaded`
    // is also set before the checks, so a missing file still lets the first save create it.
    g_hof.table = hof_default_table();
    g_hof.loaded = true;
    std::string native = GVU_efs_native_path(kHallOfFameFile);
    struct stat st;
    if (stat(native.c_str(), &st) != 0) {
        // A stat failure other than "no such file" also tries to move the file aside. If the
        // rename fails too, keep_aside prints the reason.
        if (errno != ENOENT) keep_aside(native, "cannot be read");
        return;
    }
    // The size is checked only for regular files; anything else goes straight to the read below.
    if (S_ISREG(st.st_mode) && st.st_size != HOF_FILE_SIZE) {
        char problem[96];
        snprintf(problem, sizeof problem, "holds %lld bytes instead of %d", (long long)st.st_size, HOF_FILE_SIZE);
        keep_aside(native, problem);
        return;
    }
    std::vector<uint8_t> bytes;
    if (ReadDataFile(kHallOfFameFile, &bytes) != 0 || hof_read(bytes, kHallOfFameFile, &g_hof.table, nullptr) != 0) {
        // The table is reset again because hof_read may have filled part of it before it failed.
        g_hof.table = hof_default_table();
        keep_aside(native, "cannot be read");
    }
}

void SaveHallOfFame()
{
    // Nothing is written until LoadHallOfFame has run.
    if (!g_hof.loaded) return;
    std::vector<uint8_t> bytes = hof_write(g_hof.table);
    std::string why;
    if (WriteDataFileSafely(kHallOfFameFile, bytes, &why) != 0) printf("hall of fame: not saved: %s\n", why.c_str());
}

bool QualifiesForHallOfFame(int world, int score)
{
    // A score equal to the lowest listed one does not qualify.
    return score > g_hof.table.scores[clamp_world(world)][HOF_ENTRIES - 1];
}

void InsertScore(int world, int score)
{
    world = clamp_world(world);
    int32_t *scores = g_hof.table.scores[world];
    int r = 0;
    while (r < HOF_ENTRIES && scores[r] >= score) r++;
    // In this case the mode, the view and the file are left as they are.
    if (r == HOF_ENTRIES) return;  // does not qualify: nothing to insert
    g_hof.world = world;
    g_hof.entryRank = r;
    g_hof.letterCount = 0;
    g_hof.hofTime = game.now;
    // Every score from r down moves one place, and the lowest score drops off the list.
    memmove(&scores[r + 1], &scores[r], sizeof scores[0] * (size_t)(HOF_ENTRIES - 1 - r));
    scores[r] = score;
    if (r < HOF_NAMED) {
        g_hof.mode = kHofNameEntry;
        g_hof.scroll = 0.0f;
        auto &names = g_hof.table.names[world];
        // Names shift the same way among the named ranks only. The new slot is emptied, and the
        // cursor starts on "T".
        memmove(&names[r + 1], &names[r], sizeof names[0] * (size_t)(HOF_NAMED - 1 - r));
        memset(names[r], 0, sizeof names[r]);
        g_hof.letterCursor = kCursorStart;
    } else {
        g_hof.mode = kHofShowing;
        g_hof.scroll = (float)(r - kRowsAboveEntry) * kRowHeight;
    }
    // The score is saved at once, with an empty name for a named rank. finish_entry saves again
    // once the name is complete.
    SaveHallOfFame();
}

void ResetHallOfFameView(int world)
{
    // The mode is not changed here. While it is not idle, row 0 is treated as the player's row and
    // blinks.
    g_hof.entryRank = 0;
    g_hof.scroll = 0.0f;
    g_hof.hofTime = game.now;
    g_hof.world = clamp_world(world);
}

int NameEntryStep()
{
    int stick = game.controls.rotX;
    if (stick >= -kStickDeadZone && stick <= kStickDeadZone) stick = 0;
    uint32_t buttons = game.controls.buttons;
    int result = 0;
    if (g_hof.mode == kHofNameEntry) name_entry(stick, buttons);
    else if (g_hof.mode == kHofShowing) result = showing(stick, buttons);
    // prevButtons is updated on every call, in every mode, so the edge detection in both steps
    // compares against the previous frame.
    g_hof.prevButtons = buttons;
    return result;
}

char CursorLetter()
{
    int i = g_hof.letterCursor / kCursorUnitsPerLetter;
    if (i < 0) i = 0;
    // sizeof includes the terminating zero, so sizeof - 2 is the index of the last real letter,
    // the space.
    if (i > (int)sizeof kNameAlphabet - 2) i = (int)sizeof kNameAlphabet - 2;
    return kNameAlphabet[i];
}
