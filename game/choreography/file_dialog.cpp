// Owns the file dialog: its listing, input and drawing.
#include "game/choreography/file_dialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/cmd/filespec.h"
#include "game/choreography/editor_text.h"
#include "game/flight/keyboard.h"
#include "game/shell/draw2d.h"

namespace fs = std::filesystem;

namespace {

// Rectangles are {x0, y0, x1, y1} in normalised units; the arrow and track entries are y ranges on
// the scroll bar's x range.
constexpr DialogLayout kLayout = {
    {-0.22f, -0.5f, 0.45f, 0.6f},        // list
    {-0.2f, -0.59f, 0.4f, -0.53f},       // name field
    {0.455f, 0.635f, 0.485f, 0.675f},    // typing box
    {-0.15f, -0.67f, 0.05f, -0.61f},     // OK
    {0.15f, -0.67f, 0.35f, -0.61f},      // Cancel
    -0.252f, -0.22f,                     // scroll bar x
    {0.55f, 0.6f},                       // up arrow
    {-0.5f, -0.45f},                     // down arrow
    {-0.449f, 0.55f},                    // track between them
};
// However many names there are, the thumb is never shorter than this.
constexpr float kMinThumb = 0.03f;

constexpr float kPanel[4] = {-0.3f, -0.72f, 0.55f, 0.72f};
constexpr float kPanelFill[4] = {0.5f, 0.5f, 0.5f, 0.92f};
constexpr float kListFill[4] = {0.95f, 0.95f, 0.95f, 0.95f};
constexpr float kSelectedFill[4] = {0.25f, 0.35f, 0.75f, 1.0f};
constexpr float kBarFill[4] = {0.7f, 0.7f, 0.7f, 1.0f};
constexpr float kThumbFill[4] = {0.4f, 0.4f, 0.4f, 1.0f};
constexpr float kButtonFill[4] = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kTextInset = 0.012f;

FileDialog g_dialog = {};

// Compares only the text after the last dot, ignoring case. "a.TRK" matches "trk", while "trk" (no
// dot) and "a.trks" (wrong length) do not.
bool has_extension(const std::string &name, const std::string &ext)
{
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot - 1 != ext.size()) return false;
    for (size_t i = 0; i < ext.size(); i++)
        if (tolower((unsigned char)name[dot + 1 + i]) != tolower((unsigned char)ext[i])) return false;
    return true;
}

std::vector<std::string> list_directory(const char *directory, const std::string &ext)
{
    std::vector<std::string> names;
    std::error_code ec;
    // An error opening the directory or stepping through it ends the listing, so an unreadable
    // directory gives an empty list.
    fs::directory_iterator it(GVU_efs_native_path(directory), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (it->is_regular_file(ec) && has_extension(name, ext)) names.push_back(name);
    }
    // Sorting comes before the cut, so the 500 names kept are the first in sorted order.
    std::sort(names.begin(), names.end());
    if (names.size() > size_t(kDialogMaxFiles)) names.resize(size_t(kDialogMaxFiles));
    return names;
}

// The highest first row that still fills the list: 30 names give 9, and 21 or fewer give 0.
int last_first() { return std::max(0, (int)g_dialog.names.size() - kDialogRows); }

void scroll_to(int first) { g_dialog.first = std::clamp(first, 0, last_first()); }

// The thumb's extent on the track, top and bottom.
void thumb(float *top, float *bottom)
{
    const float lo = kLayout.track[0], hi = kLayout.track[1], span = hi - lo;
    int count = (int)g_dialog.names.size();
    // When every name fits, the thumb covers the whole track.
    if (count <= kDialogRows) {
        *top = hi;
        *bottom = lo;
        return;
    }
    // The track spans 0.55 + 0.449 = 0.999. With 42 names the thumb is 0.999 * 21 / 42 = 0.4995
    // long, and its top moves down from 0.55 by 0.4995 * first / 21.
    float length = std::max(kMinThumb, span * float(kDialogRows) / float(count));
    *top = hi - (span - length) * float(g_dialog.first) / float(last_first());
    *bottom = *top - length;
}

// The first visible row that puts the thumb's middle at y.
void drag_thumb(float y)
{
    float top, bottom;
    thumb(&top, &bottom);
    float length = top - bottom, room = kLayout.track[1] - kLayout.track[0] - length;
    if (room <= 0.0f) return;
    // `along` runs from 0 with the thumb at the top to 1 at the bottom. Values outside that range
    // are clamped by scroll_to.
    float along = (kLayout.track[1] - length * 0.5f - y) / room;
    scroll_to((int)std::lround(along * float(last_first())));
}

void accept()
{
    // The name and routine are read before closing. CloseFileDialog clears `typing`, so DialogName
    // called afterwards would return the chosen name instead of the typed one.
    std::string name = DialogName();
    FileDialogRoutine routine = g_dialog.routine;
    CloseFileDialog();
    // The routine runs with the dialog already closed, so it may open the dialog again.
    if (routine) routine(name.c_str());
}

void start_typing()
{
    g_dialog.typing = 1;
    StartTextEntry();
}

void choose_row(int row)
{
    // Clicking the already selected row accepts it. Clicking any other row selects it and leaves
    // typing mode.
    if (row == g_dialog.selected) {
        accept();
        return;
    }
    g_dialog.selected = row;
    g_dialog.chosen = g_dialog.names[size_t(row)];
    g_dialog.typing = 0;
    EndTextEntry();
}

bool in_bar(const PointerInput &in) { return in.x > kLayout.barX0 && in.x < kLayout.barX1; }

void scroll_bar_press(float y)
{
    float top, bottom;
    thumb(&top, &bottom);
    // Checked in this order: the arrows step one row, a press on the track above or below the
    // thumb pages by 21 rows, and a press on the thumb starts a drag.
    if (y > kLayout.upArrow[0] && y < kLayout.upArrow[1]) scroll_to(g_dialog.first - 1);
    else if (y > kLayout.downArrow[0] && y < kLayout.downArrow[1]) scroll_to(g_dialog.first + 1);
    else if (y >= top && y < kLayout.track[1]) scroll_to(g_dialog.first - kDialogRows);
    else if (y <= bottom && y > kLayout.track[0]) scroll_to(g_dialog.first + kDialogRows);
    else if (y > bottom && y < top) g_dialog.draggingThumb = 1;
}

// Normalised rectangle to the 640 x 480 pixels of the clip.
void clip_to(const float r[4])
{
    // Maps -1..1 onto 0..640 across and 0..480 up, rounding outward so the whole rectangle stays
    // inside the clip.
    int x0 = (int)std::floor((r[0] + 1.0f) * 320.0f), y0 = (int)std::floor((r[1] + 1.0f) * 240.0f);
    int x1 = (int)std::ceil((r[2] + 1.0f) * 320.0f), y1 = (int)std::ceil((r[3] + 1.0f) * 240.0f);
    ClipToScreenRect(x0, y0, x1 - x0, y1 - y0);
}

// The baseline that centres a capital's height between bottom and top.
float baseline_in(float bottom, float top) { return (top + bottom - EditorTextAscent()) * 0.5f; }

void draw_arrow(const float range[2], bool up)
{
    const float r[4] = {kLayout.barX0, range[0], kLayout.barX1, range[1]};
    DrawBevelled(r, kButtonFill);
    float mx = (r[0] + r[2]) * 0.5f, inset = 0.008f;
    const float tip = up ? r[3] - inset : r[1] + inset, base = up ? r[1] + inset : r[3] - inset;
    // The triangle is drawn as a quad whose last two corners are both the tip.
    const float q[4][2] = {{r[0] + inset, base}, {r[2] - inset, base}, {mx, tip}, {mx, tip}};
    FillQuad(q, kBlack);
}

void draw_list()
{
    const DialogLayout &L = kLayout;
    DrawBevelled(L.list, kListFill);
    int saved[4];
    // The clip is saved and restored around the list, so a long name is cut off at the list's
    // edge.
    SaveClip(saved);
    clip_to(L.list);
    for (int k = 0; k < kDialogRows; k++) {
        int row = g_dialog.first + k;
        if (row >= (int)g_dialog.names.size()) break;
        // Row k hangs below the list's top edge, 0.052 units per row.
        float top = L.list[3] - float(k) * kDialogRowHeight, bottom = top - kDialogRowHeight;
        const float *colour = kBlack;
        if (row == g_dialog.selected) {
            FillRect(L.list[0], bottom, L.list[2], top, kSelectedFill);
            colour = kWhite;
        }
        EditorText(g_dialog.names[size_t(row)].c_str(), L.list[0] + kTextInset, baseline_in(bottom, top), colour);
    }
    RestoreClip(saved);
}

void draw_scroll_bar()
{
    const float track[4] = {kLayout.barX0, kLayout.track[0], kLayout.barX1, kLayout.track[1]};
    FillRect(track[0], track[1], track[2], track[3], kBarFill);
    float top, bottom;
    thumb(&top, &bottom);
    const float t[4] = {kLayout.barX0, bottom, kLayout.barX1, top};
    DrawBevelled(t, kThumbFill);
    draw_arrow(kLayout.upArrow, true);
    draw_arrow(kLayout.downArrow, false);
}

// The name field: a long name shows its start, or while typing its end.
void draw_name_field()
{
    const float *f = kLayout.field;
    DrawBevelled(f, kListFill);
    // While typing, the field shows the keyboard buffer with "_" as its cursor.
    std::string name = g_dialog.typing ? std::string(Keyboard().textBuffer) + "_" : g_dialog.chosen;
    float room = f[2] - f[0] - 2.0f * kTextInset;
    int fit = EditorTextFit(name.c_str(), room, g_dialog.typing);
    // While typing, the end of a long text is kept so the cursor stays visible. Otherwise the
    // start is shown.
    std::string shown = g_dialog.typing ? name.substr(name.size() - size_t(fit)) : name.substr(0, size_t(fit));
    int saved[4];
    SaveClip(saved);
    clip_to(f);
    EditorText(shown.c_str(), f[0] + kTextInset, baseline_in(f[1], f[3]), kBlack);
    RestoreClip(saved);
}

void draw_labelled(const float r[4], const char *label)
{
    DrawBevelled(r, kButtonFill);
    EditorText(label, (r[0] + r[2] - EditorTextWidth(label)) * 0.5f, baseline_in(r[1], r[3]), kBlack);
}

} // namespace

const FileDialog &Dialog() { return g_dialog; }

const DialogLayout &DialogGeometry() { return kLayout; }

void OpenFileDialog(const char *title, const char *directory, const char *extension, FileDialogRoutine routine)
{
    // Resetting the whole struct clears the scroll position, the chosen name and the drag.
    g_dialog = FileDialog{};
    g_dialog.title = title;
    g_dialog.directory = directory;
    g_dialog.extension = extension;
    g_dialog.names = list_directory(directory, extension);
    g_dialog.selected = -1;
    g_dialog.routine = routine;
    g_dialog.open = 1;
    // The dialog always opens in typing mode.
    start_typing();
}

void CloseFileDialog()
{
    // Text entry is ended only when the dialog was open, so closing it twice ends entry once.
    if (g_dialog.open) EndTextEntry();
    g_dialog.open = 0;
    g_dialog.typing = 0;
    g_dialog.draggingThumb = 0;
}

std::string DialogName()
{
    if (!g_dialog.typing) return g_dialog.chosen;
    std::string typed = Keyboard().textBuffer;
    // "boat" becomes "boat.trk" when the extension is "trk". An empty text stays empty, and a text
    // with a dot anywhere is kept as typed.
    if (!typed.empty() && typed.find('.') == std::string::npos) typed += "." + g_dialog.extension;
    return typed;
}

int DialogRowAt(float y)
{
    const float *list = kLayout.list;
    if (!(y > list[1] && y < list[3])) return -1;
    // For example y = 0.5 gives (0.6 - 0.5) / 0.052 = 1.92, which is row k = 1.
    int k = (int)((list[3] - y) / kDialogRowHeight);
    if (k < 0 || k >= kDialogRows) return -1;
    int row = g_dialog.first + k;
    return row < (int)g_dialog.names.size() ? row : -1;
}

void FileDialogInput(const PointerInput &in)
{
    if (!g_dialog.open) return;
    // While the thumb is being dragged, every frame moves it until the left button's release edge
    // (-1) arrives.
    if (g_dialog.draggingThumb) {
        if (in.left == -1) g_dialog.draggingThumb = 0;
        else drag_thumb(in.y);
        return;
    }
    // Apart from dragging, only a left press edge does anything.
    if (in.left != 1) return;
    const DialogLayout &L = kLayout;
    // The bar is tested first: it lies just left of the list, from the down arrow's bottom to the
    // up arrow's top.
    if (in_bar(in) && in.y > L.downArrow[0] && in.y < L.upArrow[1]) {
        scroll_bar_press(in.y);
    } else if (Inside(L.list, in.x, in.y)) {
        int row = DialogRowAt(in.y);
        if (row >= 0) choose_row(row);
    } else if (Inside(L.ok, in.x, in.y)) {
        accept();
    } else if (Inside(L.cancel, in.x, in.y)) {
        CloseFileDialog();
    } else if (Inside(L.typingBox, in.x, in.y)) {
        start_typing();
    }
}

void DrawFileDialog()
{
    if (!g_dialog.open) return;
    DrawBevelled(kPanel, kPanelFill);
    // The title line reads, for example, "Load  tracks  *.trk".
    std::string title = g_dialog.title + "  " + g_dialog.directory + "  *." + g_dialog.extension;
    EditorText(title.c_str(), kLayout.list[0], baseline_in(0.61f, 0.7f), kWhite);
    draw_list();
    draw_scroll_bar();
    draw_name_field();
    const float *t = kLayout.typingBox;
    DrawBevelled(t, g_dialog.typing ? kListFill : kButtonFill);
    // A vertical caret is drawn in the middle of the typing box.
    const float caret = (t[0] + t[2]) * 0.5f;
    DrawLine(caret, t[1] + 0.008f, caret, t[3] - 0.008f, kBlack);
    draw_labelled(kLayout.ok, "OK");
    draw_labelled(kLayout.cancel, "Cancel");
}
