// The editor driven by the pointer: the menus' enable rules, the type chosen
// through a submenu, disabled buttons, momentary and radio buttons, Stop
// when idle, and the display modes.
#include <gtest/gtest.h>

#include "game/choreography/editor.h"
#include "game/choreography/metatrack.h"
#include "game/choreography/vcr_player.h"
#include "game/shell/game_state.h"

namespace {

class Editor : public testing::Test {
protected:
    void SetUp() override
    {
        game = GameState{};
        MetatrackNew(kPrairie);
        VcrReset();
        EditorSetup();
    }
    void TearDown() override
    {
        EditorShutdown();
        MetatrackFree();
        VcrReset();
    }
    static void frame(float x, float y, int left = 0, int right = 0) { EditorInput({x, y, left, right}); }
    static void click(float x, float y)
    {
        frame(x, y, 1);
        frame(x, y, -1);
    }
    static Button *button(ButtonList &list, const char *name)
    {
        Button *b = FindButton(&list, name);
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    static void click(ButtonList &list, const char *name)
    {
        Button *b = button(list, name);
        click((b->rect[0] + b->rect[2]) / 2, (b->rect[1] + b->rect[3]) / 2);
    }
    static Menu *menu(const char *name) { return FindMenu(&EditorMenus(), name); }
    // Rows of a menu by label: which are enabled.
    static std::string enabled(const char *name)
    {
        std::string rows;
        for (const MenuItem &item : menu(name)->items)
            if (!(item.flags & kItemDisabled)) rows += (rows.empty() ? "" : " ") + item.label;
        return rows;
    }
    static float row_y(const Menu *m, int row) { return m->y - (float(row) + 0.5f) * kMenuRow; }
    static bool on(ButtonList &list, const char *name) { return button(list, name)->flags & kButtonOn; }
    static bool disabled(ButtonList &list, const char *name) { return button(list, name)->flags & kButtonDisabled; }
};

} // namespace

TEST_F(Editor, MenuEnableRules)
{
    // An actor track without a kind or records: type and load only, and
    // the VCR cannot record it.
    click(TrackButtons(), "trk03");
    ASSERT_TRUE(menu("Track")->shown);
    EXPECT_EQ(menu("Track")->context, 3);
    EXPECT_EQ(CurrentTrackIndex(), 3);
    EXPECT_EQ(enabled("Track"), "TYPE LOAD");
    EXPECT_TRUE(disabled(VcrButtons(), "Record"));

    // The type is chosen in the submenu that opens when the pointer rests
    // on TYPE.
    Menu *track = menu("Track");
    frame(track->x + 0.02f, row_y(track, 0));
    Menu *type = menu("Selection_Track");
    ASSERT_TRUE(type->shown);
    EXPECT_EQ(type->context, 3);
    frame(type->x + 0.02f, row_y(type, 1));
    EXPECT_FALSE(track->shown) << "the pointer on another menu's item closes the others";
    click(type->x + 0.02f, row_y(type, 1));
    EXPECT_FALSE(type->shown);
    EXPECT_EQ(TrackKind(*TrackAt(3)), VCR_KIND_PLANE);
    EXPECT_EQ(TrackWorld(*TrackAt(3)), kPrairie);
    EXPECT_EQ(button(TrackButtons(), "trk03")->label, "3 : PLANE");
    EXPECT_FALSE(disabled(VcrButtons(), "Record"));

    click(TrackButtons(), "trk03");
    EXPECT_EQ(enabled("Track"), "TYPE LOAD RECORD");
    TrackAt(3)->records.resize(4);
    click(TrackButtons(), "trk03");
    EXPECT_EQ(enabled("Track"), "TYPE LOAD SAVE EDIT PLAY RECORD");

    // A disabled item swallows the click and the menu stays open.
    click(TrackButtons(), "trk04");
    Menu *other = menu("Track");
    click(other->x + 0.02f, row_y(other, 5));
    EXPECT_TRUE(other->shown);
    EXPECT_EQ(Vcr().state, kVcrIdle);
    // A right click closes the menus.
    frame(0.0f, 0.0f, 0, 1);
    EXPECT_FALSE(AnyMenuOpen(EditorMenus()));
    EXPECT_EQ(Vcr().displayMode, kDisplayFull) << "the right press went to the menu";

    // The camera track is always recordable; saved and played with records.
    click(TrackButtons(), "trk00");
    EXPECT_EQ(enabled("Track_Camera"), "LOAD RECORD");
    EXPECT_FALSE(disabled(VcrButtons(), "Record"));
    TrackAt(0)->records.resize(2);
    click(TrackButtons(), "trk00");
    EXPECT_EQ(enabled("Track_Camera"), "LOAD SAVE PLAY RECORD");
}

TEST_F(Editor, ButtonsTakeThePointer)
{
    // The track buttons are one radio group.
    EXPECT_TRUE(on(TrackButtons(), "trk00"));
    click(TrackButtons(), "trk05");
    frame(0.9f, 0.9f, 0, 1);  // closes the menu
    EXPECT_TRUE(on(TrackButtons(), "trk05"));
    EXPECT_FALSE(on(TrackButtons(), "trk00"));

    // Play is disabled without a player's flight: the click does nothing.
    click(VcrButtons(), "Play");
    EXPECT_EQ(Vcr().state, kVcrIdle);
    EXPECT_FALSE(on(VcrButtons(), "Play"));
    EXPECT_TRUE(on(VcrButtons(), "Stop"));

    // "In" is momentary: on while held, off once let go.
    Button *in = button(VcrButtons(), "In");
    float x = (in->rect[0] + in->rect[2]) / 2, y = (in->rect[1] + in->rect[3]) / 2;
    Vcr().playHead = 1.5f;
    frame(x, y, 1);
    EXPECT_TRUE(in->flags & kButtonOn);
    EXPECT_EQ(Vcr().markIn, 1.5f);
    frame(x, y);
    EXPECT_TRUE(in->flags & kButtonOn) << "held";
    frame(x, y, -1);
    frame(x, y);
    EXPECT_FALSE(in->flags & kButtonOn);

    // Stop when already idle only resets the buttons.
    TrackAt(0)->records.resize(3);
    SetButtonFlag(&VcrButtons(), "Stop", kButtonDisabled, false);
    click(VcrButtons(), "Stop");
    EXPECT_EQ(Vcr().state, kVcrIdle);
    EXPECT_TRUE(disabled(VcrButtons(), "Stop"));
    EXPECT_FALSE(disabled(VcrButtons(), "Play"));
}

TEST_F(Editor, RightClicksCycleTheDisplay)
{
    const int idle[] = {kDisplayControls, kDisplayHidden, kDisplayFull, kDisplayControls};
    for (int mode : idle) {
        frame(0.0f, 0.0f, 0, 1);
        frame(0.0f, 0.0f, 0, -1);
        EXPECT_EQ(Vcr().displayMode, mode);
    }
    // While the VCR runs the full display is skipped, so the track column
    // never shows and takes no clicks.
    Vcr().state = kVcrPlayingAll;
    const int running[] = {kDisplayHidden, kDisplayControls, kDisplayHidden, kDisplayControls};
    for (int mode : running) {
        frame(0.0f, 0.0f, 0, 1);
        frame(0.0f, 0.0f, 0, -1);
        EXPECT_EQ(Vcr().displayMode, mode);
        click(TrackButtons(), "trk07");
        EXPECT_FALSE(AnyMenuOpen(EditorMenus()));
        EXPECT_EQ(CurrentTrackIndex(), 0);
    }
    Vcr().state = kVcrIdle;
}
