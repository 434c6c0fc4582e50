// What the real program plays, heard through SDL's "disk" audio driver, which
// writes the mixed output to a file: a short game is started with the stick
// in the attract screens, the briefing and the countdown play, and a
// missile is launched. The frames are paced at most 30 a second with a clock
// step of 1/30 s, so that the game's time never runs ahead of the audio.
// Each effect is found in the output by its waveform (normalised
// correlation with its wave file from the data tree), in the order the game
// asked for them. With "-cd" and without "-snd" the output is the music
// track alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "formats/file.h"
#include "formats/wave.h"
#include "platform/audio.h"
#include "tests/game/program_runner.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFrameRate = 30.0;

// The stick is selected (F7) with its lever at idle; its first button
// starts a game, and once the countdown is over its second launches a
// missile, twice: a run that is not hostile yet may take the first press
// only as the end of its peace.
const char kScript[] =
    "1 key 152 1\n"
    "1 key 152 0\n"
    "1 joyaxis 2 32767\n"
    "30 joybutton 0 1\n"
    "32 joybutton 0 0\n"
    "230 joybutton 1 1\n"
    "232 joybutton 1 0\n"
    "290 joybutton 1 1\n"
    "292 joybutton 1 0\n";

using Signal = std::vector<float>;

// The mixed output (16-bit stereo at the device's rate), as the mean of
// both sides.
Signal read_output(const fs::path &path)
{
    std::vector<uint8_t> bytes;
    if (fmt_read_file(path.c_str(), &bytes) != 0) return {};
    Signal s(bytes.size() / 4);
    for (size_t i = 0; i < s.size(); i++) {
        int16_t l = (int16_t)(bytes[4 * i] | bytes[4 * i + 1] << 8), r = (int16_t)(bytes[4 * i + 2] | bytes[4 * i + 3] << 8);
        s[i] = 0.5f * ((float)l + (float)r);
    }
    return s;
}

// A wave of the data tree (at the device's rate), from its first audible
// sample on.
Signal read_wave(const fs::path &path)
{
    std::vector<uint8_t> bytes;
    WaveSound wave;
    if (fmt_read_file(path.c_str(), &bytes) != 0 || wave_read(bytes, path.string(), &wave, nullptr) != 0) return {};
    EXPECT_EQ(wave.sample_rate, GVP_AUDIO_RATE) << path;
    std::vector<int16_t> pcm = wave_samples16(wave);
    Signal s(pcm.size() / (size_t)wave.channels);
    for (size_t i = 0; i < s.size(); i++) {
        float sum = 0;
        for (int c = 0; c < wave.channels; c++) sum += pcm[i * (size_t)wave.channels + (size_t)c];
        s[i] = sum / (float)wave.channels;
    }
    size_t first = 0;
    while (first < s.size() && std::fabs(s[first]) < 64.0f) first++;
    return Signal(s.begin() + (long)first, s.end());
}

double correlation(const Signal &out, size_t at, const Signal &t, size_t n)
{
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 0; i < n; i++) {
        double x = out[at + i], y = t[i];
        xy += x * y, xx += x * x, yy += y * y;
    }
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
}

struct Found {
    double seconds = -1;  // where in the output
    double r = 0;         // how alike over the window
};

// Where the first `window` samples of `t` are first heard in the output at
// or after `from` seconds: the best match within a mixing buffer of the
// first offset whose window looks like them (correlation above `r`), or
// the best match of all when none does. Only offsets whose first 256
// samples look alike are compared over the whole window.
Found find(const Signal &out, const Signal &t, double from, size_t window, double r = 0.8)
{
    constexpr size_t kPrefix = 256;
    constexpr size_t kMixingBuffer = 512;
    window = std::min(window, t.size());
    Found best;
    size_t start = (size_t)std::max(0.0, from * GVP_AUDIO_RATE), end = out.size();
    for (size_t at = start; at + window <= end; at++) {
        if (correlation(out, at, t, kPrefix) < 0.8) continue;
        double c = correlation(out, at, t, window);
        if (c > best.r) best = {(double)at / GVP_AUDIO_RATE, c};
        if (c > r) end = std::min(end, at + kMixingBuffer + window);
    }
    return best;
}

// The frame on which the program asked for `request` the n-th time: the
// frame of the craft line that follows it.
int frame_of(const std::string &log, const std::string &request, int n)
{
    size_t at = std::string::npos;
    for (size_t from = 0; n > 0; n--, from = at + 1)
        if ((at = log.find(request, from)) == std::string::npos) return -1;
    size_t craft = log.find("GV: craft ", at);
    return craft == std::string::npos ? -1 : std::atoi(log.c_str() + craft + 10);
}

// Which of the launch sounds asked for (1 the first) is the craft's own:
// the first at most 300 from where the craft was on that frame (the
// threats launch theirs elsewhere).
int craft_launch(const std::string &log)
{
    std::istringstream in(log);
    float craft[3] = {0, 0, 0}, at[3];
    int frame, n = 0;
    for (std::string line; std::getline(in, line);) {
        if (sscanf(line.c_str(), "GV: craft %d position %f %f %f", &frame, &craft[0], &craft[1], &craft[2]) == 4)
            continue;
        if (sscanf(line.c_str(), "GV: sound 5 once at (%f, %f, %f)", &at[0], &at[1], &at[2]) != 3) continue;
        n++;
        if (std::hypot(at[0] - craft[0], at[1] - craft[1], at[2] - craft[2]) < 300.0f) return n;
    }
    return -1;
}

struct GameRun {
    int status = -1;
    std::string log;
    Signal output;
};

GameRun play(const std::string &options, int frames)
{
    fs::path dir = fs::path(bin_dir()).parent_path();
    fs::path script = dir / "sound_script.txt";
    fs::path raw = dir / "sound_output.raw";
    std::ofstream(script) << kScript;
    fs::remove(raw);
    GameRun r;
    std::string err;
    r.status = run_game("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw.string() +
                            " G_ENV_MSG_VERBOSITY=DETAIL GV_ENV_CLOCK_STEP=0.0333333 GV_ENV_REFRESH_DEFAULT=30"
                            " GV_ENV_FRAME_LIMIT=" + std::to_string(frames) + " GV_ENV_INPUT_SCRIPT=" +
                            script.string() + " " + kVolo + " " + options,
                        &r.log, &err);
    r.log += err;
    r.output = read_output(raw);
    return r;
}

Signal effect(const char *file) { return read_wave(contentgen_test::generated_tree() / "junk" / file); }

} // namespace

TEST(SoundProgram, TheBriefingTheCountdownAndALaunchAreHeard)
{
    ASSERT_FALSE(bin_dir().empty());
    // In the canyon: in the prairie the train's loop plays from beside the
    // craft's start from the countdown on, over every sound looked for.
    GameRun r = play("-snd -c", 350);
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.log.find("ERROR"), std::string::npos) << r.log;
    ASSERT_GT(r.output.size(), (size_t)(9 * GVP_AUDIO_RATE)) << "the output is shorter than the game";

    // The countdown's flash plays on four frames in a row, so only its first
    // 23 ms (one mixing buffer) are its own; the flashes that sound over the
    // briefing's end clip with it, so the first one after it is looked for
    // (the third at 30 frames a second). Sounds of the world (engines far
    // off) may play under them all; the missile's first quarter of a second
    // is heard before it can hit anything.
    struct Expected {
        const char *request;
        int occurrence;
        const char *file;
        size_t window;
        bool after_the_one_before;
    } expected[] = {
        {"GV: sound 21 once on VEHICLEA", 1, "mission.wav", GVP_AUDIO_RATE, false},
        {"GV: sound 15 once on VEHICLEA", 9, "target00.wav", 512, true},
        {"GV: sound 16 exclusive on VEHICLEA", 1, "thunder.wav", GVP_AUDIO_RATE, false},
        {"GV: sound 5 once at", craft_launch(r.log), "missil05.wav", GVP_AUDIO_RATE / 4, false},
    };
    double previous_length = 0;
    int last_frame = -1;
    Found last;
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.file);
        int frame = frame_of(r.log, e.request, e.occurrence);
        ASSERT_GT(frame, last_frame) << "not asked for, or out of order";
        // Frames take at least 1/30 s, so a sound is heard about as long
        // after the one before as the game's time between them, or later;
        // the disk driver's output runs a little slower than the wall clock.
        double earliest = last_frame < 0 ? 0.0 : last.seconds + 0.8 * (frame - last_frame) / kFrameRate - 0.1;
        if (e.after_the_one_before) earliest = std::max(earliest, last.seconds + previous_length);
        Signal wave = effect(e.file);
        Found f = find(r.output, wave, earliest, e.window, 0.9);
        EXPECT_GT(f.r, 0.9) << "best match at " << f.seconds << " s";
        last = f, last_frame = frame, previous_length = (double)wave.size() / GVP_AUDIO_RATE;
    }
}

TEST(SoundProgram, MusicAloneWithoutEffects)
{
    ASSERT_FALSE(bin_dir().empty());
    GameRun r = play("-cd", 150);
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_NE(r.log.find("GV: sound 21 once on VEHICLEA"), std::string::npos) << "the game did not start";
    ASSERT_GT(r.output.size(), (size_t)(4 * GVP_AUDIO_RATE));
    Signal music = read_wave(contentgen_test::generated_tree() / "music" / "track01.wav");

    // The track plays in the attract screens from the start, and again from
    // its beginning when the game starts.
    Found attract = find(r.output, music, 0.0, GVP_AUDIO_RATE / 2);
    EXPECT_GT(attract.r, 0.999);
    EXPECT_LT(attract.seconds, 0.5);
    Found game = find(r.output, music, attract.seconds + 0.5, GVP_AUDIO_RATE / 2);
    EXPECT_GT(game.r, 0.999) << "the track did not start again with the game";
    // From there to the end, through the briefing and the countdown, the
    // output is the music and nothing else.
    size_t at = (size_t)std::lround(game.seconds * GVP_AUDIO_RATE);
    size_t rest = std::min(r.output.size() - at, music.size());
    ASSERT_GT(rest, (size_t)(2 * GVP_AUDIO_RATE));
    EXPECT_GT(correlation(r.output, at, music, rest), 0.9999) << "effects are heard without -snd";
}

TEST(SoundProgram, WithoutADeviceTheGameRunsSilent)
{
    ASSERT_FALSE(bin_dir().empty());
    std::string out, err;
    int status = run_game("SDL_AUDIODRIVER=no_such_driver GV_ENV_FRAME_LIMIT=5 " + kVolo + " -snd -cd", &out, &err);
    EXPECT_EQ(status, 0) << out << err;
    EXPECT_NE(out.find("ERROR: sound initialization problem.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR: music initialization problem"), std::string::npos) << out;
    EXPECT_NE(out.find("SHUTDOWN"), std::string::npos) << out;
}
