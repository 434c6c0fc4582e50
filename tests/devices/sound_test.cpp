// The sound effects on the real mixer (SDL's dummy driver, which mixes in
// real time and plays nowhere): loading through the chunk walk, channel
// allocation and the exclusive sound, and the per-frame placement: volume
// by distance, pan by direction (never for the craft's own sounds),
// silencing beyond half the range and resuming from the same place.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "devices/sound.h"
#include "engine/core/message.h"
#include "engine/core/obi.h"
#include "engine/scene/camera.h"
#include "engine/scene/channel.h"
#include "formats/wave.h"
#include "platform/audio.h"
#include "tests/support/capture.h"
#include "tests/support/scene_fixture.h"
#include "tests/support/test_sound.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTone = kTestTone;
constexpr int kClick = kTestClick;
constexpr int kEmpty = 5;  // never loaded

std::vector<uint8_t> tone(double seconds, int rate = 22050)
{
    std::vector<int16_t> s((size_t)(seconds * rate));
    for (size_t i = 0; i < s.size(); i++) s[i] = (int16_t)(12000 * std::sin(2 * M_PI * 440 * (double)i / rate));
    return wave_write_pcm16(1, rate, s);
}

void write(const fs::path &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream(path, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

uint32_t le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

// `wave` with a chunk inserted before its "fmt " chunk.
std::vector<uint8_t> with_chunk_before_format(std::vector<uint8_t> wave, const std::string &id,
                                              const std::string &body)
{
    std::vector<uint8_t> chunk(id.begin(), id.end());
    uint32_t n = (uint32_t)body.size();
    chunk.insert(chunk.end(), {(uint8_t)n, (uint8_t)(n >> 8), (uint8_t)(n >> 16), (uint8_t)(n >> 24)});
    chunk.insert(chunk.end(), body.begin(), body.end());
    if (n & 1) chunk.push_back(0);
    wave.insert(wave.begin() + 12, chunk.begin(), chunk.end());
    uint32_t riff = le32(&wave[4]) + (uint32_t)chunk.size();
    for (int k = 0; k < 4; k++) wave[4 + k] = (uint8_t)(riff >> (8 * k));
    return wave;
}

template <typename Done>
bool wait_until(Done done, double seconds = 5.0)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class SoundTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new fs::path(fs::temp_directory_path() / ("sound_test_" + std::to_string(getpid())));
        fs::create_directories(*dir_);
        write(*dir_ / "tone.wav", tone(1.0));
        // The view: a camera at the origin looking down -z, so that eye
        // coordinates are world coordinates.
        GV_cam_create(&camera_);
        GV_chn_create(&view_);
        GV_chn_set_camera(view_, camera_);
        static const float white[4] = {1, 1, 1, 1};
        GV_Obd *box = test_box_definition("SOUND_SOURCE", 10.0f, white);
        craft_ = test_instance(box, 0, 0, 0);
        source_ = test_instance(box, 0, 0, 0);
    }
    static void TearDownTestSuite()
    {
        fs::remove_all(*dir_);
        delete dir_;
    }
    void SetUp() override { ASSERT_TRUE(test_sound_start()) << GVP_audio_error(); }
    void TearDown() override { SoundRelease(); }

    static std::string file(const char *name) { return (*dir_ / name).string(); }
    static void update() { SoundUpdate(view_, craft_); }
    static void place(GV_Obi *obi, float x, float y, float z)
    {
        const float p[3] = {x, y, z};
        GV_obi_set_position(obi, p);
    }
    static int state(int channel) { return SoundChannelAt(channel).state; }

    static fs::path *dir_;
    static GV_Cam *camera_;
    static GV_Chn *view_;
    static GV_Obi *craft_, *source_;
};
fs::path *SoundTest::dir_;
GV_Cam *SoundTest::camera_;
GV_Chn *SoundTest::view_;
GV_Obi *SoundTest::craft_;
GV_Obi *SoundTest::source_;

// A looping sound of range 1024 straight ahead at each distance, in turn:
// heard up to half the range (at exactly half still at v = 0.75, -25 dB),
// stopped just beyond, and back at half the range it plays on from where it
// was stopped. Distances are chosen for volumes without rounding.
TEST_F(SoundTest, HeardWithinHalfTheRangeAndResumedWhereItStopped)
{
    const float at[3] = {0, 0, -128};
    int c = PlayLoopAt(kTone, at);
    ASSERT_GE(c, 0);
    SoundSetRange(c, 1024.0f);
    struct Step {
        float distance, loudness;
        int state, volume;
    } steps[] = {
        {128, 1.0f, kChannelPlaying, -625},
        {256, 1.0f, kChannelPlaying, -1250},
        {512, 1.0f, kChannelPlaying, -2500},     // exactly half the range
        {512, 0.5f, kChannelPlaying, -6250},     // v = 0.75 of the loudness
        {513, 1.0f, kChannelSilenced, -2504},    // the volume is set as it goes silent
        {3072, 1.0f, kChannelSilenced, -2504},   // and kept while it is
        {512, 1.0f, kChannelPlaying, -2504},     // resumed; the volume follows from the next frame
        {512, 1.0f, kChannelPlaying, -2500},
        {4096, 1.0f, kChannelSilenced, -10000},  // beyond twice the range: v = 0
    };
    int64_t stopped_at = -1;
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << "distance " << s.distance << " loudness " << s.loudness);
        if (s.state == kChannelSilenced && state(c) == kChannelPlaying) {
            ASSERT_TRUE(wait_until([&] { return GVP_voice_position(c) > 2205; })) << "the mixer does not play";
        }
        const float p[3] = {0, 0, -s.distance};
        SoundSetPosition(c, p);
        SoundSetLoudness(c, s.loudness);
        update();
        EXPECT_EQ(state(c), s.state);
        EXPECT_EQ(GVP_voice_volume(c), s.volume);
        EXPECT_EQ(GVP_voice_playing(c), s.state == kChannelPlaying);
        if (s.state == kChannelSilenced && stopped_at < 0) {
            stopped_at = GVP_voice_position(c);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(GVP_voice_position(c), stopped_at) << "a silenced sound goes on playing";
        }
        if (s.state == kChannelPlaying && stopped_at >= 0) {
            ASSERT_TRUE(wait_until([&] { return GVP_voice_position(c) != stopped_at; }));
            EXPECT_GT(GVP_voice_position(c), stopped_at) << "the sound started again instead of resuming";
            stopped_at = -1;
        }
    }
}

// A loop asked for beyond half its range waits silently until it is within
// it; a sound played once is heard from there, quieter, and its channel is
// freed when it ends.
TEST_F(SoundTest, StartsBeyondHalfTheRange)
{
    const float far[3] = {0, 0, -20000};  // range 25000: v = 0.6
    int loop = PlayLoopAt(kTone, far);
    int once = PlayAt(kClick, far);
    update();
    EXPECT_EQ(state(loop), kChannelSilenced);
    EXPECT_FALSE(GVP_voice_playing(loop));
    EXPECT_EQ(state(once), kChannelSilenced);
    EXPECT_TRUE(GVP_voice_playing(once));
    EXPECT_EQ(GVP_voice_volume(once), -4000);
    const float near[3] = {0, 0, -1000};
    SoundSetPosition(loop, near);
    update();
    EXPECT_EQ(state(loop), kChannelPlaying);
    EXPECT_TRUE(GVP_voice_playing(loop));
    EXPECT_TRUE(wait_until([&] {
        update();
        return state(once) == kChannelFree;
    })) << "a finished sound keeps its channel";
    EXPECT_EQ(state(loop), kChannelPlaying);
}

// Pan from the direction in the eye's frame, none for the sounds that
// follow the craft, which are heard in full wherever it is.
TEST_F(SoundTest, PannedByDirectionExceptTheCraftsOwn)
{
    struct Case {
        float x, z;
        bool on_craft;
        int pan;
    } cases[] = {
        {0, -1000, false, 0},
        {1000, -1000, false, (int)(std::atan2(1000.0f, 1000.0f) * 3000.0f / 1.57f)},  // 1500, to the right
        {-1000, -1000, false, -1500},
        {1000, 1000, false, 1500},  // behind sounds as in front
        {300, 0, false, (int)(std::atan2(300.0f, 1.0f) * 3000.0f / 1.57f)},  // level with the eye: z counts as 1
        {1000, -1000, true, 0},
        {-300, 0, true, 0},
        {0, -40000, true, 0},  // far from the view (a run's first frame): still heard in full
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "at (" << k.x << ", 0, " << k.z << ")" << (k.on_craft ? " on the craft" : ""));
        GV_Obi *on = k.on_craft ? craft_ : source_;
        place(on, k.x, 0, k.z);
        int c = PlayOn(kTone, on);
        ASSERT_GE(c, 0);
        update();
        EXPECT_EQ(GVP_voice_pan(c), k.pan);
        if (k.on_craft) EXPECT_EQ(GVP_voice_volume(c), 0) << "the craft's own sounds are at the listener";
        SoundStop(c);
    }
    place(craft_, 0, 0, 0);
}

// Every channel busy: a request gets none and nothing plays; a stop frees
// one again. The exclusive sound is refused while it plays on a channel in
// range, not while that channel is silenced by distance.
TEST_F(SoundTest, ChannelsRunOutAndTheExclusiveSound)
{
    const float at[3] = {0, 0, -100};
    for (int i = 0; i < kSoundChannels; i++) ASSERT_EQ(PlayLoopAt(kTone, at), i);
    EXPECT_EQ(PlayAt(kClick, at), -1);
    EXPECT_EQ(PlayOn(kClick, source_), -1);
    SoundStop(7);
    EXPECT_EQ(PlayAt(kClick, at), 7);
    SoundStopAll();
    for (int i = 0; i < kSoundChannels; i++) EXPECT_EQ(state(i), kChannelFree);

    place(source_, 0, 0, -100);
    int first = PlayOnExclusive(kTone, source_);
    ASSERT_GE(first, 0);
    update();
    EXPECT_EQ(PlayOnExclusive(kTone, source_), -1) << "exclusive against a playing channel";
    EXPECT_GE(PlayOnExclusive(kClick, source_), 0) << "another sound is not held back";
    EXPECT_GE(PlayOn(kTone, source_), 0) << "only exclusive requests are refused";
    SoundStopAll();

    first = PlayOnExclusive(kTone, source_);
    place(source_, 0, 0, -20000);
    update();
    ASSERT_EQ(state(first), kChannelSilenced);
    EXPECT_GE(PlayOnExclusive(kTone, source_), 0) << "exclusive against a silenced channel";
    place(source_, 0, 0, 0);
}

// A sound follows its instance; it stops with the instance's removal or,
// when the instance went without it, at the next update.
TEST_F(SoundTest, FollowsItsInstance)
{
    static const float white[4] = {1, 1, 1, 1};
    GV_Obi *tank = test_instance(test_box_definition("SOUND_TANK", 5.0f, white), 0, 0, -100);
    int c = PlayLoopOn(kTone, tank);
    SoundSetRange(c, 1024.0f);
    update();
    place(tank, 0, 0, -256);
    update();
    EXPECT_EQ(SoundChannelAt(c).position[2], -256.0f);
    EXPECT_EQ(GVP_voice_volume(c), -1250);
    SoundStopInstance(tank);
    EXPECT_EQ(state(c), kChannelFree);

    c = PlayLoopOn(kTone, tank);
    GV_obi_free(tank);
    GV_Obi *other = test_instance(test_box_definition("SOUND_TANK2", 5.0f, white), 0, 0, -100);
    update();
    EXPECT_EQ(state(c), kChannelFree) << "a sound goes on after its instance";
    GV_obi_free(other);
}

// The wave's chunks are walked, not searched: "fmt " and "data" inside
// another chunk mislead nothing. What cannot be played fails with 1 and
// leaves the slot as it was; an empty slot plays nowhere.
TEST_F(SoundTest, LoadingWaves)
{
    write(*dir_ / "listed.wav", with_chunk_before_format(tone(0.2), "LIST", "INFOfmt data in a note"));
    EXPECT_EQ(SoundLoad(file("listed.wav").c_str(), 2), 0);
    WaveSound adpcm;
    adpcm.format = 2;
    adpcm.bits_per_sample = 4;
    adpcm.data.assign(100, 0);
    write(*dir_ / "adpcm.wav", wave_write(adpcm));
    write(*dir_ / "long.wav", wave_write_pcm16(1, 1000, std::vector<int16_t>(601 * 1000)));
    std::vector<uint8_t> no_format = tone(0.1);
    no_format[12] = 'x';  // the "fmt " chunk renamed
    write(*dir_ / "noformat.wav", no_format);
    struct Case {
        const char *file;
        const char *says;
    } cases[] = {
        {"missing.wav", "ERROR sound"},
        {"noformat.wav", "\"fmt \" chunk"},
        {"adpcm.wav", "ERROR createbuffer snd"},
        {"long.wav", "longer than 10 minutes"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.file);
        int result = 0;
        std::string out = capture_output([&] { result = SoundLoad(file(k.file).c_str(), kTone); }).out;
        EXPECT_EQ(result, 1);
        EXPECT_NE(out.find(k.says), std::string::npos) << out;
    }
    const float at[3] = {0, 0, -100};
    EXPECT_GE(PlayAt(kTone, at), 0) << "a failed load emptied the slot";
    EXPECT_EQ(PlayAt(kEmpty, at), -1);
    EXPECT_EQ(PlayAt(99, at), -1);
}

// Without an open device every call is refused; a device that cannot be
// opened says so and leaves sound off.
TEST_F(SoundTest, OffWithoutTheDevice)
{
    SoundRelease();
    const float at[3] = {0, 0, -100};
    EXPECT_EQ(SoundLoad(file("tone.wav").c_str(), kTone), -1);
    EXPECT_EQ(PlayAt(kTone, at), -1);
    EXPECT_EQ(SoundAllocate(), -1);
    EXPECT_EQ(SoundStart(0), -1);

    const char *driver = getenv("SDL_AUDIODRIVER");
    std::string kept = driver ? driver : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    int result = 0;
    std::string out = capture_output([&] { result = SoundInit(); }).out;
    if (driver) setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(result, -1);
    EXPECT_NE(out.find("ERROR: sound initialization problem.\n"), std::string::npos) << out;
    EXPECT_EQ(PlayAt(kTone, at), -1);
    ASSERT_EQ(SoundInit(), 0) << "the device opens again once it can";
}

} // namespace
