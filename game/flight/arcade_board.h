// The game's side of the arcade I/O board (input device 5, "-gci"): its
// start with the calibration file "joy.dat" (the stick's rest positions and
// gains, the coin price and the game time), and once a frame the board's
// reports turned into the controls, every coin counted.
#pragma once
#include "formats/board.h"

// Opens the board interface; a failure ends the program. Then reads
// "joy.dat" from the working directory.
void GciStart();
// Reads the reports that arrived: coins are counted from every report, the
// axes and buttons come from the last one. When the board's line fails,
// says so once and hands the controls to the keyboard.
void GciPollControls();
// Closes the board interface.
void GciStop();

const BoardGameCalibration &GciCalibration();
