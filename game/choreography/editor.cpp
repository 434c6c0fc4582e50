// Owns the editor's widgets, what each control does, and the editor's input
// and drawing of a frame.
#include "game/choreography/editor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/scene/channel.h"
#include "game/choreography/file_dialog.h"
#include "game/choreography/metatrack.h"
#include "game/choreography/vcr_bar.h"
#include "game/choreography/vcr_player.h"
#include "game/flight/keyboard.h"
#include "game/shell/draw2d.h"
#include "game/shell/game_state.h"

namespace {

// Fill of the VCR buttons and of the metatrack button.
constexpr float kVcrFill[4] = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr float kTrackFill[4] = {0.8f, 0.5f, 0.4f, 0.7f};
// Text colour of the Record button.
constexpr float kRecordRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
// Insets of the play triangle and the stop square inside their button rectangles.
constexpr float kTriangleInset = 0.015f;
constexpr float kSquareInset = 0.02f;
constexpr float kPointerFill[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kPointerOutline[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// All editor widgets plus the mouse buttons of the last frame, which ReadEditorPointer needs to
// find presses and releases.
struct Editor {
    ButtonList vcr, tracks;
    MenuSet menus;
    uint32_t lastMouse = 0;
};
Editor g_editor;

bool idle() { return Vcr().state == kVcrIdle; }

// The VCR buttons' icons.
void play_icon(const float r[4], const float rgba[4])
{
    // The triangle is drawn as a quad with its tip vertex given twice, pointing right at the
    // rectangle's vertical middle.
    const float x0 = r[0] + kTriangleInset, x1 = r[2] - kTriangleInset;
    const float y0 = r[1] + kTriangleInset, y1 = r[3] - kTriangleInset;
    const float q[4][2] = {{x0, y1}, {x0, y0}, {x1, (y0 + y1) * 0.5f}, {x1, (y0 + y1) * 0.5f}};
    FillQuad(q, rgba);
}

void stop_icon(const float r[4], const float rgba[4])
{
    FillRect(r[0] + kSquareInset, r[1] + kSquareInset, r[2] - kSquareInset, r[3] - kSquareInset, rgba);
}

// --- enabling ---------------------------------------------------------------

// An actor track can be recorded once it has a kind; the player's always.
bool track_recordable(int track)
{
    // Track 0 is the camera track and counts as recordable whenever it exists.
    const VcrTrack *t = TrackAt(track);
    return t && (track == 0 || TrackKind(*t) != VCR_KIND_NONE);
}

// A button is enabled by clearing its kButtonDisabled flag.
void enable(const char *button, bool on) { SetButtonFlag(&g_editor.vcr, button, kButtonDisabled, !on); }

// Play needs an idle VCR and records on track 0.
void enable_play() { enable("Play", idle() && TrackHasRecords(0)); }

// Record needs an idle VCR and a recordable current track.
void enable_record() { enable("Record", idle() && track_recordable(CurrentTrackIndex())); }

void set_item(MenuItem *item, bool enabled)
{
    item->flags = enabled ? item->flags & ~kItemDisabled : item->flags | kItemDisabled;
}

// Menu enabling hooks get the item and the menu's track; needs_kind and always_recordable also
// update the Record button.
void needs_records(MenuItem *item, int track) { set_item(item, TrackHasRecords(track)); }

void needs_kind(MenuItem *item, int track)
{
    bool ok = track_recordable(track);
    set_item(item, ok);
    enable("Record", ok && idle());
}

void always_recordable(MenuItem *item, int)
{
    set_item(item, true);
    enable("Record", idle());
}

// --- the VCR's transport --------------------------------------------------

void start_playing(int all)
{
    // Transport requests are ignored unless the VCR is idle; while playing, Record is off and Stop
    // is on.
    if (!idle()) return;
    enable("Record", false);
    enable("Stop", true);
    ArmPlay(all);
}

void start_recording()
{
    if (!idle()) return;
    enable("Play", false);
    enable("Stop", true);
    ArmRecord();
}

// Play and Record are judged again only after StopVcr, so they see the VCR's state after stopping.
void stop()
{
    enable("Stop", false);
    StopVcr();
    enable_play();
    enable_record();
}

void select_vcr(const char *name)
{
    Button *b = FindButton(&g_editor.vcr, name);
    if (b) SelectInGroup(&g_editor.vcr, b);
}

void vcr_click(Button *b)
{
    // Play from the VCR buttons calls ArmPlay(1), as the camera track and the metatrack do.
    if (b->name == "Play") start_playing(1);
    else if (b->name == "Record") start_recording();
    else if (b->name == "Stop") stop();
}

void selection_loop(Button *b)
{
    // When SetSelectionLoop refuses, the Loop button's On flag is cleared again.
    if (!SetSelectionLoop(b->flags & kButtonOn)) b->flags &= ~kButtonOn;
}

void edit_click(Button *b)
{
    // Dispatches on the first letter of the button's name; the copy button's name is lowercase so
    // it differs from Cut.
    switch (b->name[0]) {
    case 'C': CutTrack(); break;
    case 'c': CopyTrack(); break;
    case 'I': SetMarkIn(); break;
    case 'O': SetMarkOut(); break;
    case 'P': PasteTrack(); break;
    case 'S': selection_loop(b); break;
    default: break;
    }
    // Edits can change whether track 0 has records, so Play is judged again when idle.
    if (idle()) enable_play();
}

// --- the track column -----------------------------------------------------

int track_of(const Button &b) { return atoi(b.name.c_str() + 3); }

void open_menu_beside(const Button &b, const char *menu, int context)
{
    OpenMenu(&g_editor.menus, menu, b.rect[2], b.rect[3], b.rect[0], context);
}

void metatrack_click(Button *b) { open_menu_beside(*b, "Metatrack", 0); }

void track_click(Button *b)
{
    // The track number is read from the name after "trk": "trk07" gives 7, and the track goes to
    // the menu as its context.
    int track = track_of(*b);
    SetCurrentTrack(track);
    // Track 0 gets the camera menu, which has no TYPE or EDIT item.
    open_menu_beside(*b, track == 0 ? "Track_Camera" : "Track", track);
}

// The track that the type menu changes: the first actor track whose button
// is on.
int selected_actor_track()
{
    // Returns -1 when no actor track's button is on.
    for (int i = 1; i < kVcrTracks; i++) {
        char name[8];
        snprintf(name, sizeof name, "trk%02d", i);
        const Button *b = FindButton(&g_editor.tracks, name);
        if (b && (b->flags & kButtonOn)) return i;
    }
    return -1;
}

void relabel(int track)
{
    char name[8];
    snprintf(name, sizeof name, "trk%02d", track);
    Button *b = FindButton(&g_editor.tracks, name);
    const VcrTrack *t = TrackAt(track);
    // Track 0 keeps its CAMERA label.
    if (b && t && track > 0) b->label = TrackLabel(track, TrackKind(*t));
}

// --- menu actions ---------------------------------------------------------

void metatrack_loaded(const char *name)
{
    // A metatrack that fails to load changes nothing; one that loads gets a fresh scene and a
    // refreshed editor.
    if (MetatrackLoad(name) != 0) return;
    VcrFreshScene();
    EditorRefresh();
}

void metatrack_saved(const char *name) { MetatrackSave(name); }

void track_loaded(const char *name)
{
    if (TrackLoad(name) != 0) return;
    int track = CurrentTrackIndex();
    // Only track 0's records decide Play, so Play is judged only for it.
    relabel(track);
    if (track == 0) enable_play();
    enable_record();
}

void track_saved(const char *name) { TrackSave(name); }

void new_metatrack(MenuItem *, int)
{
    if (!idle()) return;
    // A new metatrack is made for the world chosen in the options.
    MetatrackNew(game.options.world);
    VcrFreshScene();
    EditorRefresh();
}

void load_metatrack(MenuItem *, int) { OpenFileDialog("Load", kTrackDirectory, "mtk", metatrack_loaded); }
void save_metatrack(MenuItem *, int) { OpenFileDialog("Save", kTrackDirectory, "mtk", metatrack_saved); }
void load_track(MenuItem *, int) { OpenFileDialog("Load", kTrackDirectory, "trk", track_loaded); }
void save_track(MenuItem *, int) { OpenFileDialog("Save", kTrackDirectory, "trk", track_saved); }

void play_metatrack(MenuItem *, int)
{
    if (!idle()) return;
    select_vcr("Play");
    start_playing(1);
}

void play_track(MenuItem *, int track)
{
    if (!idle()) return;
    select_vcr("Play");
    // The camera track plays with ArmPlay(1), an actor track with ArmPlay(0).
    start_playing(track == 0 ? 1 : 0);
}

void record_track(MenuItem *, int)
{
    if (!idle()) return;
    select_vcr("Record");
    start_recording();
}

// The track is shown from its start, the VCR stopped.
void edit_track(MenuItem *, int)
{
    // The VCR is stopped first, then the play head and the bar go back to the start.
    select_vcr("Stop");
    stop();
    Vcr().playHead = 0.0f;
    VcrBarReset();
}

void choose_type(MenuItem *item, int)
{
    int track = selected_actor_track();
    VcrTrack *t = TrackAt(track);
    if (!t) return;
    // The item's key digit picks one bit: '1' gives 0x10000 >> 16 = 1, '2' gives 2, '3' gives 4
    // and '4' gives 8.
    int kind = (0x8000 << (item->key - '0')) >> 16;
    if (TrackKind(*t) == kind) return;
    // The header is rebuilt with the new kind and the track's own world.
    t->header = TrackHeader(kind, TrackWorld(*t));
    relabel(track);
    enable_record();
}

// --- building -------------------------------------------------------------

void build_vcr_list()
{
    ButtonList &l = g_editor.vcr;
    const float play[4] = {6, 5, 23, 20}, stop_[4] = {24, 5, 41, 20}, record[4] = {42, 5, 59, 20};
    AddButton(&l, "Play", nullptr, 13, play, kVcrFill, "GroupVcr", vcr_click, play_icon);
    AddButton(&l, "Stop", nullptr, 15, stop_, kVcrFill, "GroupVcr", vcr_click, stop_icon);
    // Record shares the triangle icon and is told apart by its red text.
    Button &rec = AddButton(&l, "Record", nullptr, 5, record, kVcrFill, "GroupVcr", vcr_click, play_icon);
    memcpy(rec.textColour, kRecordRed, sizeof rec.textColour);
    const float loop[4] = {64, 21, 115, 31}, in[4] = {64, 5, 88, 20}, out[4] = {89, 5, 115, 20};
    const float cut[4] = {118, 25, 154, 40}, copy[4] = {158, 25, 194, 40}, paste[4] = {198, 25, 234, 40};
    // The edit buttons have no group, unlike the three transport buttons that share GroupVcr.
    AddButton(&l, "Selection", "Loop", 5, loop, kVcrFill, nullptr, edit_click);
    AddButton(&l, "In", "In", 1, in, kVcrFill, nullptr, edit_click);
    AddButton(&l, "Out", "Out", 1, out, kVcrFill, nullptr, edit_click);
    AddButton(&l, "Cut", "Del", 1, cut, kVcrFill, nullptr, edit_click);
    AddButton(&l, "copy", "Copy", 1, copy, kVcrFill, nullptr, edit_click);
    AddButton(&l, "Paste", "Paste", 1, paste, kVcrFill, nullptr, edit_click);
}

void build_track_list()
{
    ButtonList &l = g_editor.tracks;
    const float meta[4] = {6, 459, 115, 474}, camera[4] = {10, 437, 86, 452};
    AddButton(&l, "Metatrack", "METATRACK", 7, meta, kVcrFill, "GroupMetaTrack", metatrack_click);
    AddButton(&l, "trk00", "CAMERA", 7, camera, kTrackFill, "GroupTrack", track_click);
    for (int i = 1; i < kVcrTracks; i++) {
        char name[8];
        snprintf(name, sizeof name, "trk%02d", i);
        // Actor tracks stack downward 21 apart: track 1 spans y 416 to 431, 21 below the camera
        // button's 437, and track 2 starts at 395.
        float y = float((19 - i) * 21 + 38);
        const float rect[4] = {10, y, 86, y + 15};
        AddButton(&l, name, TrackLabel(i, VCR_KIND_NONE).c_str(), 5, rect, kTrackFill, "GroupTrack", track_click);
    }
}

void build_menus()
{
    MenuSet &s = g_editor.menus;
    Menu &meta = AddMenu(&s, "Metatrack");
    AddMenuItem(&meta, "NEW", '1', new_metatrack);
    AddMenuItem(&meta, "LOAD", '2', load_metatrack);
    AddMenuItem(&meta, "SAVE", '3', save_metatrack);
    AddMenuItem(&meta, "PLAY", '4', play_metatrack);
    Menu &track = AddMenu(&s, "Track");
    // TYPE has no action; it opens the Selection_Track menu, whose items set the kind through
    // choose_type.
    AddMenuItem(&track, "TYPE", '1', nullptr, nullptr, "Selection_Track");
    AddMenuItem(&track, "LOAD", '2', load_track);
    AddMenuItem(&track, "SAVE", '3', save_track, needs_records);
    AddMenuItem(&track, "EDIT", '4', edit_track, needs_records);
    AddMenuItem(&track, "PLAY", '5', play_track, needs_records);
    AddMenuItem(&track, "RECORD", '6', record_track, needs_kind);
    Menu &camera = AddMenu(&s, "Track_Camera");
    AddMenuItem(&camera, "LOAD", '2', load_track);
    AddMenuItem(&camera, "SAVE", '3', save_track, needs_records);
    AddMenuItem(&camera, "PLAY", '5', play_track, needs_records);
    // The camera track can always be recorded.
    AddMenuItem(&camera, "RECORD", '6', record_track, always_recordable);
    Menu &type = AddMenu(&s, "Selection_Track");
    AddMenuItem(&type, "PLAYER", '1', choose_type);
    AddMenuItem(&type, "PLANE", '2', choose_type);
    AddMenuItem(&type, "HELICO", '3', choose_type);
    AddMenuItem(&type, "TANK", '4', choose_type);
}

// Gives 1 on a press, -1 on a release and 0 when the bit did not change.
int edge(uint32_t now, uint32_t before, uint32_t bit)
{
    if ((now & bit) && !(before & bit)) return 1;
    if (!(now & bit) && (before & bit)) return -1;
    return 0;
}

void cycle_display()
{
    int &mode = Vcr().displayMode;
    // Cycles through three modes; full is replaced by controls while the VCR is not idle.
    mode = (mode + 1) % 3;
    if (mode == kDisplayFull && !idle()) mode = kDisplayControls;
}

void draw_pointer(float x, float y)
{
    // An arrow with its tip at the pointer, drawn as a quad with one vertex given twice, then
    // outlined.
    const float q[4][2] = {{x, y}, {x, y - 0.04f}, {x + 0.025f, y - 0.029f}, {x + 0.025f, y - 0.029f}};
    FillQuad(q, kPointerFill);
    DrawLine(x, y, x, y - 0.04f, kPointerOutline);
    DrawLine(x, y - 0.04f, x + 0.025f, y - 0.029f, kPointerOutline);
    DrawLine(x + 0.025f, y - 0.029f, x, y, kPointerOutline);
}

} // namespace

int EditorSetup()
{
    // The lists and menus are rebuilt from empty before EditorRefresh, which looks up the track
    // buttons.
    g_editor = Editor{};
    build_vcr_list();
    build_track_list();
    build_menus();
    VcrBarReset();
    CloseFileDialog();
    EditorRefresh();
    return 0;
}

void EditorShutdown()
{
    // The dialog is closed before the widgets are cleared.
    CloseFileDialog();
    g_editor = Editor{};
}

PointerInput ReadEditorPointer()
{
    float xy[2] = {};
    GV_chn_inq_pointer(game.view.channel, xy);
    // Edges are found against the previous call's buttons, so this is read once a frame.
    uint32_t mouse = Keyboard().mouseButtons;
    PointerInput in = {xy[0], xy[1], edge(mouse, g_editor.lastMouse, kMouseLeft),
                       edge(mouse, g_editor.lastMouse, kMouseRight)};
    g_editor.lastMouse = mouse;
    return in;
}

void EditorInput(const PointerInput &pointer)
{
    PointerInput in = pointer;
    // An open file dialog takes all input.
    if (Dialog().open) {
        FileDialogInput(in);
        return;
    }
    // Each handler gets the click fields by address, so a change one makes is what the handlers
    // after it see; menus come first.
    MenusInput(&g_editor.menus, in, &in.left, &in.right);
    int mode = Vcr().displayMode;
    // Track buttons take input only in full mode, the VCR buttons in full or controls mode, and
    // the bar only while idle.
    if (mode == kDisplayFull) ButtonListInput(&g_editor.tracks, in, &in.left);
    if (mode == kDisplayFull || mode == kDisplayControls) {
        ButtonListInput(&g_editor.vcr, in, &in.left);
        if (idle()) VcrBarInput(in, &in.left);
    }
    // A right press cycles the display mode.
    if (in.right == 1) cycle_display();
    // While the VCR is not idle the bar follows it.
    if (!idle()) VcrBarFollow();
}

void EditorOverlay()
{
    int mode = Vcr().displayMode;
    // Hidden mode draws nothing, not even the pointer.
    if (mode == kDisplayHidden) return;
    Begin2D();
    if (Dialog().open) {
        DrawFileDialog();
    } else {
        if (mode == kDisplayFull) DrawButtonList(g_editor.tracks);
        DrawVcrBar();
        DrawButtonList(g_editor.vcr);
        DrawMenus(g_editor.menus);
    }
    float xy[2] = {};
    GV_chn_inq_pointer(game.view.channel, xy);
    // The pointer is drawn last, over the dialog too.
    draw_pointer(xy[0], xy[1]);
}

void EditorRefresh()
{
    int count = (int)CurrentMetatrack().tracks.size();
    for (int i = 0; i < kVcrTracks; i++) {
        char name[8];
        snprintf(name, sizeof name, "trk%02d", i);
        // Only tracks that the current metatrack has get shown buttons.
        SetButtonFlag(&g_editor.tracks, name, kButtonShown, i < count);
        relabel(i);
    }
    char current[8];
    snprintf(current, sizeof current, "trk%02d", CurrentTrackIndex());
    // The current track's button is selected in its group.
    if (Button *b = FindButton(&g_editor.tracks, current)) SelectInGroup(&g_editor.tracks, b);
    enable_play();
    enable_record();
}

// Accessors for the editor's widgets.
ButtonList &VcrButtons() { return g_editor.vcr; }
ButtonList &TrackButtons() { return g_editor.tracks; }
MenuSet &EditorMenus() { return g_editor.menus; }
