// The sound device through SDL2_mixer, in the terms the game's sound code
// uses: sound buffers that hold a whole wave converted once to the device's
// format, voices that play them (a voice is a mixer channel; several voices
// may share one buffer), volume and pan in hundredths of a decibel, a stop
// that keeps the position so that the next play resumes there, and one music
// stream played from a file.
#pragma once
#include <cstdint>
#include <memory>
#include <span>

// The device's output: 16-bit stereo at the rate of the game's waves.
inline constexpr int GVP_AUDIO_RATE = 22050;
inline constexpr int GVP_AUDIO_OUTPUT_CHANNELS = 2;
inline constexpr int GVP_AUDIO_VOICES = 32;
// Hundredths of a decibel: 0 is full volume (and a centred pan), -10000
// silence; a pan of +10000 silences the left side, -10000 the right.
inline constexpr int GVP_AUDIO_SILENT = -10000;

// Results of GVP_audio_open.
enum GVP_AudioOpen {
    GVP_AUDIO_OPENED = 0,
    GVP_AUDIO_NO_DEVICE = -1,  // the default device could not be opened
    GVP_AUDIO_NO_VOICES = -2,  // it gave fewer voices than asked for
};

// Opens the default device with GVP_AUDIO_VOICES voices. Every successful
// open is matched by a close; the device closes with the last one.
int GVP_audio_open();
void GVP_audio_close();
bool GVP_audio_is_open();
// Why the last call of this layer failed.
const char *GVP_audio_error();

// A wave converted to the device's format, shared by the voices playing it.
struct GVP_Sound;
using GVP_SoundRef = std::shared_ptr<GVP_Sound>;

// Converts PCM samples (format 1, 8, 16, 24 or 32 bits) or float samples
// (format 3, 32 bits), whole frames of `channels` interleaved samples. Null
// when the format is none of these, there are no samples, the sound lasts
// more than 10 minutes, or the device is closed.
GVP_SoundRef GVP_sound_create(int format, int channels, int rate, int bits, std::span<const uint8_t> bytes);
// Length in frames of the device's output.
int64_t GVP_sound_frames(const GVP_Sound &sound);

// A voice plays the sound bound to it. Binding (null unbinds) stops the voice
// and forgets its position.
void GVP_voice_bind(int voice, GVP_SoundRef sound);
// Plays from the current position: a stopped voice resumes, an idle one
// starts from the beginning, once or looping; a playing voice goes on.
void GVP_voice_play(int voice, bool loop);
// Stops, keeping the position.
void GVP_voice_stop(int voice);
// True while the voice plays (neither stopped nor at the end of a sound
// played once).
bool GVP_voice_playing(int voice);
// Hundredths of a decibel, clamped to -10000..0 and -10000..10000.
void GVP_voice_set_volume(int voice, int hundredths);
void GVP_voice_set_pan(int voice, int hundredths);
int GVP_voice_volume(int voice);
int GVP_voice_pan(int voice);
// Frames of the bound sound played since the voice started it (within the
// sound, for a loop), as counted by the mixer.
int64_t GVP_voice_position(int voice);

// Plays a music file (WAV, OGG, FLAC or MP3) once from its start, replacing
// any music playing; the device must be open. Returns 0, or -1.
int GVP_music_play(const char *path);
// Stops and forgets the music.
void GVP_music_stop();
bool GVP_music_playing();
