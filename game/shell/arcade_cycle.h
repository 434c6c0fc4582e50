// The cabinet's cycle as a graph of named nodes: wait for coins (or go on at
// once in free play), wait for the start with the attract screens, play,
// congratulate, enter the hall of fame, and back. The motion-base cabinet
// counts coins; the track editor runs a graph of its own single node.
#pragma once
#include <cstdint>

struct Node;

// Each builder empties the node registry, adds its nodes and returns its
// start node, or null when memory ran out.
Node *BuildArcadeGraph();
Node *BuildMotionBaseGraph();
Node *BuildVcrGraph();
// Builds the graph the options ask for, makes its start node current and
// enters it. Returns 0, or -1 when there is no graph.
int StartArcadeCycle();

// The state the nodes share.
struct ArcadeCycle {
    float stateTime = 0.0f;       // `now` when the node was entered or its phase changed
    int showHallOfFame = 1;       // the attract screens show the table in this phase
    int gameOverPending = 0;      // the game-over hold runs
    uint32_t prevButtons = 0;     // buttons of the previous start-screen frame
    void (*readControls)() = nullptr;  // reads game.controls (null: ReadControls); tests replace it
};
ArcadeCycle &ArcadeCycleState();
