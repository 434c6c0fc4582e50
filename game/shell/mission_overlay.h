// What the mission draws over the picture: the countdown flash, and the
// in-game overlay (the 2-D display queue, then the energy bar, the
// cross-hair, the score, the time notice and the clock).
#pragma once

struct GV_Obi;

// The in-game overlay: the post-draw routine of the screen-space object
// "HUD2D", so it runs after the scene every frame.
int InGameOverlay(GV_Obi *obi, void *data);

// The clock as "MM:SS:HH" (minutes, seconds, hundredths), 8 characters.
void ClockText(float seconds, char out[9]);
// A score as seven digits with leading zeros (higher digits dropped).
void ScoreText(int score, char out[8]);
// True on the frames a blinking text shows (a quarter second on, a quarter off).
bool BlinkOn();

// The countdown flash: lines in pixels of the 640 x 480 screen, for the
// time d since the flash started. Returns the number of lines (at most 12).
struct FlashLine {
    float x0, y0, x1, y1;
};
int CountdownFlashLines(float d, FlashLine out[12]);
// True on the frames the flash's sound plays.
bool CountdownFlashSounds(float d);
void StartCountdownFlash();
float CountdownFlashStart();
// The drawing procedure, queued every frame.
void DrawCountdownFlash();

// Takes a posted time notice into the display and ends one that has shown
// long enough; returns the value being shown (0 when none).
float TimeNoticeStep();
