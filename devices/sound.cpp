// Owns the sound table (one converted wave per slot), the 32 channels that
// play them in the scene, and the reporting of play requests. A channel's
// voice is the mixer channel of the same number.
#include "devices/sound.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/message.h"
#include "engine/core/obi.h"
#include "engine/scene/channel.h"
#include "formats/file.h"
#include "formats/wave.h"
#include "platform/audio.h"

namespace {

// A channel's number is used directly as its mixer voice, so the two counts must agree.
static_assert(kSoundChannels == GVP_AUDIO_VOICES);

struct Sound {
    bool on = false;
    GVP_SoundRef table[kSoundSlots];
    SoundChannel channels[kSoundChannels];
    // SoundAllocate reads this to refuse a channel while the same slot is already playing; -1
    // means no restriction.
    int exclusive = -1;  // set while an exclusive request allocates
};
Sound g_sound;

// The game's effects by slot; 22 is unused.
const char *const kTableFiles[] = {
    "record.wav", "helico00.wav", "barn00.wav",  "train00.wav", "exp09.wav",  "missil05.wav",
    "mgun02.wav", "plane11.wav",  "intel0.wav",  "mmx.wav",     "buoy.wav",   "bird03.wav",
    "water04.wav", "corbac.wav",  "rooster.wav", "target00.wav", "thunder.wav", "exp01.wav",
    "crash00.wav", "exp20.wav",   "elec00.wav",  "mission.wav", nullptr,       "cntdown.wav",
};
// Slot 8 is loaded only for billboard 2, and slot 9 only for billboard 3.
constexpr int kBillboardIntelSlot = 8;
constexpr int kBillboardMmxSlot = 9;

bool usable(int channel) { return g_sound.on && channel >= 0 && channel < kSoundChannels; }

// Clearing `follows` keeps SoundStopInstance from matching a freed channel; the voice stays bound
// to its sound.
void free_channel(int channel)
{
    GVP_voice_stop(channel);
    SoundChannel &c = g_sound.channels[channel];
    c.state = kChannelFree;
    c.follows = nullptr;
}

// The followed instance, while it is still the one the channel was given (a
// freed instance's record may come back as another).
bool still_followed(const SoundChannel &c)
{
    int valid = 0;
    GV_obi_inq_valid(c.follows, &valid);
    return valid && GVI_obi_serial(c.follows) == c.followsSerial;
}

// Transforms p by the column-major 4x4 view matrix, whose translation is in elements 12 to 14, and
// drops w.
void eye_coordinates(const float m[16], const float p[3], float e[3])
{
    for (int j = 0; j < 3; j++) e[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
}

// Volume and pan of a playing channel at eye position `e`, `d` away.
void set_level(int channel, const float e[3], float d, GV_Obi *craft)
{
    const SoundChannel &c = g_sound.channels[channel];
    // Volume falls linearly to nothing at twice the range. With range 100 and d 50, v is 0.75, and
    // at loudness 1 the voice gets -2500; at d 200 or beyond it gets -10000.
    float v = 1.0f - d / (2.0f * c.range);
    v = v >= 0.0f ? c.loudness * v : 0.0f;
    GVP_voice_set_volume(channel, (int)(v * 10000.0f - 10000.0f));
    bool own = craft && c.follows == craft;
    // atan2 of x against |z| gives the side angle for points behind as well as in front. Dividing
    // by 1.57 maps ±π/2 to about ±3000, so e = (1, 0, 1) pans to about 1500.
    GVP_voice_set_pan(channel, own ? 0 : (int)(std::atan2(e[0], std::fabs(e[2])) * 3000.0f / 1.57f));
}

void update_channel(int channel, const float view[16], GV_Obi *craft)
{
    SoundChannel &c = g_sound.channels[channel];
    if (c.follows) {
        if (!still_followed(c)) return free_channel(channel);
        GV_obi_inq_position(c.follows, c.position);
    }
    float e[3];
    eye_coordinates(view, c.position, e);
    // A point with z exactly 0 is given z = 1, so its pan is atan2(x, 1) rather than fully to one
    // side, and d is at least 1.
    if (e[2] == 0.0f) e[2] = 1.0f;
    // Distance is the largest absolute coordinate, not the Euclidean one: e = (3, -4, 10) gives
    // 10.
    float d = std::fmax(std::fabs(e[0]), std::fmax(std::fabs(e[1]), std::fabs(e[2])));
    // The craft's own sounds are heard where the player sits, also on the
    // frame a run starts, when the view still shows the attract camera
    // (the briefing's first words would otherwise be lost).
    if (craft && c.follows == craft) d = 0.0f;
    // Only a channel already playing is levelled here; one that resumes below is levelled from the
    // next update.
    if (c.state == kChannelPlaying) set_level(channel, e, d, craft);
    // A channel is heard only within half its range. With range 100, a channel at 60 is stopped
    // and marked silenced, and it resumes with a new start request once it is back within 50.
    if (d <= c.range / 2.0f) {
        if (c.state == kChannelSilenced) {
            c.startRequest = 1;
            c.state = kChannelPlaying;
        }
    } else if (c.state == kChannelPlaying) {
        GVP_voice_stop(channel);
        c.state = kChannelSilenced;
    }
    // A loop asked to start beyond half its range waits until it comes
    // within it; a sound played once is heard, quieter, from anywhere.
    if (c.startRequest && (c.state == kChannelPlaying || c.loop == kSoundOnce))
        GVP_voice_play(channel, c.loop != kSoundOnce);
    // This is cleared on every update, so a start request acts on at most one update.
    c.startRequest = 0;
    // A sound played once frees its channel when the mixer reports its voice finished. A loop
    // keeps its channel until it is stopped.
    if (c.loop == kSoundOnce && !GVP_voice_playing(channel)) c.state = kChannelFree;
}

int report_at(const char *how, int index, const float p[3])
{
    return G_msg(stdout, G_MSG_SEV_DETAIL, G_MSG_FLAG_NONE, "sound %d %s at (%.0f, %.0f, %.0f)\n", index, how, p[0],
                 p[1], p[2]);
}

int report_on(const char *how, int index, GV_Obi *instance)
{
    char name[256] = "";
    if (instance) GV_obi_inq_name(instance, name);
    return G_msg(stdout, G_MSG_SEV_DETAIL, G_MSG_FLAG_NONE, "sound %d %s on %s\n", index, how,
                 name[0] ? name : "(none)");
}

// Allocates a channel and starts `index` on it, at `point` or following
// `instance`. The channel stays free when anything fails.
int play(int index, const float *point, GV_Obi *instance, int loop, bool exclusive)
{
    // This is set only around the allocation and reset before any return, so a failed attach or
    // position never leaves it set.
    if (exclusive) g_sound.exclusive = index;
    int channel = SoundAllocate();
    if (exclusive) g_sound.exclusive = -1;
    // SoundAllocate leaves the channel free until SoundStart marks it playing, so an early return
    // here needs no release.
    if (channel < 0 || SoundAttach(channel, index) != 0) return -1;
    SoundSetLoop(channel, loop);
    if (point ? SoundSetPosition(channel, point) : SoundFollow(channel, instance)) return -1;
    SoundStart(channel);
    return channel;
}

} // namespace

int SoundInit()
{
    // Initialising again releases the previous device and table first.
    if (g_sound.on) SoundRelease();
    g_sound = Sound();
    int opened = GVP_audio_open();
    if (opened != GVP_AUDIO_OPENED) {
        printf(opened == GVP_AUDIO_NO_VOICES ? "ERROR set cooperative\n" : "ERROR: sound initialization problem.\n");
        G_msg(stdout, G_MSG_SEV_WARNING, G_MSG_FLAG_NONE, "sound: %s; the game runs silent\n", GVP_audio_error());
        return -1;
    }
    g_sound.on = true;
    return 0;
}

int SoundLoad(const char *fileName, int index)
{
    if (!g_sound.on) return -1;
    if (index < 0 || index >= kSoundSlots) {
        printf("ERROR sound slot %d for %s: the table has %d slots\n", index, fileName, kSoundSlots);
        // A bad slot, file or wave returns 1, which tells it apart from the -1 returned when sound
        // is off.
        return 1;
    }
    std::vector<uint8_t> bytes;
    if (int reason = fmt_read_file(fileName, &bytes)) {
        printf("ERROR sound %s: %s\n", fileName, fmt_file_error(reason));
        return 1;
    }
    WaveSound wave;
    FmtMessages messages;
    if (wave_read(bytes, fileName, &wave, &messages) != 0) {
        // The wave reader's messages are passed on at their own severity.
        for (const FmtMessage &m : messages) G_msg(stdout, m.severity, G_MSG_FLAG_NONE, "%s", m.text.c_str());
        return 1;
    }
    GVP_SoundRef sound =
        GVP_sound_create(wave.format, wave.channels, wave.sample_rate, wave.bits_per_sample, wave.data);
    if (!sound) {
        printf("ERROR createbuffer snd %s: %s\n", fileName, GVP_audio_error());
        return 1;
    }
    g_sound.table[index] = std::move(sound);
    return 0;
}

void SoundLoadTable(int billboard)
{
    for (int slot = 0; slot < (int)std::size(kTableFiles); slot++) {
        // Null entries are skipped. A file that fails to load is reported by SoundLoad and leaves
        // its slot empty, which SoundAttach then refuses.
        if (!kTableFiles[slot]) continue;
        if (slot == kBillboardIntelSlot && billboard != 2) continue;
        if (slot == kBillboardMmxSlot && billboard != 3) continue;
        SoundLoad(kTableFiles[slot], slot);
    }
}

void SoundRelease()
{
    if (!g_sound.on) return;
    // Every voice is unbound before g_sound is reset, which drops the table's sounds, and before
    // the device closes.
    for (int c = 0; c < kSoundChannels; c++) GVP_voice_bind(c, nullptr);
    g_sound = Sound();
    GVP_audio_close();
}

void SoundStopAll()
{
    if (!g_sound.on) return;
    for (int c = 0; c < kSoundChannels; c++)
        if (g_sound.channels[c].state != kChannelFree) free_channel(c);
}

void SoundStopInstance(GV_Obi *instance)
{
    // Matches by pointer only, without the serial check that still_followed makes.
    if (!g_sound.on || !instance) return;
    for (int c = 0; c < kSoundChannels; c++)
        if (g_sound.channels[c].follows == instance) free_channel(c);
}

int SoundAllocate()
{
    if (!g_sound.on) return -1;
    // Only a playing channel of the same slot blocks; a silenced one does not. A second
    // PlayOnExclusive for slot 4 gets -1 while the first still plays.
    if (g_sound.exclusive != -1)
        for (const SoundChannel &c : g_sound.channels)
            if (c.state == kChannelPlaying && c.sound == g_sound.exclusive) return -1;
    for (int channel = 0; channel < kSoundChannels; channel++) {
        SoundChannel &c = g_sound.channels[channel];
        // The lowest free channel is taken and its settings are reset. Its state stays free, and
        // its sound and position are set by the calls that follow.
        if (c.state != kChannelFree) continue;
        c.loop = kSoundOnce;
        c.startRequest = 0;
        c.loudness = 1.0f;
        c.range = kSoundDefaultRange;
        c.follows = nullptr;
        return channel;
    }
    return -1;
}

int SoundAttach(int channel, int index)
{
    if (!usable(channel) || index < 0 || index >= kSoundSlots || !g_sound.table[index]) return -1;
    GVP_voice_bind(channel, g_sound.table[index]);
    g_sound.channels[channel].sound = index;
    return 0;
}

int SoundSetPosition(int channel, const float point[3])
{
    if (!usable(channel) || !point) return -1;
    SoundChannel &c = g_sound.channels[channel];
    for (int k = 0; k < 3; k++) c.position[k] = point[k];
    c.follows = nullptr;
    return 0;
}

int SoundFollow(int channel, GV_Obi *instance)
{
    int valid = 0;
    GV_obi_inq_valid(instance, &valid);
    if (!usable(channel) || !valid) return -1;
    SoundChannel &c = g_sound.channels[channel];
    c.follows = instance;
    // The serial lets still_followed notice when the instance's record is reused, and the position
    // is taken now so the first update has a point.
    c.followsSerial = GVI_obi_serial(instance);
    GV_obi_inq_position(instance, c.position);
    return 0;
}

int SoundSetLoop(int channel, int loop)
{
    if (!usable(channel)) return -1;
    g_sound.channels[channel].loop = loop == kSoundOnce ? kSoundOnce : kSoundLooping;
    return 0;
}

int SoundSetLoudness(int channel, float loudness)
{
    if (!usable(channel)) return -1;
    // Loudness is not clamped; set_level scales the volume by it directly.
    g_sound.channels[channel].loudness = loudness;
    return 0;
}

int SoundSetRange(int channel, float range)
{
    // The negated comparison also rejects NaN.
    if (!usable(channel) || !(range > 0.0f)) return -1;
    g_sound.channels[channel].range = range;
    return 0;
}

int SoundStart(int channel)
{
    if (!usable(channel)) return -1;
    // The voice itself starts at the next SoundUpdate, which decides from the distance whether it
    // is heard.
    g_sound.channels[channel].startRequest = 1;
    g_sound.channels[channel].state = kChannelPlaying;
    return 0;
}

int SoundStop(int channel)
{
    if (!usable(channel)) return -1;
    free_channel(channel);
    return 0;
}

// There is no range check: the channel must be from 0 to kSoundChannels - 1.
const SoundChannel &SoundChannelAt(int channel) { return g_sound.channels[channel]; }

int PlayAt(int index, const float point[3])
{
    // Each request is logged before allocation, so it shows even when no channel is free.
    report_at("once", index, point);
    return play(index, point, nullptr, kSoundOnce, false);
}

int PlayLoopAt(int index, const float point[3])
{
    report_at("looping", index, point);
    return play(index, point, nullptr, kSoundLooping, false);
}

int PlayOn(int index, GV_Obi *instance)
{
    report_on("once", index, instance);
    return play(index, nullptr, instance, kSoundOnce, false);
}

int PlayOnExclusive(int index, GV_Obi *instance)
{
    report_on("exclusive", index, instance);
    return play(index, nullptr, instance, kSoundOnce, true);
}

int PlayLoopOn(int index, GV_Obi *instance)
{
    report_on("looping", index, instance);
    return play(index, nullptr, instance, kSoundLooping, false);
}

void SoundUpdate(GV_Chn *view, GV_Obi *craft)
{
    if (!g_sound.on) return;
    float m[16];
    // When the view matrix cannot be had, no channel is updated this frame: starts wait, and
    // finished one-shot channels stay taken.
    if (GV_chn_inq_view_matrix(view, 0, m) != 0) return;
    for (int channel = 0; channel < kSoundChannels; channel++)
        if (g_sound.channels[channel].state != kChannelFree) update_channel(channel, m, craft);
}
