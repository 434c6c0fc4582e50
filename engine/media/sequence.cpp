/*
 * Sequence definitions and the sim data of their instances: GVU_ani_create opens a definition,
 * registers a zeroed GVU_Ani template as its sim data, and records the definition–template pair in
 * g_ani. GVU_ani_add_frame finds the template through that pair and appends textures to it. The
 * per-instance setters and inquiries reach an instance's GVU_Ani through ani_of, which checks the
 * kind tag. Each engine frame, ani_step advances `current` and counts loops. ani_draw then draws a
 * unit square with frames[current] bound.
 */
#include "engine/media/sequence.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/kind.h"
#include "engine/core/message.h"
#include "engine/core/obi.h"
#include "engine/media/effect_util.h"
#include "engine/media/texture.h"
#include "engine/render/sgl.h"

namespace {

// Bounds the fixed frames array; GVU_ani_add_frame refuses the frame after this many.
constexpr int MAX_FRAMES = 1000;

} // namespace

// The sim data of a sequence instance: a plain block, copied from the
// definition's template when an instance is made.
struct GVU_Ani {
    // Checked by ani_of through GVI_kind_is, so sim data of another kind is never treated as a
    // sequence.
    uint32_t kind;  // GV_KIND_ANI
    int running;
    // 0 after GVU_ani_set_running(…, 1): the next step only shows frame 0 and resets the clock,
    // and does not advance.
    int started;
    int loops;
    // Completed loops since the start; the timed branch subtracts it to count only the wraps that
    // are new.
    int loops_done;
    // Compared exactly with -1.0f; GVU_ani_set_rate accepts only -1 or a positive rate.
    float rate;     // frames per second, -1 = one per engine frame
    // Multiplies the rate in the timed branch only; a per-engine-frame sequence ignores it.
    float speed;
    float elapsed;
    int frame_count;
    int current;
    GV_ObiRoutine end_routine;
    // Only [0] and [1] are used, as the square's width and height.
    float scale[3];
    GV_Txr *frames[MAX_FRAMES];
};

namespace {

struct SequenceModule {
    // Each sequence definition with its template (kept for the process:
    // instances of a freed definition may still hold copies).
    struct Entry {
        GV_Obd *obd;
        GVU_Ani *templ;
    };
    // Searched linearly by template_of and never shrunk, so a template pointer stays reachable.
    std::vector<Entry> definitions;
};
// Never destroyed: records stay reachable until the process ends.
SequenceModule &g_ani = *new SequenceModule;

// Null unless obd passes the kind check and is one of the definitions made by GVU_ani_create.
GVU_Ani *template_of(GV_Obd *obd)
{
    if (!GVI_kind_is(obd, GV_KIND_OBD)) return nullptr;
    for (const auto &e : g_ani.definitions)
        if (e.obd == obd) return e.templ;
    return nullptr;
}

// Null for an invalid instance or for sim data whose kind is not GV_KIND_ANI.
GVU_Ani *ani_of(GV_Obi *obi)
{
    int valid = 0;
    GV_obi_inq_valid(obi, &valid);
    if (!valid) return nullptr;
    GVU_Ani *a = (GVU_Ani *)GVI_obi_sim_data(obi);
    return GVI_kind_is(a, GV_KIND_ANI) ? a : nullptr;
}

// The sim routine: advances the sequence by one frame (rate -1) or by the
// frame time, counts its loops and ends it after the last one.
int ani_step(GV_Obi *obi, void *data)
{
    GVU_Ani *a = ani_of(obi);
    // The frame_count test keeps the modulo and division below away from zero.
    if (!a || !a->running || a->frame_count <= 0) return 0;
    if (!a->started) {
        // The first frame shows the first texture.
        a->started = 1;
        a->current = 0;
        a->elapsed = 0.0f;
        return 0;
    }
    int wraps;
    // One frame per call: with frame_count 4 and current 3, wraps = 4/4 = 1 and current becomes 0.
    if (a->rate == -1.0f) {
        wraps = (a->current + 1) / a->frame_count;
        a->current = (a->current + 1) % a->frame_count;
    } else {
        a->elapsed += GVI_effect_frame_time();
        // n counts frames from the start, so the frame index is n modulo the count. With rate 10,
        // speed 1 and elapsed 0.95, n = 9. With 4 frames, current is 1, and wraps is 2 minus
        // loops_done.
        long n = (long)(a->rate * a->speed * a->elapsed);
        if (n < 0) n = 0;
        a->current = (int)(n % a->frame_count);
        wraps = (int)(n / a->frame_count) - a->loops_done;
    }
    // A call that crosses no loop boundary ends here.
    if (wraps <= 0) return 0;
    a->loops_done += wraps;
    // A loop count of 0 ends at the first wrap, just as 1 does.
    if (a->loops != GVU_ANI_FOREVER && a->loops_done >= a->loops) {
        a->running = 0;
        if (a->end_routine) a->end_routine(obi, nullptr);  // last: it may free the instance
    }
    return 0;
}

// The pre-draw routine: shows the current frame's texture.
int ani_draw(GV_Obi *obi, void *)
{
    GVU_Ani *a = ani_of(obi);
    // Frames are drawn only while running; a stopped sequence shows nothing.
    if (!a || !a->running || a->current < 0 || a->current >= a->frame_count) return 0;
    GV_Txr *txr = a->frames[a->current];
    int defined = 0, transparent = 0;
    // A frame whose texture is not defined is skipped for this frame and is not drawn untextured.
    if (GV_txr_inq_defined(txr, &defined) != 0 || !defined) return 0;
    GV_txr_inq_transparent(txr, &transparent);
    GVI_effect_begin_drawing(transparent != 0);
    // White so that the texture's colours are shown as they are.
    sgl::glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    GV_txr_set_current(txr);
    // A unit square centred on the instance's origin in its z = 0 plane, scaled on x and y.
    static const float corner[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    static const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    sgl::glBegin(GL_POLYGON);
    for (int i = 0; i < 4; i++) {
        sgl::glTexCoord2fv(st[i]);
        sgl::glVertex3f(corner[i][0] * a->scale[0], corner[i][1] * a->scale[1], 0.0f);
    }
    sgl::glEnd();
    // Unbinds again so that later drawing is not textured with this frame.
    GV_txr_set_current(nullptr);
    GVI_effect_end_drawing();
    return 0;
}

// The file's root name: the last component without its extension.
std::string root_name(const char *path)
{
    // For "data/fire/f01.rgb" the result is "f01". For "a.b.c" it is "a.b". The dot > 0 test keeps
    // ".hidden" whole.
    std::string s(path);
    size_t slash = s.find_last_of("/\\");
    if (slash != std::string::npos) s.erase(0, slash + 1);
    size_t dot = s.find_last_of('.');
    if (dot != std::string::npos && dot > 0) s.erase(dot);
    return s;
}

} // namespace

// The definition is opened with an empty name and closed once its template, priority and routines
// are set.
int GVU_ani_create(GV_Obd **obd)
{
    if (!obd) return GVI_refuse(__func__, "obd is null");
    *obd = nullptr;
    GV_Obd *def = nullptr;
    if (GV_obd_open("", &def) != 0) return GVI_refuse(__func__, "no definition could be opened");
    GVU_Ani *templ = new GVU_Ani;
    // Zeroing leaves the sequence stopped with no frames and no end routine; only the fields below
    // get non-zero defaults.
    memset(templ, 0, sizeof *templ);
    templ->kind = GV_KIND_ANI;
    templ->loops = 1;
    templ->rate = -1.0f;
    templ->speed = 1.0f;
    templ->scale[0] = templ->scale[1] = templ->scale[2] = 1.0f;
    GV_obd_set_priority(def, 10000);
    GV_obd_set_sim_data(def, sizeof *templ, templ);
    GV_obd_set_sim_routine(def, ani_step);
    GV_obd_set_predraw_routine(def, ani_draw);
    GV_obd_close(def);
    // Recorded so that GVU_ani_add_frame and GVU_ani_inq_frame_count can find the template of this
    // definition.
    g_ani.definitions.push_back({def, templ});
    *obd = def;
    return 0;
}

int GVU_ani_add_frame(GV_Obd *obd, const char *path)
{
    GVU_Ani *a = template_of(obd);
    if (!a) return GVI_refuse(__func__, "obd is not a sequence definition");
    if (!path) return GVI_refuse(__func__, "path is null");
    if (!*path) return GVI_refuse(__func__, "path is empty");
    if (a->frame_count >= MAX_FRAMES) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "GVU_ani_add_frame: more than %d frames: %s\n", MAX_FRAMES, path);
        return -1;
    }
    std::string name = root_name(path);
    GV_Txr *txr = nullptr;
    // Reuses the earliest-created texture of that name, so frames from different files with the
    // same root share one texture.
    GV_txr_inq_by_name(name.c_str(), &txr);
    if (!txr) {
        GV_txr_create(&txr);
        GV_txr_set_name(txr, name.c_str());
        GV_txr_set_file_name(txr, path);
        if (GV_txr_define(txr) != 0) {
            // A texture made here that cannot be defined is freed, and the frame is not added.
            GV_txr_free(txr);
            return -1;
        }
    }
    a->frames[a->frame_count++] = txr;
    return 0;
}

int GVU_ani_set_loops(GV_Obi *obi, int loops)
{
    GVU_Ani *a = ani_of(obi);
    if (!a) return GVI_refuse(__func__, "obi is not a sequence");
    // GVU_ANI_FOREVER is the only negative count allowed.
    if (loops < 0 && loops != GVU_ANI_FOREVER) return GVI_refuse(__func__, "loops is negative");
    a->loops = loops;
    return 0;
}

int GVU_ani_set_end_routine(GV_Obi *obi, GV_ObiRoutine routine)
{
    GVU_Ani *a = ani_of(obi);
    if (!a) return GVI_refuse(__func__, "obi is not a sequence");
    a->end_routine = routine;
    return 0;
}

int GVU_ani_set_running(GV_Obi *obi, int running)
{
    GVU_Ani *a = ani_of(obi);
    if (!a) return GVI_refuse(__func__, "obi is not a sequence");
    a->running = running ? 1 : 0;
    // Starting resets the loop count and clock, so a restart plays from frame 0 with all its
    // loops.
    if (running) {
        a->started = 0;
        a->loops_done = 0;
        a->current = 0;
        a->elapsed = 0.0f;
    }
    return 0;
}

int GVU_ani_set_rate(GV_Obi *obi, float rate)
{
    GVU_Ani *a = ani_of(obi);
    if (!a) return GVI_refuse(__func__, "obi is not a sequence");
    // A rate of 0 is refused; an exact -1 selects one frame per engine frame.
    if (rate <= 0.0f && rate != -1.0f) return GVI_refuse(__func__, "rate is neither above 0 nor -1");
    a->rate = rate;
    return 0;
}

int GVU_ani_set_speed(GV_Obi *obi, float speed)
{
    GVU_Ani *a = ani_of(obi);
    if (!a) return GVI_refuse(__func__, "obi is not a sequence");
    if (speed < 0.0f) return GVI_refuse(__func__, "speed is negative");
    a->speed = speed;
    return 0;
}

int GVU_ani_inq_running(GV_Obi *obi, int *running)
{
    if (!running) return GVI_refuse(__func__, "running is null");
    GVU_Ani *a = ani_of(obi);
    *running = a ? a->running : 0;
    return a ? 0 : -1;
}

int GVU_ani_inq_frame(GV_Obi *obi, int *frame)
{
    if (!frame) return GVI_refuse(__func__, "frame is null");
    GVU_Ani *a = ani_of(obi);
    *frame = a ? a->current : 0;
    return a ? 0 : -1;
}

int GVU_ani_inq_frame_count(GV_Obd *obd, int *count)
{
    if (!count) return GVI_refuse(__func__, "count is null");
    GVU_Ani *a = template_of(obd);
    *count = a ? a->frame_count : 0;
    return a ? 0 : -1;
}
