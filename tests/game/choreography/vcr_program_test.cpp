// The track editor of the real program (-vcrp), off-screen, driven by a
// scripted mouse and keyboard: a flight recorded on the player's track and
// played back pose for pose; and a whole choreography made, saved, loaded
// back and played: a new metatrack, the player's flight on track 0, a plane
// on track 1 recorded against the playback of track 0, the metatrack saved,
// replaced by a new one, loaded again and played, with what the screen
// showed at each step.
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "formats/track.h"
#include "game/choreography/metatrack.h"
#include "game/shell/game_state.h"
#include "tests/game/program_runner.h"
#include "tests/game/screenshot.h"

namespace fs = std::filesystem;

namespace {

// Engine codes of the keys and buttons the scripts use.
constexpr int kMouseLeft = 103, kMouseRight = 101, kCtrl = 3, kShift = 6, kLeft = 73, kRight = 80, kDown = 74;

// Where things are on the 640 x 480 screen, normalised.
struct Point {
    float x, y;
};
constexpr Point kMetatrack = {-0.8106f, 0.9478f};
constexpr Point kCamera = {-0.8498f, 0.8559f};
constexpr Point kTrack1 = {-0.8498f, 0.7683f};
constexpr Point kPlay = {-0.9546f, -0.9478f};
constexpr Point kStop = {-0.8983f, -0.9478f};
// Menu rows, 15 pixels each, below the corner of their button.
constexpr float kMenuX = -0.68f, kMetaMenuX = -0.6f, kRow = 0.06263048f;
float metatrack_row(int k) { return 0.9791f - (k + 0.5f) * kRow; }   // NEW LOAD SAVE PLAY
float camera_row(int k) { return 0.8873f - (k + 0.5f) * kRow; }      // LOAD SAVE PLAY RECORD
float track_row(int k) { return 0.7996f - (k + 0.5f) * kRow; }       // TYPE LOAD SAVE EDIT PLAY RECORD
constexpr float kTypeMenuX = -0.44f;                                 // the submenu beside TYPE
constexpr Point kOk = {-0.05f, -0.64f};
constexpr Point kFirstFile = {0.1f, 0.574f};

// An input script written a step at a time.
struct Script {
    std::ostringstream text;
    Script &at(int frame, const std::string &event)
    {
        text << frame << " " << event << "\n";
        return *this;
    }
    Script &key(int frame, int code, int held_for = 2)
    {
        return at(frame, "key " + std::to_string(code) + " 1").at(frame + held_for, "key " + std::to_string(code) + " 0");
    }
    Script &point(int frame, Point p)
    {
        return at(frame, "pointer " + std::to_string(p.x) + " " + std::to_string(p.y));
    }
    // The pointer moves there, then the left button goes down and up.
    Script &click(int frame, Point p) { return point(frame, p).key(frame + 2, kMouseLeft); }
    // The pointer pressed on a button, then on a row of the menu it opened.
    Script &menu(int frame, Point button, Point row) { return click(frame, button).click(frame + 6, row); }
    Script &right_click(int frame) { return key(frame, kMouseRight, 1); }
};

struct Pose {
    float v[6];
    bool operator==(const Pose &o) const { return !memcmp(v, o.v, sizeof v); }
};

// What the VCR reported: records and playings by track and record, in
// order, with the frames they happened in.
struct VcrLine {
    int frame, track, record;
    Pose pose;
};

struct EditorRun {
    int status = -1;
    std::string out, err;
    std::vector<VcrLine> recorded, played;
    fs::path dir;

    std::vector<VcrLine> of(const std::vector<VcrLine> &lines, int track, int from_frame = 0, int to_frame = 1 << 30) const
    {
        std::vector<VcrLine> out_lines;
        for (const VcrLine &l : lines)
            if (l.track == track && l.frame >= from_frame && l.frame <= to_frame) out_lines.push_back(l);
        return out_lines;
    }
};

// Runs the editor for `frames` frames at 30 a second on a fresh copy of
// the tree's start and track directories, with screenshots every 10 frames.
EditorRun run_editor(const std::string &name, const std::string &script, int frames)
{
    EditorRun r;
    static contentgen_test::TreeCopy tree("vcr");
    r.dir = tree.path();
    for (const fs::directory_entry &e : fs::directory_iterator(r.dir / "track"))
        if (e.path().filename() != "README") fs::remove_all(e.path());
    std::string path = (r.dir / (name + ".txt")).string();
    std::ofstream(path) << script;
    std::string shots = (r.dir / (name + "_%d.png")).string();
    std::string env = "G_ENV_MSG_VERBOSITY=DETAIL GV_ENV_CLOCK_STEP=0.0333333 GV_ENV_FRAME_LIMIT=" +
                      std::to_string(frames) + " GV_ENV_INPUT_SCRIPT=" + path +
                      " GV_ENV_SCREENSHOT_EVERY=10 GV_ENV_SCREENSHOT=" + shots;
    r.status = run("cd " + tree.bin().string() + " && env GV_ENV_HEADLESS=1 " + env + " " + kVolo + " -vcrp", &r.out,
                   &r.err);
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        VcrLine l;
        char what[16];
        Pose &p = l.pose;
        if (sscanf(line.c_str(), "GV: vcr %d %15s %d %d position %f %f %f angles %f %f %f", &l.frame, what, &l.track,
                   &l.record, &p.v[0], &p.v[1], &p.v[2], &p.v[3], &p.v[4], &p.v[5]) != 10)
            continue;
        (strcmp(what, "record") ? r.played : r.recorded).push_back(l);
    }
    return r;
}

Pose pose_of(const VcrRecord &r)
{
    return {{r.position[0], r.position[1], r.position[2], r.angles[0], r.angles[1], r.angles[2]}};
}

// Lines of one pass through a track: records 0, 1, 2, ... in consecutive
// frames.
::testing::AssertionResult one_pass(const std::vector<VcrLine> &lines, size_t count)
{
    if (lines.size() != count) return ::testing::AssertionFailure() << lines.size() << " lines, " << count << " wanted";
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i].record != (int)i || lines[i].frame != lines[0].frame + (int)i)
            return ::testing::AssertionFailure() << "line " << i << " is record " << lines[i].record << " in frame "
                                                 << lines[i].frame;
    return ::testing::AssertionSuccess();
}

// The same poses record for record.
::testing::AssertionResult same_poses(const std::vector<VcrLine> &a, const std::vector<VcrLine> &b)
{
    if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " against " << b.size();
    for (size_t i = 0; i < a.size(); i++)
        if (!(a[i].pose == b[i].pose))
            return ::testing::AssertionFailure() << "record " << i << " differs (frames " << a[i].frame << ", "
                                                 << b[i].frame << ")";
    return ::testing::AssertionSuccess();
}

// The frame the craft's own report names for its pose as a frame begins:
// "craft F position X Y Z angles P H R ...".
std::map<int, std::string> craft_poses(const std::string &out)
{
    std::map<int, std::string> poses;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        int frame;
        if (sscanf(line.c_str(), "GV: craft %d ", &frame) != 1) continue;
        size_t from = line.find("position"), to = line.find(" velocity");
        poses[frame] = line.substr(from, to - from);
    }
    return poses;
}

std::string craft_text(const Pose &p)
{
    char text[160];
    snprintf(text, sizeof text, "position %.1f %.1f %.1f angles %.4f %.4f %.4f", p.v[0], p.v[1], p.v[2], p.v[3],
             p.v[4], p.v[5]);
    return text;
}

// Records whose frame launched one of the craft's missiles: in recording
// the launch comes before the record of its frame, in playback after.
std::vector<int> launches(const std::string &out, const char *kind, int from_frame, int to_frame)
{
    std::vector<int> at;
    std::istringstream in(out);
    std::string line;
    int last = -1, pending = 0;
    while (std::getline(in, line)) {
        VcrLine l;
        char what[16];
        if (sscanf(line.c_str(), "GV: vcr %d %15s %d %d", &l.frame, what, &l.track, &l.record) == 4) {
            if (l.track != 0 || strcmp(what, kind)) continue;
            bool inside = l.frame >= from_frame && l.frame <= to_frame;
            if (inside && pending && !strcmp(kind, "record")) at.push_back(l.record);
            pending = 0;
            last = inside ? l.record : -1;
        } else if (line.find("missile launched by VEHICLEA") != std::string::npos) {
            if (!strcmp(kind, "play") && last >= 0) at.push_back(last);
            pending = 1;
        }
    }
    return at;
}

using Shot = Screenshot;

Shot shot(const EditorRun &r, const std::string &name, int frame)
{
    Shot s;
    EXPECT_TRUE(s.read((r.dir / (name + "_" + std::to_string(frame) + ".png")).string())) << frame;
    return s;
}

bool track_button(int r, int g, int b) { return r > g + 40 && g > b && r > 120; }
bool pressed_dark(int r, int g, int b) { return r < 50 && g < 50 && b < 50; }
bool menu_grey(int r, int g, int b) { return r > 190 && abs(r - g) < 16 && abs(g - b) < 16; }
bool highlight_blue(int r, int g, int b) { return b > r + 50 && b > g + 30; }
bool paper(int r, int g, int b) { return r > 215 && g > 215 && b > 215; }
bool contrail(int r, int g, int b) { return r > 235 && b > 235 && g < r - 8; }
bool glow(int r, int g, int b) { return r > 220 && g > 120 && g < 200 && b < 110; }
bool recorded_band(int r, int g, int b) { return b > 150 && b > r + 60; }

} // namespace

TEST(VcrProgram, ARecordedFlightPlaysBackPoseForPose)
{
    ASSERT_FALSE(bin_dir().empty());
    // Track 0 armed from its menu; the first shot (frame 50) starts the
    // recording; throttle, turns and a second shot; Stop; Play.
    Script s;
    s.menu(10, kCamera, {kMenuX, camera_row(3)});
    s.key(50, kCtrl).key(53, kShift, 30).key(60, kLeft, 15).key(70, kDown, 10).key(85, kCtrl).key(90, kRight, 10);
    s.click(120, kStop).click(130, kPlay);
    EditorRun r = run_editor("replay", s.text.str(), 300);
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    // Recorded from the first shot until Stop, one record a frame.
    std::vector<VcrLine> recorded = r.of(r.recorded, 0);
    ASSERT_GT(recorded.size(), 60u) << r.out;
    EXPECT_EQ(recorded.front().frame, 50);
    EXPECT_TRUE(one_pass(recorded, recorded.size()));
    // Each record is the craft's pose as the flight left it: the pose the
    // craft reports as the next frame begins.
    std::map<int, std::string> craft = craft_poses(r.out);
    for (size_t i = 0; i + 1 < recorded.size(); i++)
        ASSERT_EQ(craft[recorded[i].frame + 1], craft_text(recorded[i].pose)) << "record " << i;

    // Played twice over (the scene starts again after the last record),
    // the craft and the camera take the recorded poses frame for frame.
    std::vector<VcrLine> played = r.of(r.played, 0);
    ASSERT_GE(played.size(), 2 * recorded.size()) << r.out;
    std::vector<VcrLine> first(played.begin(), played.begin() + long(recorded.size()));
    std::vector<VcrLine> second(played.begin() + long(recorded.size()), played.begin() + 2 * long(recorded.size()));
    EXPECT_TRUE(one_pass(first, recorded.size()));
    EXPECT_TRUE(one_pass(second, recorded.size()));
    EXPECT_EQ(second.front().frame, first.back().frame + 2) << "one frame without records, then the restart";
    EXPECT_TRUE(same_poses(recorded, first));
    EXPECT_TRUE(same_poses(recorded, second));

    // The second shot left a missile in the recording; played back, every
    // shot of the track leaves one, the first (which only started the
    // recording) too.
    int stop = recorded.back().frame;
    std::vector<int> shots_recorded = launches(r.out, "record", 0, stop);
    ASSERT_EQ(shots_recorded.size(), 1u) << r.out;
    EXPECT_EQ(launches(r.out, "play", stop, first.back().frame), (std::vector<int>{0, shots_recorded[0]}));
    EXPECT_EQ(r.out.find('\a'), std::string::npos);
}

TEST(VcrProgram, AChoreographyMadeSavedLoadedAndPlayed)
{
    ASSERT_FALSE(bin_dir().empty());
    Script s;
    s.point(1, {0.3f, 0.3f});
    s.menu(10, kMetatrack, {kMetaMenuX, metatrack_row(0)});                 // NEW
    // Track 0: the player flies a burst ahead and coasts.
    s.menu(30, kCamera, {kMenuX, camera_row(3)});                       // RECORD
    s.key(50, kCtrl).key(53, kShift, 25);
    s.click(140, kStop).right_click(150).right_click(153);              // everything shown again
    // Track 1 becomes a plane and is recorded while track 0 plays: it turns
    // a little, waits for the player's racer to be ahead, and overtakes it.
    s.click(160, kTrack1).point(166, {kMenuX, track_row(0)});           // TYPE
    s.click(170, {kTypeMenuX, track_row(1)});                           // PLANE
    s.menu(180, kTrack1, {kMenuX, track_row(5)});                       // RECORD
    s.key(200, kCtrl).key(203, kRight, 2).key(250, kShift, 60);
    s.click(310, kStop).right_click(320).right_click(323);
    // Saved as SHOW (the dialog adds the extension), replaced by a new
    // metatrack, loaded again (chosen twice in the list) and played.
    s.menu(330, kMetatrack, {kMetaMenuX, metatrack_row(2)});                // SAVE
    for (int i = 0, codes[] = {12, 27, 41, 16}; i < 4; i++) s.key(342 + 2 * i, codes[i], 1);
    s.click(356, kOk);
    s.menu(370, kMetatrack, {kMetaMenuX, metatrack_row(0)});                // NEW
    s.menu(390, kMetatrack, {kMetaMenuX, metatrack_row(1)});                // LOAD
    s.click(406, kFirstFile).click(410, kFirstFile);
    s.menu(420, kMetatrack, {kMetaMenuX, metatrack_row(3)});                // PLAY
    EditorRun r = run_editor("show", s.text.str(), 560);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find('\a'), std::string::npos) << "no file operation failed";

    // The player's flight, then the plane's, recorded while the racer flew
    // track 0 again.
    std::vector<VcrLine> player = r.of(r.recorded, 0), plane = r.of(r.recorded, 1);
    ASSERT_TRUE(one_pass(player, player.size()));
    ASSERT_TRUE(one_pass(plane, plane.size()));
    EXPECT_EQ(player.front().frame, 50);
    EXPECT_EQ(plane.front().frame, 200);
    std::vector<VcrLine> racer = r.of(r.played, 0, 200, 309);
    ASSERT_EQ(racer.size(), player.size()) << "track 0 played while track 1 was recorded";
    EXPECT_TRUE(same_poses(player, racer));
    EXPECT_EQ(racer.front().frame, 200);

    // The file: a metatrack of the prairie named after itself, 20 tracks,
    // track 0 the player's flight, track 1 the plane's.
    fs::path file = r.dir / "track" / "SHOW.mtk";
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    Metatrack saved;
    ASSERT_EQ(metatrack_read(bytes, "SHOW.mtk", &saved, nullptr), 0);
    EXPECT_EQ(metatrack_write(saved), bytes);
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    EXPECT_EQ(saved.name, "SHOW.mtk");
    EXPECT_EQ(saved.header, uint32_t(kPrairie));
    ASSERT_EQ(saved.tracks.size(), 20u);
    EXPECT_EQ(saved.tracks[0].header, TrackHeader(VCR_KIND_NONE, kPrairie));
    EXPECT_EQ(saved.tracks[1].header, TrackHeader(VCR_KIND_PLANE, kPrairie));
    ASSERT_EQ(saved.tracks[0].records.size(), player.size());
    ASSERT_EQ(saved.tracks[1].records.size(), plane.size());
    for (size_t i = 0; i < player.size(); i++) EXPECT_TRUE(pose_of(saved.tracks[0].records[i]) == player[i].pose) << i;
    for (size_t i = 0; i < plane.size(); i++) EXPECT_TRUE(pose_of(saved.tracks[1].records[i]) == plane[i].pose) << i;
    EXPECT_EQ(saved.tracks[0].records[0].fired, 1) << "the shot that started the recording";
    for (size_t t = 2; t < 20; t++) EXPECT_TRUE(saved.tracks[t].records.empty()) << t;

    // Loaded back and played from the menu's press (frame 428): the craft
    // flies track 0, the plane track 1.
    constexpr int kPlayed = 428;
    std::vector<VcrLine> craft = r.of(r.played, 0, kPlayed, kPlayed + int(player.size()) - 1);
    std::vector<VcrLine> flown = r.of(r.played, 1, kPlayed, kPlayed + int(plane.size()) - 1);
    EXPECT_TRUE(one_pass(craft, player.size()));
    EXPECT_TRUE(one_pass(flown, plane.size()));
    EXPECT_EQ(flown.front().frame, kPlayed);
    EXPECT_TRUE(same_poses(player, craft));
    EXPECT_TRUE(same_poses(plane, flown));

    // What the screen showed at each step.
    const float trk1[4] = {-0.95f, 0.74f, -0.75f, 0.79f};
    const float record_button[4] = {-0.868f, -0.978f, -0.816f, -0.918f};
    const float play_button[4] = {-0.979f, -0.978f, -0.929f, -0.918f};
    struct Look {
        int frame;
        const char *what;
        float x0, y0, x1, y1;
        bool (*is)(int, int, int);
        int at_least;  // pixels; -1: fewer than 20
    } looks[] = {
        {20, "the track column after NEW", trk1[0], trk1[1], trk1[2], trk1[3], track_button, 300},
        {40, "recording: the track column hidden", trk1[0], trk1[1], trk1[2], trk1[3], track_button, -1},
        {40, "recording: Record pressed", record_button[0], record_button[1], record_button[2], record_button[3],
         pressed_dark, 60},
        {140, "the player's flight on the bar", -0.6f, -0.96f, -0.45f, -0.93f, recorded_band, 100},
        {170, "the type submenu", -0.52f, 0.56f, -0.38f, 0.78f, menu_grey, 400},
        {170, "PLANE highlighted", -0.52f, 0.68f, -0.38f, 0.73f, highlight_blue, 150},
        {350, "the save dialog's list", -0.2f, -0.45f, 0.4f, 0.55f, paper, 20000},
        {410, "SHOW.mtk chosen in the load dialog", -0.2f, 0.55f, 0.4f, 0.59f, highlight_blue, 500},
        {250, "recording the plane: the racer flies track 0 ahead", -0.3f, -0.3f, 0.3f, 0.3f, glow, 1000},
        {540, "playing: Play pressed", play_button[0], play_button[1], play_button[2], play_button[3], pressed_dark,
         60},
        {540, "the plane overtaking with its trails", -0.6f, -0.8f, 1.0f, 0.2f, contrail, 200},
    };
    for (const Look &l : looks) {
        int n = shot(r, "show", l.frame).count(l.x0, l.y0, l.x1, l.y1, l.is);
        if (l.at_least < 0) EXPECT_LT(n, 20) << l.what << " in frame " << l.frame;
        else EXPECT_GE(n, l.at_least) << l.what << " in frame " << l.frame;
    }
}
