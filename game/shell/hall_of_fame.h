// The hall of fame: per world a ranked list of 999 scores whose best eight
// carry a name of up to three letters, kept in "..\junk\hof.dat"; the name
// entry with the stick and the gun button; and the table's display.
#pragma once
#include <cstdint>

#include "formats/hof.h"

inline constexpr char kHallOfFameFile[] = "..\\junk\\hof.dat";
// Letters of a name; the cursor picks letterCursor / 100.
inline constexpr char kNameAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-+ ";
inline constexpr int kNameLetters = 3;

enum HallOfFameMode { kHofIdle = 0, kHofNameEntry = 1, kHofShowing = 2 };

struct HallOfFame {
    HofTable table;
    int mode = kHofIdle;
    int world = 0;            // the block shown
    int entryRank = 0;        // 0-based rank of the score entered last
    int letterCount = 0;      // letters of the name entered so far
    int letterCursor = 0;     // 0..3899
    float scroll = 0.0f;      // rows scrolled, 0.2 per row
    float hofTime = 0.0f;     // `now` when the entry or the showing began
    uint32_t prevButtons = 0; // buttons of the previous NameEntryStep
    bool loaded = false;      // the file was read (or found missing): saving may replace it
};

// The table and the entry state (read by the display; tests set them).
HallOfFame &HallOfFameState();

// Reads the file. A missing file gives the default table (every score 0,
// every name "-------"); a file of the wrong size or one that cannot be read
// gives the default table too, with one line saying so, and is renamed to
// "hof.dat.bad" so that the next save does not destroy it.
void LoadHallOfFame();
// Writes the file through a temporary file renamed over it, so a crash
// never leaves a damaged table. A failure is reported on one line; the table
// in memory stays as it is. Nothing is written before the table was loaded
// (a start-up that failed earlier must not replace the players' scores).
void SaveHallOfFame();

// True when `score` beats the lowest listed score of the world.
bool QualifiesForHallOfFame(int world, int score);
// Ranks a qualifying score (equal scores stay ahead), moving the lower
// scores and names down, starts the name entry for the best eight or the
// showing of the table at its rank otherwise, and saves.
void InsertScore(int world, int score);
// The attract screens' view: the table of `world` from the top.
void ResetHallOfFameView(int world);
// One frame of name entry or showing, from game.controls. Returns 1 when the
// hall of fame is finished with.
int NameEntryStep();
// The letter under the cursor.
char CursorLetter();

// Draws the table (queued on the 2-D display queue).
void DrawHallOfFame();
