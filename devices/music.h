// Music from the cabinet's CD: track N is a music file in the data tree's
// music directory ("../music/track01.wav", or .ogg, .flac, .mp3), reached
// from the start directory and from every world's directory alike. The
// commands a CD drive would be given are logged at DETAIL level.
//
// Nothing here does anything, and every call returns -1, until CdInit has
// opened the device: the game calls it only when music is allowed.
#pragma once

// Opens the sound device for music. Returns 0, or -1 after printing why
// (the game then runs without music).
int CdInit();
// Plays track `track` once from its start, replacing what plays. Returns 0:
// a missing track is reported and otherwise ignored (what plays goes on),
// as a drive ignores a track its disc lacks.
int CdPlay(int track);
// Stops the music and closes the device. Returns 0.
int CdStop();
