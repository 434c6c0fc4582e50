// The choreography being edited: a metatrack of VCR tracks (track 0 the
// player's flight, the others actors), the current track, the kinds and
// labels of the tracks, and their files in the track directory. A file that
// cannot be read or written sounds the bell and changes nothing.
#pragma once
#include <string>

#include "formats/track.h"

inline constexpr int kVcrTracks = 20;      // tracks of a new metatrack
inline constexpr const char *kTrackDirectory = "..\\track";

// Kind and world of a track's header word.
inline int TrackKind(const VcrTrack &t) { return int(t.header >> 16); }
inline int TrackWorld(const VcrTrack &t) { return int(t.header & 0xFFFF); }
inline uint32_t TrackHeader(int kind, int world) { return uint32_t(kind) << 16 | (uint32_t(world) & 0xFFFF); }

// "NONE", "PLAYER", "PLANE", "HELICO", "TANK", or null for another value.
const char *TrackKindName(int kind);
// The label of track button i: "%d : " and the kind's name (the number alone
// for an unknown kind).
std::string TrackLabel(int index, int kind);

// A new metatrack of kVcrTracks empty tracks of `world` replaces the
// current one; track 0 becomes current.
void MetatrackNew(int world);
Metatrack &CurrentMetatrack();
int CurrentTrackIndex();
void SetCurrentTrack(int index);
// The current track, or null when the metatrack has none.
VcrTrack *CurrentTrack();
// Track i, or null past the metatrack's tracks.
VcrTrack *TrackAt(int index);
// 1 when track i exists and has records.
int TrackHasRecords(int index);
// Releases the metatrack (shutdown).
void MetatrackFree();

// The files, by name in the track directory (each changes the working
// directory to it first). Returns 0, or -1 after the bell and a line saying
// why; on failure nothing is changed.
// A metatrack replaces the current one only when it was read whole, has a
// track 0 and belongs to the current world.
int MetatrackLoad(const char *file);
// The metatrack takes the file's name and is written through a temporary
// file renamed over the old one.
int MetatrackSave(const char *file);
// A track file replaces the current track only when it was read whole and
// was recorded in the current world.
int TrackLoad(const char *file);
int TrackSave(const char *file);
