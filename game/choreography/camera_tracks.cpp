// Owns the camera track slots and their playback.
#include "game/choreography/camera_tracks.h"

#include <cstdio>
#include <vector>

#include "engine/core/obi.h"
#include "formats/track.h"
#include "game/flight/angles.h"
#include "game/flight/craft.h"
#include "game/shell/data_files.h"
#include "game/shell/game_state.h"
#include "game/shell/viewer.h"
#include "game/worlds/world_table.h"

namespace {

// Slot 0's track is stored 70 lower than it is flown.
constexpr float kSlotZeroRaise = 70.0f;

// One CameraTrack per slot, filled by CameraTrackLoad and advanced by CameraTrackPlay.
struct CameraTracks {
    CameraTrack slots[kCameraTrackSlots];
};
CameraTracks g_tracks;

bool valid_slot(int slot) { return slot >= 0 && slot < kCameraTrackSlots; }

} // namespace

// A slot changes only after the file reads and passes the checks: the count is clamped, a frame
// counter off the track (NaN included, since it fails both tests) restarts at 0, and slot 0 is
// raised.
int CameraTrackLoad(int slot)
{
    if (!valid_slot(slot)) return -1;
    char file[16];
    snprintf(file, sizeof file, "%d.trk", slot);
    std::vector<uint8_t> bytes;
    if (ReadDataFile(file, &bytes) != 0) return -1;
    CameraTrack track;
    FmtMessages messages;
    if (camera_track_read(bytes, file, &track, &messages) != 0) {
        for (const FmtMessage &m : messages) fputs(m.text.c_str(), stdout);
        return -1;
    }
    // A count beyond the sample area would read past it.
    if (track.count > CAMERA_TRACK_SAMPLES) track.count = CAMERA_TRACK_SAMPLES;
    // The stored play position is only trusted when it lies on the track.
    if (!(track.frame_counter >= 0.0f && track.frame_counter < 4.0f * CAMERA_TRACK_SAMPLES))
        track.frame_counter = 0.0f;
    // All samples are raised, including any beyond the count.
    if (slot == 0)
        for (CameraTrackSample &s : track.samples) s.position[1] += kSlotZeroRaise;
    g_tracks.slots[slot] = track;
    return 0;
}

void CameraTracksLoadAll()
{
    for (int slot : {0, 1, 2, 6, 7, 8, 9}) CameraTrackLoad(slot);
}

void CameraTrackPlay(int slot, GV_Obi *instance)
{
    if (!valid_slot(slot)) return;
    CameraTrack &t = g_tracks.slots[slot];
    int f = (int)t.frame_counter;
    // The last frame before restarting blends the last two samples: with 100 samples f runs to
    // 395, where i = 98 and k = 3, so samples[i + 1] stays inside the count.
    if (f >= t.count * 4 - 4 || f < 0) {
        // Restarting refills the observer's energy and repopulates the world.
        game.observer.energy = kMaxEnergy;
        RepopulateCurrentWorld();
        t.frame_counter = 0.0f;
        f = 0;
    }
    // Four frames per sample: f = 9 gives sample 2 and a quarter of the way to sample 3.
    int i = f / 4, k = f % 4;
    const CameraTrackSample &a = t.samples[i], &b = t.samples[i + 1];
    float position[3], angles[3];
    for (int axis = 0; axis < 3; axis++) {
        position[axis] = a.position[axis] + (b.position[axis] - a.position[axis]) * k / 4;
        // Angles blend by AngleDiff's difference rather than a plain subtraction.
        angles[axis] = a.rotation[axis] + AngleDiff(a.rotation[axis], b.rotation[axis]) * k / 4;
    }
    if (instance) {
        GV_obi_set_position(instance, position);
        GV_obi_set_rotation(instance, angles);
    } else {
        for (int axis = 0; axis < 3; axis++) {
            game.observer.position[axis] = position[axis];
            game.observer.angles[axis] = angles[axis];
        }
        SetViewerFromObserver();
    }
    // The counter advances after posing, so it names the next frame to play.
    t.frame_counter += 1.0f;
}

void AttractPlaybackStep()
{
    int slot = CurrentWorldRow().attractTrack;
    // A negative attractTrack means the world has no track; the craft instance is synced either
    // way.
    if (slot >= 0) CameraTrackPlay(slot, nullptr);
    SyncCraftInstance();
}

int CameraTrackSamples(int slot) { return valid_slot(slot) ? g_tracks.slots[slot].count : 0; }

float CameraTrackCounter(int slot) { return valid_slot(slot) ? g_tracks.slots[slot].frame_counter : 0.0f; }

const float *CameraTrackPosition(int slot, int sample)
{
    // Only samples below the loaded count are given out.
    if (!valid_slot(slot) || sample < 0 || sample >= g_tracks.slots[slot].count) return nullptr;
    return g_tracks.slots[slot].samples[sample].position;
}
