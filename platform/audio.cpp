// Owns the SDL audio device, the mixer's channels (the voices) and its music
// stream. A sound is converted once, when it is made, to the device's format;
// the mixer then plays the same samples on any number of voices.
#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

struct GVP_Sound {
    std::vector<uint8_t> samples;  // device format; the chunk points into it
    Mix_Chunk *chunk = nullptr;
    ~GVP_Sound()
    {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

namespace {

constexpr int kBytesPerFrame = 2 * GVP_AUDIO_OUTPUT_CHANNELS;
// 512 frames: about 23 ms between a request and its first sample.
constexpr int kMixBufferFrames = 512;
// A sound longer than this is refused rather than converted (53 MB).
constexpr double kLongestSoundSeconds = 600.0;

struct Voice {
    GVP_SoundRef sound;
    int volume = 0;
    int pan = 0;
    bool loop = false;
    std::atomic<int64_t> frames{0};  // written by the mixer's thread
};

struct Audio {
    int opens = 0;
    bool subsystem = false;
    const char *error = "";
    Voice voices[GVP_AUDIO_VOICES];
    Mix_Music *music = nullptr;
};
Audio g_audio;

bool valid(int voice) { return voice >= 0 && voice < GVP_AUDIO_VOICES && g_audio.opens > 0; }

int fail(const char *why)
{
    g_audio.error = why;
    return -1;
}

// The mixer's volume (0..128) and side levels (0..255) of a level in
// hundredths of a decibel.
double gain_of(int hundredths) { return std::pow(10.0, hundredths / 2000.0); }
int mixer_volume(int hundredths) { return (int)std::lround(MIX_MAX_VOLUME * gain_of(hundredths)); }
Uint8 side_level(int hundredths) { return (Uint8)std::lround(255.0 * gain_of(hundredths)); }

void apply_pan(int voice)
{
    int pan = g_audio.voices[voice].pan;
    // Both sides at 255 takes the mixer's panning off the voice altogether.
    Mix_SetPanning(voice, side_level(pan > 0 ? -pan : 0), side_level(pan < 0 ? pan : 0));
}

// Runs on the mixer's thread for every piece of a voice it mixes.
void count_frames(int voice, void *, int len, void *)
{
    g_audio.voices[voice].frames.fetch_add(len / kBytesPerFrame, std::memory_order_relaxed);
}

SDL_AudioFormat sdl_format_of(int format, int bits)
{
    if (format == 3) return bits == 32 ? AUDIO_F32LSB : 0;
    if (format != 1) return 0;
    switch (bits) {
    case 8: return AUDIO_U8;
    case 16: return AUDIO_S16LSB;
    case 24:
    case 32: return AUDIO_S32LSB;
    default: return 0;
    }
}

// 24-bit samples widened to 32 bits, which the converter takes.
std::vector<uint8_t> widen_24(std::span<const uint8_t> bytes)
{
    std::vector<uint8_t> out;
    out.reserve(bytes.size() / 3 * 4);
    for (size_t i = 0; i + 3 <= bytes.size(); i += 3) out.insert(out.end(), {0, bytes[i], bytes[i + 1], bytes[i + 2]});
    return out;
}

bool convert(SDL_AudioFormat from, int channels, int rate, std::span<const uint8_t> bytes, std::vector<uint8_t> *out)
{
    SDL_AudioStream *stream =
        SDL_NewAudioStream(from, (Uint8)channels, rate, AUDIO_S16SYS, GVP_AUDIO_OUTPUT_CHANNELS, GVP_AUDIO_RATE);
    if (!stream) return false;
    bool ok = SDL_AudioStreamPut(stream, bytes.data(), (int)bytes.size()) == 0 && SDL_AudioStreamFlush(stream) == 0;
    if (ok) {
        out->resize((size_t)SDL_AudioStreamAvailable(stream));
        int got = SDL_AudioStreamGet(stream, out->data(), (int)out->size());
        ok = got >= 0;
        out->resize(ok ? (size_t)got / kBytesPerFrame * kBytesPerFrame : 0);
    }
    SDL_FreeAudioStream(stream);
    return ok;
}

} // namespace

int GVP_audio_open()
{
    if (g_audio.opens > 0) {
        g_audio.opens++;
        return GVP_AUDIO_OPENED;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        fail(SDL_GetError());
        return GVP_AUDIO_NO_DEVICE;
    }
    if (Mix_OpenAudioDevice(GVP_AUDIO_RATE, AUDIO_S16SYS, GVP_AUDIO_OUTPUT_CHANNELS, kMixBufferFrames, nullptr, 0) !=
        0) {
        fail(Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return GVP_AUDIO_NO_DEVICE;
    }
    if (Mix_AllocateChannels(GVP_AUDIO_VOICES) != GVP_AUDIO_VOICES) {
        fail("the mixer gave fewer channels than asked for");
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return GVP_AUDIO_NO_VOICES;
    }
    for (int v = 0; v < GVP_AUDIO_VOICES; v++) {
        Voice &voice = g_audio.voices[v];
        voice.volume = voice.pan = 0;
        voice.frames = 0;
        Mix_Volume(v, MIX_MAX_VOLUME);
    }
    g_audio.opens = 1;
    return GVP_AUDIO_OPENED;
}

void GVP_audio_close()
{
    if (g_audio.opens == 0 || --g_audio.opens > 0) return;
    GVP_music_stop();
    Mix_HaltChannel(-1);
    for (Voice &v : g_audio.voices) v.sound.reset();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool GVP_audio_is_open() { return g_audio.opens > 0; }

const char *GVP_audio_error() { return g_audio.error; }

GVP_SoundRef GVP_sound_create(int format, int channels, int rate, int bits, std::span<const uint8_t> bytes)
{
    if (g_audio.opens == 0) return fail("the sound device is closed"), nullptr;
    SDL_AudioFormat from = sdl_format_of(format, bits);
    if (!from) return fail("the samples are neither 8-, 16-, 24- or 32-bit integers nor 32-bit floats"), nullptr;
    if (channels < 1 || channels > 8) return fail("the wave has no channel or more than 8"), nullptr;
    if (rate < 1000 || rate > 384000) return fail("the sample rate is outside 1000..384000"), nullptr;
    double frames = (double)bytes.size() / (channels * ((bits + 7) / 8));
    if (frames / rate > kLongestSoundSeconds) return fail("the sound is longer than 10 minutes"), nullptr;
    std::vector<uint8_t> wide;
    if (format == 1 && bits == 24) {
        wide = widen_24(bytes);
        bytes = wide;
    }
    auto sound = std::make_shared<GVP_Sound>();
    if (!convert(from, channels, rate, bytes, &sound->samples)) return fail(SDL_GetError()), nullptr;
    if (sound->samples.empty()) return fail("the wave holds no samples"), nullptr;
    sound->chunk = Mix_QuickLoad_RAW(sound->samples.data(), (Uint32)sound->samples.size());
    if (!sound->chunk) return fail(Mix_GetError()), nullptr;
    return sound;
}

int64_t GVP_sound_frames(const GVP_Sound &sound) { return (int64_t)sound.samples.size() / kBytesPerFrame; }

void GVP_voice_bind(int voice, GVP_SoundRef sound)
{
    if (!valid(voice)) return;
    Mix_HaltChannel(voice);
    g_audio.voices[voice].sound = std::move(sound);
    g_audio.voices[voice].frames = 0;
}

void GVP_voice_play(int voice, bool loop)
{
    if (!valid(voice) || !g_audio.voices[voice].sound) return;
    if (Mix_Paused(voice) && Mix_Playing(voice)) {
        Mix_Resume(voice);
        return;
    }
    if (Mix_Playing(voice)) return;
    // An idle channel keeps what is registered on it until it plays: the
    // frame counter and the panning join the play from its first sample.
    Voice &v = g_audio.voices[voice];
    v.frames = 0;
    v.loop = loop;
    Mix_UnregisterAllEffects(voice);
    Mix_RegisterEffect(voice, count_frames, nullptr, nullptr);
    apply_pan(voice);
    Mix_PlayChannel(voice, v.sound->chunk, loop ? -1 : 0);
}

void GVP_voice_stop(int voice)
{
    if (valid(voice)) Mix_Pause(voice);
}

bool GVP_voice_playing(int voice) { return valid(voice) && Mix_Playing(voice) && !Mix_Paused(voice); }

void GVP_voice_set_volume(int voice, int hundredths)
{
    if (!valid(voice)) return;
    hundredths = std::clamp(hundredths, GVP_AUDIO_SILENT, 0);
    if (hundredths == g_audio.voices[voice].volume) return;
    g_audio.voices[voice].volume = hundredths;
    Mix_Volume(voice, mixer_volume(hundredths));
}

void GVP_voice_set_pan(int voice, int hundredths)
{
    if (!valid(voice)) return;
    hundredths = std::clamp(hundredths, GVP_AUDIO_SILENT, -GVP_AUDIO_SILENT);
    if (hundredths == g_audio.voices[voice].pan) return;
    g_audio.voices[voice].pan = hundredths;
    // The mixer drops a finished channel's panning; a channel that will
    // play gets it again when it starts.
    if (Mix_Playing(voice)) apply_pan(voice);
}

int GVP_voice_volume(int voice) { return valid(voice) ? g_audio.voices[voice].volume : GVP_AUDIO_SILENT; }
int GVP_voice_pan(int voice) { return valid(voice) ? g_audio.voices[voice].pan : 0; }

int64_t GVP_voice_position(int voice)
{
    if (!valid(voice) || !g_audio.voices[voice].sound) return 0;
    const Voice &v = g_audio.voices[voice];
    int64_t frames = v.frames.load(std::memory_order_relaxed);
    int64_t length = GVP_sound_frames(*v.sound);
    return v.loop ? frames % length : std::min(frames, length);
}

int GVP_music_play(const char *path)
{
    if (g_audio.opens == 0) return fail("the sound device is closed");
    GVP_music_stop();
    g_audio.music = Mix_LoadMUS(path);
    if (!g_audio.music) return fail(Mix_GetError());
    if (Mix_PlayMusic(g_audio.music, 1) != 0) {
        fail(Mix_GetError());
        GVP_music_stop();
        return -1;
    }
    return 0;
}

void GVP_music_stop()
{
    if (!g_audio.music) return;
    Mix_HaltMusic();
    Mix_FreeMusic(g_audio.music);
    g_audio.music = nullptr;
}

bool GVP_music_playing() { return g_audio.opens > 0 && g_audio.music && Mix_PlayingMusic(); }
