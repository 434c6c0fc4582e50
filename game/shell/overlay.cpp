// Owns the overlay objects, the per-frame overlay update, the path dots, the
// statistics line and the channel's final routine.
#include "game/shell/overlay.h"

#include <cmath>
#include <cstdio>

#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/core/sys.h"
#include "engine/media/texture.h"
#include "engine/render/lfb.h"
#include "engine/render/sgl.h"
#include "engine/render/texmem.h"
#include "engine/scene/scene.h"
#include "game/choreography/camera_tracks.h"
#include "game/flight/targeting.h"
#include "game/shell/bitmap_font.h"
#include "game/shell/draw2d.h"
#include "game/shell/game_state.h"
#include "game/shell/mission_overlay.h"
#include "game/shell/picture.h"
#include "game/shell/radar.h"

namespace {

// Every overlay object and the compass get this same priority.
constexpr int kOverlayPriority = 100000;
// This intersection-mask value is what marks an object as kept across runs.
constexpr int kKeptAcrossRuns = 2;
constexpr int kScreenSpace = 2;
constexpr int kPathDotsTrack = 0;
// The path dots start kSamplesPerSegment samples per segment into track 0 and show kPathDotsShown
// samples from there. Segment 3, for example, shows samples 40 to 99.
constexpr int kSamplesPerSegment = 20;
constexpr int kPathDotsShown = 60;
constexpr float kPathDotSize = 3.0f;      // pixels: single-pixel dots vanish at a distance

// An empty definition and one instance of it, drawn last and kept across
// runs; its post-draw routine does the drawing.
GV_Obi *overlay_object(const char *name, int screenSpace, GV_ObiRoutine draw)
{
    GV_Obd *obd = nullptr;
    // The definition is opened and closed at once, which leaves an empty definition to
    // instantiate. If creation fails the function returns null, and CreateOverlayObjects ignores
    // that.
    GV_obd_open(name, &obd);
    GV_obd_close(obd);
    GV_Obi *obi = nullptr;
    if (GV_obi_create(obd, &obi) != 0) return nullptr;
    GV_obi_set_visible(obi, 1);
    GV_obi_set_priority(obi, kOverlayPriority);
    if (screenSpace) GV_obi_set_view_slot(obi, kScreenSpace);
    GV_obi_set_postdraw_routine(obi, draw);
    GV_obi_set_isect_mask(obi, kKeptAcrossRuns);
    GV_scn_add_object(game.view.scene, obi);
    return obi;
}

// The caller must hold the frame-buffer lock. Text goes on the row at y 477 and on rows 19 and 33.
void statistics_into(const GVL_LfbInfo &lfb)
{
    float frame = 0.0f;
    GV_sys_inq_frame_time(&frame);
    int counters[GV_STAT_COUNT] = {};
    GV_sys_inq_statistics(counters);
    char text[64];
    // Frames per second is the reciprocal of the frame time: 0.02 s prints 50. A zero frame time
    // prints 0 instead of dividing by zero.
    snprintf(text, sizeof text, "%d", frame > 0.0f ? (int)(1.0f / frame) : 0);
    BitmapTextInto(lfb, 10, 477, text);
    BitmapTextInto(lfb, 30, 477, "fps");
    BitmapTextInto(lfb, 110, 477, "polygons drawn:");
    snprintf(text, sizeof text, "%d", counters[GV_STAT_POLYGONS_DRAWN]);
    BitmapTextInto(lfb, 235, 477, text);
    BitmapTextInto(lfb, 330, 477, "polygons total:");
    snprintf(text, sizeof text, "%d", counters[GV_STAT_POLYGONS_TOTAL]);
    BitmapTextInto(lfb, 455, 477, text);
    snprintf(text, sizeof text, "TexMem : %d", (int)GVL_texmem_inq_free(0));
    BitmapTextInto(lfb, 500, 477, text);
    const Observer &o = game.observer;
    const char *position[3] = {"Xobs=%f", "Yobs=%f", "Zobs=%f"};
    const char *angles[3] = {"Aobs = %f", "Bobs = %f", "Cobs = %f"};
    // Position and angle share three columns: the position on row 19 and the angles on row 33.
    const int column[3] = {145, 270, 390};
    for (int k = 0; k < 3; k++) {
        snprintf(text, sizeof text, position[k], o.position[k]);
        BitmapTextInto(lfb, column[k], 19, text);
        snprintf(text, sizeof text, angles[k], o.angles[k]);
        BitmapTextInto(lfb, column[k], 33, text);
    }
}

} // namespace

void CreateOverlayObjects()
{
    overlay_object("HUD2D", 1, InGameOverlay);
    overlay_object("HUD3D", 0, PathDots);
    // The target and radar lists start empty, as OverlayUpdate leaves them after every frame.
    ClearTargets();
    ClearRadar();
}

void CreateHud3D()
{
    GV_Obi *hud = nullptr;
    // Each object is configured only when its definition is found. A missing definition simply
    // leaves that object out.
    if (GV_obi_create_by_name("NEW_HUD3D", &hud) == 0) {
        GV_obi_set_name(hud, "NEW_HUD3D");
        GV_obi_set_priority(hud, kOverlayPriority);
        GV_obi_set_view_slot(hud, kScreenSpace);
        GV_obi_set_visible(hud, 1);
        GV_scn_add_object(game.view.scene, hud);
        GV_obi_set_isect_mask(hud, kKeptAcrossRuns);
        GV_Obi *vid = nullptr;
        GV_obi_inq_by_path(hud, ".../vid", &vid);
        // The "vid" sub-object under the overlay is switched off when it exists.
        if (vid) GV_obi_set_active(vid, 0);
    }
    GV_Obi *compass = nullptr;
    if (GV_obi_create_by_name("COMPASS", &compass) == 0) {
        const float scale[3] = {0.004f, 0.004f, 0.004f}, position[3] = {0.81f, -0.76f, -0.7f};
        GV_obi_set_priority(compass, kOverlayPriority);
        GV_obi_set_scaling(compass, scale);
        GV_obi_set_position(compass, position);
        GV_obi_set_view_slot(compass, kScreenSpace);
        GV_obi_set_sim_routine(compass, CompassStep);
        GV_obi_set_visible(compass, 1);
        GV_scn_add_object(game.view.scene, compass);
        GV_obi_set_isect_mask(compass, kKeptAcrossRuns);
    }
}

int CompassStep(GV_Obi *obi, void *)
{
    // The heading passes through unchanged, while pitch and roll are rotated by the heading.
    // Heading 0 gives (p, 0, r); heading pi/2 gives (-r, h, p).
    const float p = game.observer.angles[0], h = game.observer.angles[1], r = game.observer.angles[2];
    const float ch = std::cos(h), sh = std::sin(h);
    const float rotation[3] = {p * ch - r * sh, h, r * ch + p * sh};
    GV_obi_set_rotation(obi, rotation);
    return 0;
}

void OverlayUpdate()
{
    // Targets are selected and the radar is drawn from this frame's reports. The lock then steps,
    // and both lists are cleared so the next frame collects afresh.
    Begin2D();
    SelectTarget();
    int reports = 0;
    const RadarEntry *radar = RadarReports(&reports);
    DrawRadar(radar, reports);
    LockStep();
    ClearTargets();
    ClearRadar();
}

void DrawStatistics()
{
    GVL_LfbInfo lfb;
    // When the back buffer cannot be locked nothing is drawn and the colour is left unchanged.
    if (GVL_lfb_lock(GVL_LFB_BACK, &lfb) != 0) return;
    SetBitmapColour(252, 120, 0);
    statistics_into(lfb);
    GVL_lfb_unlock();
}

int ChannelFinalRoutine(GV_Chn *, void *)
{
    // (The sound effects' per-frame update runs here once they exist.)
    if (game.run.helpOn) ShowPicture("..\\junk\\help.bin", 0);
    // (The centre screen sends its network frame here once the network
    // exists.)
    return 0;
}

int PathDots(GV_Obi *, void *)
{
    if (!game.options.buoysOn) return 0;
    // A segment of 0 counts as 1, so first is never negative.
    int n = game.run.pathSegment ? game.run.pathSegment : 1;
    int first = kSamplesPerSegment * (n - 1);
    // Lighting and texturing are off so the dots show their flat red. The point size goes back to
    // 1 afterwards.
    sgl::glDisable(GL_LIGHTING);
    GV_txr_set_current(nullptr);
    sgl::glPointSize(kPathDotSize);
    sgl::glColor4f(1.0f, 0.0f, 0.0f, 0.8f);
    sgl::glBegin(GL_POINTS);
    for (int i = first; i < first + kPathDotsShown; i++)
        if (const float *p = CameraTrackPosition(kPathDotsTrack, i)) sgl::glVertex3fv(p);
    sgl::glEnd();
    sgl::glPointSize(1.0f);
    return 0;
}
