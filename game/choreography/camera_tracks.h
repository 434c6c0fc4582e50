// Camera tracks: recorded fixed flights, one sample every 4 frames, that the
// attract screens fly through the current world.
#pragma once

struct GV_Obi;

inline constexpr int kCameraTrackSlots = 10;

// Reads slot n from "<n>.trk" in the working directory (the slot 0 track is
// raised by 70). A missing or damaged file leaves the slot as it was.
// Returns 0 when the file was read.
int CameraTrackLoad(int slot);
// The slots start-up reads: 0, 1, 2, 6, 7, 8 and 9.
void CameraTracksLoadAll();
// One frame of the track: the pose between two samples goes to `instance`,
// or without one to the observer and the camera. Past the last sample the
// world restarts and the track begins again.
void CameraTrackPlay(int slot, GV_Obi *instance);
// The attract screens' step: the current world's track, if it has one,
// flies the observer.
void AttractPlaybackStep();
// Sample count and frame counter of a slot (tests, the path dots).
int CameraTrackSamples(int slot);
float CameraTrackCounter(int slot);
// A sample's position (3 floats); null outside the slot's samples.
const float *CameraTrackPosition(int slot, int sample);
