// The hall of fame: who qualifies, where a score lands, name entry with the
// stick and the gun button, and the file: round trip, damaged files and a
// save cut short before the rename.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/shell/data_files.h"
#include "game/shell/game_state.h"
#include "game/shell/hall_of_fame.h"

namespace fs = std::filesystem;

namespace {

// Falling scores 99900, 99800, ... 100 in every block, the top eight named.
HofTable seeded()
{
    HofTable t = hof_default_table();
    const char *names[8] = {"JET", "SKY", "ACE", "ZAP", "FLY", "AIR", "TOP", "WIN"};
    for (int b = 0; b < HOF_BLOCKS; b++) {
        for (int i = 0; i < HOF_ENTRIES; i++) t.scores[b][i] = (HOF_ENTRIES - i) * 100;
        for (int s = 0; s < 8; s++) hof_set_name(&t, b, s, names[s]);
    }
    return t;
}

// A start directory "bin" beside "junk", made the working directory, so
// the table's own path "..\junk\hof.dat" is the one used.
class HallOfFameTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("hof_" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        fs::create_directories(root / "junk");
        old_dir = fs::current_path();
        fs::current_path(root / "bin");
        game = GameState{};
        HallOfFameState() = HallOfFame{};
    }
    void TearDown() override
    {
        fs::current_path(old_dir);
        fs::remove_all(root);
    }
    fs::path file() const { return root / "junk" / "hof.dat"; }
    void write(const std::vector<uint8_t> &bytes) const
    {
        std::ofstream(file(), std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
    }
    static std::vector<uint8_t> read(const fs::path &p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Loads the seeded table from its file; returns what the load printed.
    std::string load(const std::vector<uint8_t> &bytes)
    {
        write(bytes);
        testing::internal::CaptureStdout();
        LoadHallOfFame();
        return testing::internal::GetCapturedStdout();
    }
    // One frame of name entry with the stick's pitch and the buttons.
    static int frame(int stick, uint32_t buttons, float dt = 0.1f)
    {
        game.now += dt;
        game.controls.rotX = stick;
        game.controls.buttons = buttons;
        return NameEntryStep();
    }
    static const HallOfFame &hof() { return HallOfFameState(); }
    static std::string name(int slot) { return hof_name(hof().table, kPrairie, slot); }
    fs::path root, old_dir;
};

} // namespace

TEST_F(HallOfFameTest, ScoresQualifyAndLandInPlace)
{
    load(hof_write(seeded()));
    // The lowest listed score is 100: equal does not qualify, one more does.
    EXPECT_FALSE(QualifiesForHallOfFame(kPrairie, 100));
    EXPECT_TRUE(QualifiesForHallOfFame(kPrairie, 101));
    EXPECT_FALSE(QualifiesForHallOfFame(kCanyon, 0));
    struct Case {
        int score;
        int rank;
        int mode;
        float scroll;
        std::vector<std::string> names;  // slots 0..7 afterwards
    } cases[] = {
        // A new best moves every score and seven names down; "WIN" is lost.
        {200000, 0, kHofNameEntry, 0.0f, {"", "JET", "SKY", "ACE", "ZAP", "FLY", "AIR", "TOP"}},
        // Equal to the fourth: placed after it.
        {99600, 4, kHofNameEntry, 0.0f, {"JET", "SKY", "ACE", "ZAP", "", "FLY", "AIR", "TOP"}},
        // Ninth: no name, shown with three rows above it.
        {99150, 8, kHofShowing, 1.0f, {"JET", "SKY", "ACE", "ZAP", "FLY", "AIR", "TOP", "WIN"}},
        // Last: the old last score is dropped.
        {150, 998, kHofShowing, 199.0f, {"JET", "SKY", "ACE", "ZAP", "FLY", "AIR", "TOP", "WIN"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.score);
        HallOfFameState().table = seeded();
        const HofTable before = seeded();
        game.now = 50.0f;
        InsertScore(kPrairie, c.score);
        const int32_t *scores = hof().table.scores[kPrairie];
        EXPECT_EQ(hof().entryRank, c.rank);
        EXPECT_EQ(hof().mode, c.mode);
        EXPECT_FLOAT_EQ(hof().scroll, c.scroll);
        EXPECT_EQ(hof().hofTime, 50.0f);
        EXPECT_EQ(scores[c.rank], c.score);
        for (int i = 0; i < c.rank; i++) ASSERT_EQ(scores[i], before.scores[kPrairie][i]) << i;
        for (int i = c.rank + 1; i < HOF_ENTRIES; i++) ASSERT_EQ(scores[i], before.scores[kPrairie][i - 1]) << i;
        for (int s = 0; s < 8; s++) EXPECT_EQ(name(s), c.names[s]) << s;
        if (c.mode == kHofNameEntry) {
            EXPECT_EQ(CursorLetter(), 'T');
        }
        // The other worlds are untouched, and the file holds the new table.
        EXPECT_EQ(memcmp(hof().table.scores[kCanyon], before.scores[kCanyon], sizeof before.scores[0]), 0);
        EXPECT_EQ(read(file()), hof_write(hof().table));
    }
    // The old eighth score stays listed at rank 9 (shown as "Unknown").
    HallOfFameState().table = seeded();
    InsertScore(kPrairie, 200000);
    EXPECT_EQ(hof().table.scores[kPrairie][8], seeded().scores[kPrairie][7]);
}

TEST_F(HallOfFameTest, TheStickMovesTheCursor)
{
    load(hof_write(seeded()));
    struct Case {
        int cursor, stick, frames;
        int expected;
        char letter;
    } cases[] = {
        {1950, 32767, 1, 1918, 'T'},    // full deflection: 32 units a frame
        {1950, 32767, 3, 1854, 'S'},    // about a letter every three frames
        {1950, -32767, 2, 2014, 'U'},
        {1950, 12999, 10, 1950, 'T'},   // the dead zone
        {1950, -12999, 10, 1950, 'T'},
        {1950, 13000, 1, 1937, 'T'},    // just outside it
        {20, 32767, 1, 0, 'A'},         // the bottom holds
        {3890, -32767, 1, 3800, ' '},   // past the top: the space
        {3800, -13000, 1, 3813, ' '},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cursor << " " << c.stick << " x" << c.frames);
        HallOfFameState().table = seeded();
        InsertScore(kPrairie, 200000);
        HallOfFameState().letterCursor = c.cursor;
        for (int i = 0; i < c.frames; i++) EXPECT_EQ(frame(c.stick, 0), 0);
        EXPECT_EQ(hof().letterCursor, c.expected);
        EXPECT_EQ(CursorLetter(), c.letter);
    }
}

TEST_F(HallOfFameTest, NamesAreEnteredWithTheGunButtonOrTheClock)
{
    load(hof_write(seeded()));
    // Three presses: each takes the letter under the cursor; holding the
    // button enters one letter only.
    InsertScore(kPrairie, 200000);
    HallOfFameState().letterCursor = 900;  // J
    frame(0, kButtonGun);
    frame(0, kButtonGun);
    frame(0, 0);
    HallOfFameState().letterCursor = 400;  // E
    frame(0, kButtonGun);
    frame(0, 0);
    EXPECT_EQ(name(0), "JE");
    EXPECT_EQ(hof().mode, kHofNameEntry);
    HallOfFameState().letterCursor = 1999;  // T
    EXPECT_EQ(frame(0, kButtonGun), 0);
    EXPECT_EQ(name(0), "JET");
    EXPECT_EQ(hof().mode, kHofShowing);
    HofTable saved;
    ASSERT_EQ(hof_read(read(file()), "hof.dat", &saved, nullptr), 0);
    EXPECT_EQ(hof_name(saved, kPrairie, 0), "JET") << "the name is saved when it is complete";
    // The table shows until a new press of the gun, or for 7 s.
    EXPECT_EQ(frame(0, kButtonGun), 0) << "still held from the last letter";
    EXPECT_EQ(frame(0, 0), 0);
    EXPECT_EQ(frame(0, kButtonGun), 1);
    EXPECT_EQ(hof().mode, kHofIdle);

    // No press for 20 s: the letter under the cursor ends the name.
    HallOfFameState().table = seeded();
    game.now = 100.0f;
    InsertScore(kPrairie, 200000);
    frame(0, 0, 0.0f);
    frame(0, kButtonGun, 0.0f);  // "T"
    frame(0, 0, 0.0f);
    HallOfFameState().letterCursor = 0;  // A
    game.now = 120.0f;
    frame(0, 0, 0.0f);
    EXPECT_EQ(hof().mode, kHofNameEntry) << "20 s exactly is not yet too long";
    frame(0, 0, 0.01f);
    EXPECT_EQ(name(0), "TA");
    EXPECT_EQ(hof().mode, kHofShowing);
    // The stick scrolls the table while it shows, never above the top.
    frame(-50000, 0, 0.0f);
    EXPECT_FLOAT_EQ(hof().scroll, 0.5f);
    frame(50000, 0, 0.0f);
    frame(50000, 0, 0.0f);
    EXPECT_FLOAT_EQ(hof().scroll, 0.0f);
    EXPECT_EQ(frame(0, 0, 6.9f), 0);
    EXPECT_EQ(frame(0, 0, 0.2f), 1) << "more than 7 s";
}

TEST_F(HallOfFameTest, TheFileRoundTripsByteForByte)
{
    std::vector<uint8_t> bytes = hof_write(seeded());
    EXPECT_EQ(load(bytes), "");
    EXPECT_EQ(hof_name(hof().table, kWater, 7), "WIN");
    SaveHallOfFame();
    EXPECT_EQ(read(file()), bytes);
    EXPECT_FALSE(fs::exists(file().string() + ".tmp"));
    // A missing file is the default table, quietly.
    fs::remove(file());
    testing::internal::CaptureStdout();
    LoadHallOfFame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(name(7), "-------");
    EXPECT_EQ(hof().table.scores[kPrairie][0], 0);
}

TEST_F(HallOfFameTest, DamagedFilesAreKeptAsideAndTheDefaultTableUsed)
{
    struct Case {
        const char *what;
        size_t size;
        const char *message;
    } cases[] = {
        {"truncated", HOF_FILE_SIZE - 1, "holds 24359 bytes instead of 24360"},
        {"empty", 0, "holds 0 bytes instead of 24360"},
        {"oversized", HOF_FILE_SIZE + 1, "holds 24361 bytes instead of 24360"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = hof_write(seeded());
        bytes.resize(c.size, 0x55);
        std::string out = load(bytes);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_EQ(name(0), "-------");
        EXPECT_EQ(hof().table.scores[kPrairie][0], 0) << "no garbage scores";
        EXPECT_EQ(read(file().string() + ".bad"), bytes) << "the damaged file is kept";
        SaveHallOfFame();
        EXPECT_EQ(read(file()), hof_write(hof_default_table()));
        EXPECT_EQ(read(file().string() + ".bad"), bytes) << "and not overwritten by the save";
    }
    // Something that cannot be read as a file at all.
    fs::remove(file());
    fs::remove(file().string() + ".bad");
    fs::create_directories(file());
    testing::internal::CaptureStdout();
    LoadHallOfFame();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("cannot be read"), std::string::npos) << out;
    EXPECT_TRUE(fs::is_directory(file().string() + ".bad"));
    EXPECT_EQ(name(0), "-------");
}

TEST_F(HallOfFameTest, ASaveCutShortBeforeTheRenameKeepsTheOldTable)
{
    const std::vector<uint8_t> old_bytes = hof_write(seeded());
    load(old_bytes);
    InsertScore(kPrairie, 150);  // saved: the table now holds the new score
    std::vector<uint8_t> with_score = read(file());
    ASSERT_NE(with_score, old_bytes);
    write(old_bytes);
    // The program dies after writing the temporary file, before the rename.
    std::string temp, why;
    ASSERT_EQ(WriteTemporaryBeside("..\\junk\\hof.dat", with_score, &temp, &why), 0) << why;
    EXPECT_EQ(read(file()), old_bytes) << "the table in place is untouched";
    load(old_bytes);
    EXPECT_EQ(hof_write(hof().table), old_bytes);
    // The next save replaces both the table and the leftover.
    InsertScore(kPrairie, 150);
    EXPECT_EQ(read(file()), with_score);
    EXPECT_FALSE(fs::exists(temp));
}
