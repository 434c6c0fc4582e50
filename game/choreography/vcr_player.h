// The VCR: plays the current track onto the craft, plays all tracks at once
// (track 0 flies the craft, the others move their actors), records the
// operator's flight into the current track against the playback of the
// others, and shows the tracks at the play head while idle. The editor
// drives it; its frame step runs once a frame in the track editor's node.
#pragma once
#include <vector>

#include "formats/track.h"

enum VcrState {
    kVcrIdle = 0,
    kVcrPlayingTrack = 1,       // the current track flies the craft
    kVcrPlayingAll = 2,         // every track plays
    kVcrRecordingActor = -1,    // the operator flies an actor track
    kVcrRecordingPlayer = -2,   // the operator flies track 0
};

// Editor display modes: everything, the VCR controls only, nothing.
enum VcrDisplay { kDisplayFull = 0, kDisplayControls = 1, kDisplayHidden = 2 };

struct VcrPlayer {
    int state;
    float playHead;             // seconds; the record shown is RecordIndex(playHead)
    float markIn, markOut;      // seconds
    int selectionLoop;          // play between the marks, over and over
    int displayMode;            // VcrDisplay
    int restartPending;         // no track had a record left in the last all-tracks frame
    int lastShown;              // track shown while idle, -1 none yet
    std::vector<VcrRecord> clipboard;
};

VcrPlayer &Vcr();
// Back to idle at the start, marks at 0, the clipboard empty, no actors.
void VcrReset();

// Starts playing the current track (all 0) or every track (all 1): the
// world starts afresh, the craft is out of the operator's hands. Nothing
// unless idle. Returns 0, or -1 when an actor could not be made.
int ArmPlay(int all);
// Starts recording the current track: its records are dropped and the
// operator flies the craft while the other tracks play; recording runs once
// the operator fires. Nothing unless idle.
void ArmRecord();
void StopVcr();
// One frame of the VCR.
void VcrFrameStep();
// Idle, with the world started afresh (a new or loaded metatrack).
void VcrFreshScene();
// The actors have been freed with the world (or the metatrack replaced):
// forget them, and show the current track afresh.
void ForgetActors();

// Editing the current track at the marks. Each returns 1 when it changed
// something; afterwards mark out is at least mark in.
void SetMarkIn();
void SetMarkOut();
// Turns the selection loop on (only between two different marks, both at
// or after 0) or off; returns the loop's state.
int SetSelectionLoop(int on);
int CutTrack();
int CopyTrack();
int PasteTrack();
