// The CD music on the real mixer (SDL's dummy driver): tracks are files of
// the music directory beside the working directory, the drive's commands
// are logged, and nothing happens while music is off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "devices/music.h"
#include "engine/core/message.h"
#include "formats/wave.h"
#include "platform/audio.h"
#include "tests/support/capture.h"

namespace fs = std::filesystem;

namespace {

// Verbosity is raised to DETAIL so that the drive's commands are printed, and the environment is
// reset afterwards so that later tests log as before.
std::string logged(const std::function<void()> &f)
{
    setenv("G_ENV_MSG_VERBOSITY", "DETAIL", 1);
    G_msg_init_from_env();
    std::string out = capture_output(f).out;
    unsetenv("G_ENV_MSG_VERBOSITY");
    G_msg_init_from_env();
    return out;
}

TEST(Music, TracksFromTheMusicDirectory)
{
    // Before CdInit, play and stop both fail with −1.
    EXPECT_EQ(CdPlay(1), -1) << "music plays without being allowed";
    EXPECT_EQ(CdStop(), -1);

    // The directory is named by process id so that concurrent runs do not share it. The track sits
    // in root/music while the working directory is root/bin, matching the "../music" lookup.
    fs::path root = fs::temp_directory_path() / ("music_test_" + std::to_string(getpid()));
    fs::create_directories(root / "music");
    fs::create_directories(root / "bin");
    std::vector<int16_t> samples(2 * 22050);
    // The samples are interleaved stereo, and i/2 gives both channels of a frame the same value.
    // That makes one second at 22050 frames.
    for (size_t i = 0; i < samples.size(); i++) samples[i] = (int16_t)(8000 * std::sin(0.05 * (double)(i / 2)));
    std::vector<uint8_t> wave = wave_write_pcm16(2, 22050, samples);
    std::ofstream(root / "music" / "track01.wav", std::ios::binary)
        .write((const char *)wave.data(), (std::streamsize)wave.size());
    fs::path was = fs::current_path();
    fs::current_path(root / "bin");

    ASSERT_EQ(CdInit(), 0) << GVP_audio_error();
    int result = -1;
    std::string out = logged([&] { result = CdPlay(1); });
    EXPECT_EQ(result, 0);
    // Playing track n is logged as playing from n to n+1.
    EXPECT_EQ(out, "GV: CD: open cdaudio\n"
                   "GV: CD: set cdaudio time format tmsf\n"
                   "GV: CD: play cdaudio from 1 to 2\n"
                   "GV: CD: close cdaudio\n");
    EXPECT_TRUE(GVP_music_playing());

    // Track 2 has no file, yet the call returns 0 and track 1 keeps playing.
    out = logged([&] { result = CdPlay(2); });
    EXPECT_EQ(result, 0) << "a missing track is no failure of the game";
    EXPECT_NE(out.find("CD: no file for track 2 in ../music"), std::string::npos) << out;
    EXPECT_TRUE(GVP_music_playing()) << "a missing track stopped the one playing";

    EXPECT_EQ(CdPlay(1), 0);
    out = logged([&] { result = CdStop(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, "GV: CD: stop cdaudio\n");
    EXPECT_FALSE(GVP_music_playing());
    // Stopping the music also closes the audio device.
    EXPECT_FALSE(GVP_audio_is_open()) << "the device stays open after the music stopped";

    // The working directory is restored before the tree it points into is removed.
    fs::current_path(was);
    fs::remove_all(root);
}

} // namespace
