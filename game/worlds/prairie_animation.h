// What moves in the prairie: the masts' blinking lights, the train leaving
// the station, random planes, the turning sky, the blimp circling the basin
// and the waving figure by the lake.
#pragma once

struct GV_Obi;
struct Sequence;

// Takes the town's moving parts (train, sky) and the masts for the run.
void PrepareAnimation(GV_Obi *town, GV_Obi *const masts[3]);

// One frame of each, in the order the world's update runs them.
void StepMastLights();
void StepTrain();
void MaybeLaunchRandomPlane();
void TurnCloud();

// The blimp's sim routine: a circle of radius 8000 every 36 pi seconds.
int FlyBlimp(GV_Obi *blimp, void *data);

// Starts the figure ".../hey" of the town on the sequence `hey`: it waves
// now and then, and dances while a fire button is held near it.
void StartHeyFigure(GV_Obi *town, Sequence *hey);
int AnimateHeyFigure(GV_Obi *figure, void *data);
