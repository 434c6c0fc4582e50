// Start-up and shutdown of the game.
#pragma once

// Builds the view (frame buffer, scene, fog "HAZE", channel, camera
// "VIEWER", light "SUN"), shows the start-up picture, loads the common
// objects, fills the world table, loads the camera tracks, makes the screen
// fonts, applies the screen role and the field of view, builds the object
// catalogue and the frame time window. Returns 0, or -1 after printing why.
int GameInit();
// The engine's initialisation routine: GameInit, and when it fails the
// program ends with status 1 before the first frame.
void GameInitRoutine();
// Prints the banner and releases what the game made. Returns 0.
int GameShutdown();
void GameShutdownRoutine();

// A side screen of the three-screen cabinet is steered by the centre
// (input device -1) and turns the channel's view: the left screen looks
// 0.6981311 rad (40 degrees) to the positive side, the right screen as much
// to the other side. Nothing changes for a single screen.
void ApplyScreenRole();
