// Animated texture sequences: the frames of a flip-book read from numbered
// 3DF files and shown one after another in an existing engine texture by
// replacing its image (the lake, the waterfall, the buoy markers, the
// countdown digits, the billboards).
//
// A sequence belongs to whoever loaded it and is freed only by SequenceFree;
// to hang one on an instance, hang a tagged block that points at it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kMaxSequenceFrames = 500;

struct SequenceFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;   // level 0, rows bottom to top; empty when the file was unreadable
};

struct Sequence {
    double tag = 1e21;           // effect data
    int frameCount = 0;
    float framesPerSecond = 15.0f;
    float startTime = -1.0f;     // `now` when played
    int cycles = 1000000000;     // times through the frames before it stops
    int playing = 0;
    std::string textureName;     // the engine texture the frames go into
    std::vector<SequenceFrame> frames;
    int shownFrame = -1;         // the frame last put into the texture
};

// Reads `count` frames: `firstFile` with its characters 4 to 6 (a three-digit
// number, "FIB000.3df") replaced by 000, 001, ...; prints "name=<file>" for
// each. More than 500 frames is a fatal error. Frames that cannot be read
// stay empty (and show nothing). The sequence is not playing.
Sequence *SequenceLoad(const char *textureName, const char *firstFile, int count);
// While playing: shows the frame for the time since it was played at its
// rate; after its cycles it stops.
void SequenceStep(Sequence *seq);
// Puts frame `frame` into the texture. Returns 0, or -1 when the texture is
// missing or does not have the frame's size.
int SequenceShowFrame(Sequence *seq, int frame);
void SequenceSetRate(Sequence *seq, float framesPerSecond);
void SequenceSetCycles(Sequence *seq, int cycles);
// 1 starts playing from now; 0 stops.
void SequencePlay(Sequence *seq, int on);
int SequenceIsPlaying(const Sequence *seq);
void SequenceFree(Sequence *seq);
