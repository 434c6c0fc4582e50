// The four screen fonts of the game texts, kept in game.view.fonts.
#pragma once

// Makes fonts 0 to 3 from system faces ("Arial" 32, "Impact" 40, "Garmond"
// 48 bold, "Arial Black" 90). A face that cannot be found leaves its slot
// empty with a message. Returns the number of fonts made.
int CreateScreenFonts();
// Releases the system faces behind the fonts (the engine frees its own
// font records when it shuts down).
void FreeScreenFonts();
