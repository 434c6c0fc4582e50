// Camera tracks: loading the slots, and flying the observer, the camera or an
// instance between the samples, with the world restart at the end.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/obi.h"
#include "engine/scene/camera.h"
#include "formats/track.h"
#include "game/choreography/camera_tracks.h"
#include "game/shell/game_state.h"
#include "game/worlds/world_table.h"
#include "tests/support/scene_fixture.h"

namespace {

// Counts calls to the Populate hook, so each world restart during playback shows up as one more.
int g_populated = 0;

class CameraTracks : public testing::Test {
protected:
    void SetUp() override
    {
        // Each run works in its own directory named by process id, and the current path moves
        // there because the slots are loaded from "<slot>.trk" by relative name, as the removal of
        // "1.trk" below relies on.
        dir = std::filesystem::temp_directory_path() / ("camera_tracks_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        game = GameState{};
        FillWorldTable();
        // Load and Unload are cleared and Populate only counts and returns 0, so a restart loads
        // nothing real but can still be checked.
        for (int w = 0; w < kWorldCount; w++) {
            WorldRow(w).Load = nullptr;
            WorldRow(w).Unload = nullptr;
            WorldRow(w).Populate = [] { return ++g_populated, 0; };
        }
        g_populated = 0;
        // Playback with no target moves this camera too, which the second test reads back.
        GV_cam_create(&game.view.camera);
    }
    void TearDown() override
    {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
    static void write(int slot, const CameraTrack &t)
    {
        std::vector<uint8_t> bytes = camera_track_write(t);
        std::ofstream(std::to_string(slot) + ".trk", std::ios::binary)
            .write((const char *)bytes.data(), (std::streamsize)bytes.size());
    }
    // Three samples 400 apart along x, turning from 3.0 to -3.0 (the short
    // way, across the half turn) and back.
    static CameraTrack three_samples()
    {
        CameraTrack t;
        t.count = 3;
        t.samples[0] = {{0, 100, 0}, {0, 3.0f, 0}, {}};
        t.samples[1] = {{400, 100, 0}, {0, -3.0f, 0}, {}};
        t.samples[2] = {{800, 100, 0}, {0.4f, 3.0f, 0}, {}};
        return t;
    }
    std::filesystem::path dir, old;
};

} // namespace

TEST_F(CameraTracks, LoadingRaisesSlotZeroAndKeepsSlotsOfMissingFiles)
{
    CameraTrack t = three_samples();
    write(0, t);
    write(1, t);
    // 5000 samples are written, but loading stops at 1024.
    t.count = 5000;  // more than the sample area holds
    write(7, t);
    CameraTracksLoadAll();
    EXPECT_EQ(CameraTrackSamples(0), 3);
    // Slot zero is raised: its y of 100 is read back as 170, while slot 1 keeps 100.
    EXPECT_EQ(CameraTrackPosition(0, 1)[1], 170.0f);
    EXPECT_EQ(CameraTrackPosition(1, 1)[1], 100.0f);
    EXPECT_EQ(CameraTrackSamples(7), 1024);
    // Index 3 is past the three samples, so no position is returned.
    EXPECT_EQ(CameraTrackPosition(0, 3), nullptr);
    // A slot whose file is gone keeps what it had.
    std::filesystem::remove("1.trk");
    EXPECT_EQ(CameraTrackLoad(1), -1);
    EXPECT_EQ(CameraTrackSamples(1), 3);
    EXPECT_EQ(CameraTrackSamples(2), 0);
}

TEST_F(CameraTracks, PlaybackInterpolatesAndRestartsTheWorldAtTheEnd)
{
    write(1, three_samples());
    ASSERT_EQ(CameraTrackLoad(1), 0);
    // The energy is set below the maximum so that the refill on restart can be seen.
    game.observer.energy = 5;
    struct Frame {
        float x, heading;
    } frames[] = {
        {0, 3.0f}, {100, 3.0f + 0.0708f}, {200, 3.0f + 0.1416f}, {300, 3.0f + 0.2124f},
        {400, -3.0f}, {500, -3.0f - 0.0708f}, {600, -3.0f - 0.1416f}, {700, -3.0f - 0.2124f},
    };
    // Each call moves a quarter of the way between two samples: 400 / 4 = 100 in x. The heading
    // takes the short way from 3.0 to -3.0, a turn of 2π - 6 ≈ 0.2832, so each step adds 0.0708.
    // The fourth step lands on -3.0, which is 3.2832 - 2π.
    for (const Frame &f : frames) {
        CameraTrackPlay(1, nullptr);
        EXPECT_NEAR(game.observer.position[0], f.x, 1e-3f);
        EXPECT_NEAR(game.observer.angles[1], f.heading, 1e-3f);
    }
    float p[3], r[3];
    // The camera follows the observer to the last x of 700.
    GV_cam_inq_position_rotation(game.view.camera, 0, p, r);
    EXPECT_NEAR(p[0], 700.0f, 1e-3f);
    EXPECT_EQ(g_populated, 0);
    // The eighth frame is past the last pair of samples: the world starts again.
    CameraTrackPlay(1, nullptr);
    EXPECT_EQ(g_populated, 1);
    EXPECT_EQ(game.observer.energy, kMaxEnergy);
    EXPECT_EQ(game.observer.position[0], 0.0f);
    // After the restart the counter reads 1.0.
    EXPECT_EQ(CameraTrackCounter(1), 1.0f);
}

TEST_F(CameraTracks, PlaybackOntoAnInstanceLeavesTheObserver)
{
    write(2, three_samples());
    ASSERT_EQ(CameraTrackLoad(2), 0);
    static const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    GV_Obd *obd = test_box_definition("TRACKED", 1.0f, grey);
    GV_Obi *obi = test_instance(obd, 0, 0, 0);
    CameraTrackPlay(2, obi);
    // Two calls put the instance at the second step, x = 100, and the observer stays at 0.
    CameraTrackPlay(2, obi);
    float p[3];
    GV_obi_inq_position(obi, p);
    EXPECT_NEAR(p[0], 100.0f, 1e-3f);
    EXPECT_EQ(game.observer.position[0], 0.0f);
    GV_obi_free(obi);
    GV_obd_free(obd);
}

// An empty slot restarts the world on every frame.
TEST_F(CameraTracks, AttractStepFliesTheCurrentWorldsTrack)
{
    write(0, three_samples());
    ASSERT_EQ(CameraTrackLoad(0), 0);
    // The prairie flies slot 0, which holds the three samples.
    game.options.world = kPrairie;
    AttractPlaybackStep();
    AttractPlaybackStep();
    EXPECT_NEAR(game.observer.position[0], 100.0f, 1e-3f);
    EXPECT_NEAR(game.observer.position[1], 170.0f, 1e-3f);
    game.options.world = kWater;  // no track
    // The water world has no track, so the observer stays where it was and no restart is counted.
    AttractPlaybackStep();
    EXPECT_NEAR(game.observer.position[0], 100.0f, 1e-3f);
    game.options.world = kChicago;
    WorldRow(kChicago).attractTrack = 5;  // a slot never loaded
    AttractPlaybackStep();
    AttractPlaybackStep();
    // Each of the two steps on Chicago's unloaded slot 5 restarts the world once.
    EXPECT_EQ(g_populated, 2);
}
