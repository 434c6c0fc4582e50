// The track files of the editor: metatracks and tracks saved and loaded in
// the track directory byte for byte; a file of another world, a damaged or a
// missing one refused with the bell while the choreography stays as it was;
// saves through a temporary file renamed over the old one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "game/choreography/metatrack.h"
#include "game/shell/game_state.h"
#include "tests/support/capture.h"

namespace fs = std::filesystem;

namespace {

// A start directory "bin" beside "track", as in the data tree.
class TrackFiles : public testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("track_files_" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        fs::create_directories(root / "track");
        old_dir = fs::current_path();
        game = GameState{};
        game.options.world = kPrairie;
        MetatrackNew(kPrairie);
    }
    void TearDown() override
    {
        fs::current_path(old_dir);
        fs::remove_all(root);
        MetatrackFree();
    }
    // Each file operation enters the track directory; start from "bin".
    int call(int (*op)(const char *), const char *file, std::string *out = nullptr)
    {
        fs::current_path(root / "bin");
        int result = 0;
        CapturedOutput o = capture_output([&] { result = op(file); });
        if (out) *out = o.out;
        return result;
    }
    fs::path in_tracks(const char *name) const { return root / "track" / name; }
    void write(const char *name, const std::vector<uint8_t> &bytes) const
    {
        std::ofstream(in_tracks(name), std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
    }
    std::vector<uint8_t> read(const char *name) const
    {
        std::ifstream in(in_tracks(name), std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
    }
    fs::path root, old_dir;
};

VcrRecord record(float x, int fired = 0) { return {{x, -700.0f, 1200.0f}, {-0.1f, 1.62f, 0.02f}, fired}; }

// A choreography of the prairie: the player's flight and a plane.
Metatrack show(const char *name)
{
    Metatrack m;
    m.header = kPrairie;
    m.name = name;
    m.tracks.resize(kVcrTracks);
    for (VcrTrack &t : m.tracks) t.header = TrackHeader(VCR_KIND_NONE, kPrairie);
    for (int i = 0; i < 40; i++) m.tracks[0].records.push_back(record(30400.0f - 60.0f * i, i == 5));
    m.tracks[1].header = TrackHeader(VCR_KIND_PLANE, kPrairie);
    m.tracks[1].name = "plane.trk";
    for (int i = 0; i < 25; i++) m.tracks[1].records.push_back(record(30000.0f - 90.0f * i));
    return m;
}

} // namespace

TEST_F(TrackFiles, MetatracksAndTracksRoundTripByteForByte)
{
    // 20 empty tracks named "a": 4 + 4 + 1 + 4 + 20 x 12 bytes.
    ASSERT_EQ(call(MetatrackSave, "a"), 0);
    EXPECT_EQ(read("a").size(), 253u);
    EXPECT_EQ(CurrentMetatrack().name, "a");

    // A metatrack read and saved again under its own name is the same file.
    const std::vector<uint8_t> file = metatrack_write(show("show.mtk"));
    write("show.mtk", file);
    ASSERT_EQ(call(MetatrackLoad, "show.mtk"), 0);
    EXPECT_TRUE(CurrentMetatrack() == show("show.mtk"));
    fs::remove(in_tracks("show.mtk"));
    ASSERT_EQ(call(MetatrackSave, "show.mtk"), 0);
    EXPECT_EQ(read("show.mtk"), file);
    EXPECT_FALSE(fs::exists(in_tracks("show.mtk.tmp")));

    // A track saved alone takes the file's name; loaded into another track
    // it comes back whole, and saved again it is the same file.
    SetCurrentTrack(1);
    ASSERT_EQ(call(TrackSave, "plane2.trk"), 0);
    VcrTrack expected = show("").tracks[1];
    expected.name = "plane2.trk";
    EXPECT_EQ(read("plane2.trk"), vcr_track_write(expected));
    SetCurrentTrack(7);
    ASSERT_EQ(call(TrackLoad, "plane2.trk"), 0);
    EXPECT_TRUE(*TrackAt(7) == expected);
    fs::remove(in_tracks("plane2.trk"));
    ASSERT_EQ(call(TrackSave, "plane2.trk"), 0);
    EXPECT_EQ(read("plane2.trk"), vcr_track_write(expected));

    // The 12-byte track: no name, no records.
    VcrTrack empty;
    empty.header = TrackHeader(VCR_KIND_HELICO, kPrairie);
    write("empty.trk", vcr_track_write(empty));
    EXPECT_EQ(read("empty.trk").size(), 12u);
    ASSERT_EQ(call(TrackLoad, "empty.trk"), 0);
    EXPECT_TRUE(*TrackAt(7) == empty);
}

TEST_F(TrackFiles, RefusedFilesSoundTheBellAndChangeNothing)
{
    const Metatrack before = show("show.mtk");
    CurrentMetatrack() = before;
    SetCurrentTrack(1);

    Metatrack canyon = show("canyon.mtk");
    canyon.header = kCanyon;
    write("canyon.mtk", metatrack_write(canyon));
    VcrTrack canyon_track = canyon.tracks[1];
    canyon_track.header = TrackHeader(VCR_KIND_PLANE, kCanyon);
    write("canyon.trk", vcr_track_write(canyon_track));
    const std::vector<uint8_t> whole = metatrack_write(show("other.mtk"));
    write("cut_header.mtk", std::vector<uint8_t>(whole.begin(), whole.begin() + 6));
    write("cut_name.mtk", std::vector<uint8_t>(whole.begin(), whole.begin() + 12));
    write("cut_records.mtk", std::vector<uint8_t>(whole.begin(), whole.begin() + 33 + 100));
    std::vector<uint8_t> huge = whole;
    huge[8 + 9] = 0xFF;  // the track count
    write("huge_count.mtk", huge);
    Metatrack none = show("none.mtk");
    none.tracks.clear();
    write("no_tracks.mtk", metatrack_write(none));
    write("empty.mtk", {});
    const std::vector<uint8_t> track = vcr_track_write(show("").tracks[1]);
    write("cut.trk", std::vector<uint8_t>(track.begin(), track.end() - 3));
    fs::create_directories(in_tracks("folder.mtk"));

    struct Case {
        int (*op)(const char *);
        const char *file;
        const char *why;
    } cases[] = {
        {MetatrackLoad, "canyon.mtk", "another world"},
        {TrackLoad, "canyon.trk", "another world"},
        {MetatrackLoad, "cut_header.mtk", "cut short"},
        {MetatrackLoad, "cut_name.mtk", "name runs past the end"},
        {MetatrackLoad, "cut_records.mtk", "run past the end"},
        {MetatrackLoad, "huge_count.mtk", "run past the end"},
        {MetatrackLoad, "no_tracks.mtk", "without tracks"},
        {MetatrackLoad, "empty.mtk", "cut short"},
        {MetatrackLoad, "missing.mtk", "cannot be read"},
        {MetatrackLoad, "folder.mtk", "cannot be read"},
        {TrackLoad, "cut.trk", "records run past the end"},
        {TrackLoad, "", "not a file name"},
        {TrackLoad, "../bin/x.trk", "not a file name"},
    };
    for (const Case &c : cases) {
        std::string out;
        EXPECT_EQ(call(c.op, c.file, &out), -1) << c.file;
        ASSERT_FALSE(out.empty()) << c.file;
        EXPECT_EQ(out[0], '\a') << c.file;
        EXPECT_NE(out.find(c.why), std::string::npos) << c.file << ": " << out;
        EXPECT_TRUE(CurrentMetatrack() == before) << c.file;
        EXPECT_EQ(CurrentTrackIndex(), 1) << c.file;
    }
    EXPECT_EQ(read("canyon.mtk"), metatrack_write(canyon)) << "a refused file is left as it was";

    // Without a track directory nothing can be read or saved.
    fs::remove_all(root / "track");
    std::string out;
    EXPECT_EQ(call(MetatrackSave, "show.mtk", &out), -1);
    EXPECT_EQ(out.rfind("\atrack: show.mtk: cannot enter the track directory", 0), 0u) << out;
    EXPECT_TRUE(CurrentMetatrack() == before);
}

TEST_F(TrackFiles, ASaveThatFailsKeepsTheOldFileAndTheName)
{
    CurrentMetatrack() = show("show.mtk");
    // The rename cannot replace a directory: the save fails before anything
    // of the old entry is lost, and no temporary file is left behind.
    fs::create_directories(in_tracks("busy.mtk"));
    std::string out;
    EXPECT_EQ(call(MetatrackSave, "busy.mtk", &out), -1);
    EXPECT_EQ(out.rfind("\atrack: busy.mtk: not saved: cannot replace", 0), 0u) << out;
    EXPECT_EQ(CurrentMetatrack().name, "show.mtk");
    EXPECT_TRUE(fs::is_directory(in_tracks("busy.mtk")));
    EXPECT_FALSE(fs::exists(in_tracks("busy.mtk.tmp")));

    // A good save replaces the old file whole.
    write("show.mtk", {1, 2, 3});
    ASSERT_EQ(call(MetatrackSave, "show.mtk"), 0);
    EXPECT_EQ(read("show.mtk"), metatrack_write(show("show.mtk")));
}
