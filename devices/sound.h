// Sound effects placed in the scene, addressed by their index in the sound
// table (SoundEffect). A sound plays on one of 32 channels, at a point or
// following an instance; once a frame its volume and pan follow its place
// in the view: full volume at the eye, fading with distance, silenced (and
// kept where it was) farther than half its range.
//
// Nothing here does anything, and every call that returns a value returns
// -1, until SoundInit has opened the device: the game calls it only when
// sound is allowed. Every play request is also reported on standard output
// at DETAIL level ("sound 18 once on VEHICLEA"), so that a run can be
// checked for the sounds it asked for.
#pragma once
#include <cstdint>

struct GV_Chn;
struct GV_Obi;

inline constexpr int kSoundSlots = 32;
inline constexpr int kSoundChannels = 32;
inline constexpr float kSoundDefaultRange = 25000.0f;

enum SoundChannelState {
    kChannelFree = 0,
    kChannelPlaying = 1,
    kChannelSilenced = 2,  // farther than half its range, stopped where it was
};

enum SoundLoop {
    kSoundOnce = 1,
    kSoundLooping = -1,
};

struct SoundChannel {
    int state;            // SoundChannelState
    int sound;            // the table slot attached
    int loop;             // SoundLoop
    int startRequest;     // 1: plays at the next update
    float loudness;       // factor of the volume
    float range;          // world units; heard within half of it
    GV_Obi *follows;      // the instance whose position the sound takes, or null
    uint64_t followsSerial;
    float position[3];
};

// Opens the sound device and empties the tables. Returns 0, or -1 after
// printing why (the game then runs silent).
int SoundInit();
// Loads a wave file into table slot `index`. Returns 0; 1 when the file
// cannot be read or played (the slot keeps what it held); -1 when sound is
// off.
int SoundLoad(const char *fileName, int index);
// Loads the game's table from the working directory, in index order; the
// billboard sounds only for their billboard (2 or 3).
void SoundLoadTable(int billboard);
// Stops every channel and releases the tables and the device.
void SoundRelease();
// Stops and frees every channel in use.
void SoundStopAll();
// Stops and frees every channel following `instance`.
void SoundStopInstance(GV_Obi *instance);

// Channel primitives. Allocation returns a free channel set to its defaults
// (once, loudness 1, range 25000, at no instance) or -1: sound off, no
// channel free, or the exclusive sound already playing. The others return
// 0, or -1 for a channel out of range or sound off.
int SoundAllocate();
// The channel plays table slot `index` from now on; -1 when the slot is
// empty (the channel keeps its sound).
int SoundAttach(int channel, int index);
// A fixed point; the channel no longer follows an instance.
int SoundSetPosition(int channel, const float point[3]);
int SoundFollow(int channel, GV_Obi *instance);
int SoundSetLoop(int channel, int loop);
int SoundSetLoudness(int channel, float loudness);
int SoundSetRange(int channel, float range);
// Asks for the sound to play at the next update.
int SoundStart(int channel);
// Stops the sound and frees the channel.
int SoundStop(int channel);
// The channel's record (channel in range).
const SoundChannel &SoundChannelAt(int channel);

// Play helpers: the channel that plays the effect, or -1.
// Plays the effect once at a fixed point.
int PlayAt(int index, const float point[3]);
// Plays the effect in a loop at a fixed point.
int PlayLoopAt(int index, const float point[3]);
// Plays the effect once, following an instance.
int PlayOn(int index, GV_Obi *instance);
// As PlayOn, refused while a channel is already playing this effect.
int PlayOnExclusive(int index, GV_Obi *instance);
// Plays the effect in a loop, following an instance.
int PlayLoopOn(int index, GV_Obi *instance);

// Once a frame, after the scene is drawn: places every sound in `view`'s
// eye coordinates and sets its volume and pan (none for the sounds that
// follow `craft`, the player's own), silences and resumes by distance, plays
// what was asked for and frees the channels whose sound has ended.
void SoundUpdate(GV_Chn *view, GV_Obi *craft);
