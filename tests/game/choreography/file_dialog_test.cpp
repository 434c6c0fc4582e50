// The file dialog: a directory of more than 500 files, scrolling by arrow,
// page and thumb, choosing a row and accepting it, typing a name, Cancel,
// and names longer than the name field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "game/choreography/editor_text.h"
#include "game/choreography/file_dialog.h"
#include "game/flight/keyboard.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_accepted;
void accepted(const char *name) { g_accepted.push_back(name); }

class FileDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("file_dialog_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        KeyboardReset();
        g_accepted.clear();
    }
    void TearDown() override
    {
        CloseFileDialog();
        fs::remove_all(dir);
    }
    void touch(const std::string &name) const { std::ofstream(dir / name) << "x"; }
    void open() { OpenFileDialog("Load", dir.c_str(), "mtk", accepted); }
    static void click(float x, float y)
    {
        FileDialogInput({x, y, 1, 0});
        FileDialogInput({x, y, -1, 0});
    }
    // The middle of visible row k of the list.
    static float row(int k) { return DialogGeometry().list[3] - (float(k) + 0.5f) * kDialogRowHeight; }
    static float bar_x() { return (DialogGeometry().barX0 + DialogGeometry().barX1) / 2; }
    fs::path dir;
};

} // namespace

TEST_F(FileDialogTest, MoreThan500FilesAreListedSortedAndScrolled)
{
    for (int i = 599; i >= 0; i--) {
        char name[16];
        snprintf(name, sizeof name, "f%03d.mtk", i);
        touch(name);
    }
    touch("A.MTK");          // the extension in any case
    touch("other.trk");
    touch("mtk");
    fs::create_directories(dir / "folder.mtk");
    open();
    const FileDialog &d = Dialog();
    ASSERT_TRUE(d.open);
    ASSERT_EQ(d.names.size(), 500u);
    EXPECT_EQ(d.names[0], "A.MTK");
    EXPECT_EQ(d.names[1], "f000.mtk");
    EXPECT_EQ(d.names[499], "f498.mtk");
    EXPECT_TRUE(std::is_sorted(d.names.begin(), d.names.end()));
    EXPECT_TRUE(Keyboard().textEntryActive) << "typing starts with the dialog";

    const DialogLayout &L = DialogGeometry();
    struct Step {
        const char *what;
        float y;
        int first;  // after the press
    } steps[] = {
        {"up arrow at the top", (L.upArrow[0] + L.upArrow[1]) / 2, 0},
        {"down arrow", (L.downArrow[0] + L.downArrow[1]) / 2, 1},
        {"the track below the thumb: a page", L.track[0] + 0.01f, 22},
        {"another page", L.track[0] + 0.01f, 43},
        {"the track above the thumb", L.track[1] - 0.01f, 22},
    };
    for (const Step &s : steps) {
        click(bar_x(), s.y);
        EXPECT_EQ(d.first, s.first) << s.what;
    }
    // The thumb dragged to the bottom shows the last page, and no further.
    float thumb_y = L.track[1] - (L.track[1] - L.track[0]) * 22.0f / 479.0f - 0.005f;
    FileDialogInput({bar_x(), thumb_y, 1, 0});
    FileDialogInput({bar_x(), -2.0f, 0, 0});
    FileDialogInput({bar_x(), -2.0f, -1, 0});
    EXPECT_EQ(d.first, 479);
    click(bar_x(), (L.downArrow[0] + L.downArrow[1]) / 2);
    EXPECT_EQ(d.first, 479);

    // The row under the pointer is chosen; a second press on it accepts.
    click(0.1f, row(0));
    EXPECT_EQ(d.selected, 479);
    EXPECT_EQ(DialogName(), "f478.mtk");
    EXPECT_FALSE(Keyboard().textEntryActive);
    click(0.1f, row(20));
    EXPECT_EQ(DialogName(), "f498.mtk");
    EXPECT_TRUE(g_accepted.empty());
    click(0.1f, row(20));
    EXPECT_FALSE(d.open);
    EXPECT_EQ(g_accepted, std::vector<std::string>{"f498.mtk"});
}

TEST_F(FileDialogTest, TypedNamesOkAndCancel)
{
    touch("show.mtk");
    open();
    // Only letters, digits, space, '-' and '"' are typed: the extension is
    // the dialog's.
    for (int code : {12, 27, 41, 16, 47, 8}) KeyEvent(code, 1);
    EXPECT_EQ(DialogName(), "SHOW-1.mtk");
    EXPECT_EQ(DialogRowAt(row(1)), -1) << "no row below the names";
    const DialogLayout &L = DialogGeometry();
    click((L.ok[0] + L.ok[2]) / 2, (L.ok[1] + L.ok[3]) / 2);
    EXPECT_FALSE(Dialog().open);
    EXPECT_FALSE(Keyboard().textEntryActive);
    EXPECT_EQ(g_accepted, std::vector<std::string>{"SHOW-1.mtk"});

    // A chosen row, then the typing box: typing again.
    open();
    click(0.1f, row(0));
    EXPECT_EQ(DialogName(), "show.mtk");
    click((L.typingBox[0] + L.typingBox[2]) / 2, (L.typingBox[1] + L.typingBox[3]) / 2);
    EXPECT_TRUE(Keyboard().textEntryActive);
    KeyEvent(11, 1);
    EXPECT_EQ(DialogName(), "A.mtk");
    click((L.cancel[0] + L.cancel[2]) / 2, (L.cancel[1] + L.cancel[3]) / 2);
    EXPECT_FALSE(Dialog().open);
    EXPECT_FALSE(Keyboard().textEntryActive);
    EXPECT_EQ(g_accepted.size(), 1u) << "Cancel calls nothing";
}

TEST_F(FileDialogTest, NamesLongerThanTheField)
{
    const std::string longer = std::string(200, 'x') + ".mtk";
    touch(longer);
    open();
    ASSERT_EQ(Dialog().names, std::vector<std::string>{longer}) << "listed whole";
    click(0.1f, row(0));
    EXPECT_EQ(DialogName(), longer);
    // The field shows as much of it as fits: the start of a chosen name, the
    // end of a typed one.
    const float *f = DialogGeometry().field;
    int fits = EditorTextFit(longer.c_str(), f[2] - f[0], false);
    EXPECT_GT(fits, 10);
    EXPECT_LT(fits, (int)longer.size());
    EXPECT_LE(EditorTextWidth(longer.substr(0, size_t(fits)).c_str()), f[2] - f[0]);
    EXPECT_EQ(EditorTextFit(longer.c_str(), f[2] - f[0], true), fits);
    click(0.1f, row(0));
    EXPECT_EQ(g_accepted, std::vector<std::string>{longer}) << "the whole name is used";
}
