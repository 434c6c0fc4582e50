// Controls for off-screen and scripted runs: GV_ENV_FRAME_LIMIT,
// GV_ENV_CLOCK_STEP, GV_ENV_SCREENSHOT(_EVERY) and GV_ENV_INPUT_SCRIPT.
// (GV_ENV_HEADLESS is read where the window opens.)
#pragma once

// Takes the settings and reads the input script (environment initialisation).
void GVI_auto_init();
// Delivers the scripted events of `frame` (after the window messages).
void GVI_auto_deliver_input(int frame);
// Writes the screenshot of `frame` when one is due; `last` marks the final frame.
void GVI_auto_before_swap(int frame, bool last);
// Ends the run after the frame limit.
void GVI_auto_end_frame(int frame);
