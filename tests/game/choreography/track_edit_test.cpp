// Cut, copy and paste of a selection at the start, the middle and the end of
// a track, the cases that change nothing, and the marks kept in order.
#include <gtest/gtest.h>

#include <vector>

#include "game/choreography/metatrack.h"
#include "game/choreography/track_edit.h"
#include "game/choreography/vcr_player.h"
#include "game/shell/game_state.h"

namespace {

// Records 0..n-1 told apart by their x.
std::vector<VcrRecord> numbered(int n, int from = 0)
{
    // Only position[0] is set, to from + i, so records differ by x alone; a from of 50 or 100
    // keeps clipboard records apart from the track's 0..n-1.
    std::vector<VcrRecord> r((size_t)n);
    for (int i = 0; i < n; i++) r[size_t(i)].position[0] = float(from + i);
    return r;
}

// Reduces records to their x as ints, so whole tracks compare with EXPECT_EQ and a failure prints
// their order.
std::vector<int> xs(const std::vector<VcrRecord> &records)
{
    std::vector<int> out;
    for (const VcrRecord &r : records) out.push_back((int)r.position[0]);
    return out;
}

// The play head's time of record k.
float at(float k) { return k / 32.0f; }

} // namespace

TEST(TrackEdit, RecordIndexOfThePlayHead)
{
    EXPECT_EQ(RecordIndex(0.0f), 0);
    EXPECT_EQ(RecordIndex(at(7)), 7);
    // 0.001 × 32 = 0.032 gives index 1, so a time between two records is taken upward, while exact
    // multiples of 1/32 such as at(7) give their own record.
    EXPECT_EQ(RecordIndex(0.001f), 1) << "a time just past a record shows the next one";
    EXPECT_EQ(RecordIndex(1e30f), 1000000000) << "held inside an int";
}

TEST(TrackEdit, CutAndCopyTheSelection)
{
    // Both marks are inclusive, so at(0)..at(2) takes records 0, 1 and 2; a mark out past the end,
    // such as at(20) or at(9.5) whose index 10 exceeds record 9, is held at the last record.
    struct Case {
        const char *where;
        float in, out;
        std::vector<int> left;         // after the cut
        std::vector<int> clipboard;    // after the copy
    } cases[] = {
        {"start", at(0), at(2), {3, 4, 5, 6, 7, 8, 9}, {0, 1, 2}},
        {"middle", at(4), at(6), {0, 1, 2, 3, 7, 8, 9}, {4, 5, 6}},
        {"end, mark out past the last record", at(7), at(20), {0, 1, 2, 3, 4, 5, 6}, {7, 8, 9}},
        {"the last record alone", at(9), at(9.5f), {0, 1, 2, 3, 4, 5, 6, 7, 8}, {9}},
    };
    for (const Case &c : cases) {
        // The clipboard starts with record 50, so the expected clipboards show that a copy
        // replaces its content rather than appending.
        std::vector<VcrRecord> track = numbered(10), clipboard = numbered(1, 50);
        EXPECT_TRUE(CopySelection(track, c.in, c.out, &clipboard)) << c.where;
        EXPECT_EQ(xs(clipboard), c.clipboard) << c.where;
        EXPECT_TRUE(CutSelection(&track, c.in, c.out)) << c.where;
        EXPECT_EQ(xs(track), c.left) << c.where;
    }
    struct Refused {
        const char *why;
        float in, out;
    } refused[] = {
        {"equal marks", at(3), at(3)},
        {"negative mark in", -1.0f, at(3)},
        {"negative mark out", at(1), -0.5f},
        {"mark in past the records", at(10), at(12)},
        {"mark out before mark in", at(5), at(2)},
    };
    // A refused selection must leave the clipboard at {50} and the track at 10 records; equal
    // marks are refused here though paste accepts them.
    for (const Refused &r : refused) {
        std::vector<VcrRecord> track = numbered(10), clipboard = numbered(1, 50);
        EXPECT_FALSE(CopySelection(track, r.in, r.out, &clipboard)) << r.why;
        EXPECT_EQ(xs(clipboard), std::vector<int>{50}) << r.why;
        EXPECT_FALSE(CutSelection(&track, r.in, r.out)) << r.why;
        EXPECT_EQ(track.size(), 10u) << r.why;
    }
}

TEST(TrackEdit, PasteBeforeMarkIn)
{
    const std::vector<VcrRecord> clipboard = numbered(2, 100);
    struct Case {
        const char *where;
        float in;
        std::vector<int> after;
    } cases[] = {
        {"start", at(0), {100, 101, 0, 1, 2, 3, 4}},
        {"middle", at(2), {0, 1, 100, 101, 2, 3, 4}},
        {"before the last record", at(4), {0, 1, 2, 3, 100, 101, 4}},
        {"just past the last record: appended", at(5), {0, 1, 2, 3, 4, 100, 101}},
    };
    for (const Case &c : cases) {
        std::vector<VcrRecord> track = numbered(5);
        // Paste uses mark in alone and inserts before its record; an index equal to the track's
        // size, at(5) on 5 records, appends.
        EXPECT_TRUE(PasteClipboard(&track, c.in, c.in, clipboard)) << c.where;
        EXPECT_EQ(xs(track), c.after) << c.where;
    }
    std::vector<VcrRecord> track = numbered(5);
    EXPECT_FALSE(PasteClipboard(&track, at(1), at(1), {})) << "empty clipboard";
    EXPECT_FALSE(PasteClipboard(&track, -1.0f, at(1), clipboard)) << "negative mark";
    // at(6) is index 6, one past the append position, so it is refused like an empty clipboard or
    // a negative mark.
    EXPECT_FALSE(PasteClipboard(&track, at(6), at(6), clipboard)) << "past the end";
    EXPECT_EQ(track.size(), 5u);
}

TEST(TrackEdit, TheVcrsEditsKeepTheMarksInOrder)
{
    // The VCR edits act on the global game state and its current track, so both are rebuilt before
    // the records are set.
    game = GameState{};
    MetatrackNew(kPrairie);
    VcrReset();
    CurrentTrack()->records = numbered(10);
    VcrPlayer &p = Vcr();

    // Mark out set before mark in: setting mark in later raises mark out.
    p.playHead = at(2);
    SetMarkOut();
    p.playHead = at(5);
    SetMarkIn();
    EXPECT_EQ(p.markIn, at(5));
    EXPECT_EQ(p.markOut, at(5));
    // SetSelectionLoop returns whether the loop is on afterwards: 0 here because the marks are
    // equal, 1 once mark out moves to 6.
    EXPECT_EQ(SetSelectionLoop(1), 0) << "no loop between equal marks";

    p.playHead = at(6);
    SetMarkOut();
    EXPECT_EQ(SetSelectionLoop(1), 1);
    // With marks at records 5 and 6, copy fills the VCR's clipboard with 5 and 6, and cut removes
    // them from the current track.
    EXPECT_EQ(CopyTrack(), 1);
    EXPECT_EQ(CutTrack(), 1);
    EXPECT_EQ(xs(CurrentTrack()->records), (std::vector<int>{0, 1, 2, 3, 4, 7, 8, 9}));
    p.playHead = at(0);
    SetMarkIn();
    // Mark in at 0 with mark out still at 6: the paste puts the clipboard before record 0.
    EXPECT_EQ(PasteTrack(), 1);
    EXPECT_EQ(xs(CurrentTrack()->records), (std::vector<int>{5, 6, 0, 1, 2, 3, 4, 7, 8, 9}));
    EXPECT_EQ(SetSelectionLoop(0), 0);
    MetatrackFree();
    VcrReset();
}
