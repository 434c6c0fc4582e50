// One run of play: starting a world afresh, and the two frame steps the
// arcade cycle's nodes run (play and track playback).
#pragma once

// Results of GameStep.
enum GameStepResult { kStepGoOn = 0, kStepAccomplished = 1, kStepRestart = 2, kStepGameOver = -1 };

// Selects `world` (loading it when it is not the current one), clears and
// populates it, and resets the run: craft energy and effects, motion, score,
// the hostile flag, the speed cap and the play state. `mode` is kept for the
// track editor (RunMode).
void StartWorld(int world, int mode);
int RunMode();
// One frame of play; returns a GameStepResult.
int GameStep();
// One frame of track playback; `withCraft` runs the craft's contact too.
int PlaybackStep(int withCraft);
