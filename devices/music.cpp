// Owns the music switch and the track files.
#include "devices/music.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/message.h"
#include "platform/audio.h"

namespace {

// `on` records that CdInit opened the device. `deviceOpen` tracks the device itself, which CdStop
// closes while `on` stays true, so a later CdPlay opens it again.
struct Music {
    bool on = false;
    bool deviceOpen = false;
};
Music g_music;

void log_command(const char *command)
{
    G_msg(stdout, G_MSG_SEV_DETAIL, G_MSG_FLAG_NONE, "CD: %s\n", command);
}

// Opening twice does nothing: once the device is open, this returns true without asking the
// platform again.
bool open_device()
{
    if (g_music.deviceOpen) return true;
    if (GVP_audio_open() != GVP_AUDIO_OPENED) {
        printf("ERROR: music initialization problem: %s\n", GVP_audio_error());
        return false;
    }
    g_music.deviceOpen = true;
    return true;
}

// The first file of the track among the formats the mixer plays, or "".
std::string track_file(int track)
{
    char stem[32];
    // Track 5 gives ../music/track05. The extensions are tried in this order, so a .wav hides an
    // .ogg of the same track.
    snprintf(stem, sizeof stem, "../music/track%02d", track);
    for (const char *extension : {".wav", ".ogg", ".flac", ".mp3"}) {
        std::string path = std::string(stem) + extension;
        // The error_code overload of is_regular_file reports a failure as false instead of
        // throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) return path;
    }
    return "";
}

} // namespace

int CdInit()
{
    g_music.on = open_device();
    return g_music.on ? 0 : -1;
}

int CdPlay(int track)
{
    if (!g_music.on) return -1;
    char command[64];
    log_command("open cdaudio");
    log_command("set cdaudio time format tmsf");
    // Track 5 logs "play cdaudio from 5 to 6".
    snprintf(command, sizeof command, "play cdaudio from %d to %d", track, track + 1);
    log_command(command);
    if (open_device()) {
        std::string file = track_file(track);
        if (file.empty())
            G_msg(stdout, G_MSG_SEV_WARNING, G_MSG_FLAG_NONE, "CD: no file for track %d in ../music\n", track);
        else if (GVP_music_play(file.c_str()) != 0)
            G_msg(stdout, G_MSG_SEV_WARNING, G_MSG_FLAG_NONE, "CD: %s: %s\n", file.c_str(), GVP_audio_error());
    }
    log_command("close cdaudio");
    // Returns 0 even when the device, the file or the play failed; those failures are only
    // reported.
    return 0;
}

int CdStop()
{
    if (!g_music.on) return -1;
    log_command("stop cdaudio");
    if (g_music.deviceOpen) {
        GVP_music_stop();
        GVP_audio_close();
        g_music.deviceOpen = false;
    }
    return 0;
}
