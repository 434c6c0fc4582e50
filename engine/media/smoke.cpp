/*
 * Smoke emitters: every smoke object is an instance of one shared definition, built on the first
 * GVU_smk_create. Its sim data points to a GVU_Smoke record, taken from g_smk.free_records or
 * newly allocated. The instance stays inactive until GVU_smk_start. smoke_step emits puffs into
 * `puffs`, ages, moves and fades them, removes dead ones, and calls the end routine once.
 * smoke_draw orders the puffs far to near through `order` and draws them facing the viewer.
 * smoke_freed clears the record's tag and returns it to the free list; every public call goes
 * through smoke_of, which rejects such stale handles.
 */
#include "engine/media/smoke.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/gvmath.h"
#include "engine/core/kind.h"
#include "engine/core/message.h"
#include "engine/core/obi.h"
#include "engine/core/settings.h"
#include "engine/core/sys.h"
#include "engine/media/effect_util.h"
#include "engine/media/texture.h"
#include "engine/render/sgl.h"
#include "engine/scene/channel.h"

namespace {

constexpr const char *SMOKE_TEXTURE = "GVU_SMOKE_TEXTURE";
// Used when the smoke texture setting is empty or absent.
constexpr const char *SMOKE_TEXTURE_FILE = "gvu_smk.rgba";
// With decay 0.5 and a frame of 1/60 s, a puff keeps 0.5^0.5 ≈ 0.707 of its strength per frame.
constexpr float DECAY_STEP = 1.0f / 30.0f;  // the decay factor applies per this many seconds
constexpr float FADED = 1.0f / 512.0f;      // strength below which a puff is gone
// The fan loop runs from 0 to RIM_VERTICES inclusive, so the last rim vertex repeats the first and
// closes the disc.
constexpr int RIM_VERTICES = 12;            // untextured puffs: a soft disc

// A keyed table over a puff's age: n keys of `width` floats each.
struct KeyTable {
    int width = 1;
    std::vector<float> times, values;

    // Replaces all keys; the caller ensures v holds n × width floats.
    void set(int n, const float *t, const float *v)
    {
        times.assign(t, t + n);
        values.assign(v, v + (size_t)n * width);
    }
    // Linear interpolation, held constant beyond the first and last keys.
    void at(float age, float *out) const
    {
        size_t n = times.size();
        if (n == 0) return;
        if (age <= times[0] || n == 1) {
            std::copy_n(&values[0], width, out);
            return;
        }
        if (age >= times[n - 1]) {
            std::copy_n(&values[(n - 1) * width], width, out);
            return;
        }
        // Between the first and last keys this gives the first key later than age, so k is in
        // 1..n-1 and key k-1 is at or before age.
        size_t k = (size_t)(std::upper_bound(times.begin(), times.end(), age) - times.begin());
        float span = times[k] - times[k - 1];
        float f = span > 0.0f ? (age - times[k - 1]) / span : 1.0f;
        for (int c = 0; c < width; c++)
            out[c] = values[(k - 1) * width + c] + (values[k * width + c] - values[(k - 1) * width + c]) * f;
    }
    // 0 when the table is empty, which lifetime() reads as "no last key".
    float last_time() const { return times.empty() ? 0.0f : times.back(); }
};

struct Puff {
    float pos[3];    // world space
    float age;       // seconds
    float strength;  // 1 at birth, scaled by the decay
    float scale;     // the emitter's world scale at birth
    float depth;     // view depth while drawing (back to front)
};

} // namespace

// One emitter. It is reused through g_smk.free_records after its instance is freed, so every field
// is reset by set_defaults on reuse.
struct GVU_Smoke {
    uint32_t kind;  // GV_KIND_SMO, 0 once freed
    // Back pointer that smoke_of compares, so a reused record is not reached through its former
    // instance.
    GV_Obi *self;
    float position[3];
    float duration, rate, decay;
    int count;
    GVU_SmkRoutine routine;
    // Widths 1, 4 and 3, set by set_defaults before any keys are stored.
    KeyTable size, color, velocity;
    std::vector<Puff> puffs;
    // Points into puffs, so it is valid only until puffs next changes; smoke_draw rebuilds it on
    // each call.
    std::vector<Puff *> order;  // drawing order, reused every frame
    GV_Txr *texture;
    bool emitting, started, ended;
    // elapsed is emission time since the start. budget carries the fractional puffs owed from
    // frame to frame.
    float elapsed, budget;
    // Total puffs since the last start, compared with count.
    int emitted;
};

namespace {

struct SmokeModule {
    // Made on the first GVU_smk_create and kept for all later smoke objects.
    GV_Obd *definition = nullptr;
    std::vector<GVU_Smoke *> free_records;
};
// Never destroyed: records stay reachable until the process ends.
SmokeModule &g_smk = *new SmokeModule;

GVU_Smoke *smoke_of(GV_Obi *obi)
{
    int valid = 0;
    GV_obi_inq_valid(obi, &valid);
    if (!valid) return nullptr;
    GVU_Smoke *s = (GVU_Smoke *)GVI_obi_sim_data(obi);
    // Needs a valid instance, the smoke kind tag and a matching back pointer.
    return GVI_kind_is(s, GV_KIND_SMO) && s->self == obi ? s : nullptr;
}

// Defaults: puffs grow from size 1 to 3 over 4 s, go from grey at alpha 0.8 to lighter grey at
// alpha 0, and rise 1 unit/s on y. Each table's width is set before its keys because set() uses
// it.
void set_defaults(GVU_Smoke *s)
{
    static const float size_times[2] = {0.0f, 4.0f}, sizes[2] = {1.0f, 3.0f};
    static const float color_times[2] = {0.0f, 4.0f};
    static const float colors[8] = {0.5f, 0.5f, 0.5f, 0.8f, 0.8f, 0.8f, 0.8f, 0.0f};
    static const float velocity_times[1] = {0.0f}, velocities[3] = {0.0f, 1.0f, 0.0f};
    memset(s->position, 0, sizeof s->position);
    s->duration = 0.0f;
    s->rate = 15.0f;
    s->decay = 1.0f;
    s->count = 0;
    s->routine = nullptr;
    s->size.width = 1;
    s->color.width = 4;
    s->velocity.width = 3;
    s->size.set(2, size_times, sizes);
    s->color.set(2, color_times, colors);
    s->velocity.set(1, velocity_times, velocities);
    s->puffs.clear();
    // No texture, so GVU_smk_start loads the default one.
    s->texture = nullptr;
    s->emitting = s->started = s->ended = false;
    s->elapsed = s->budget = 0.0f;
    s->emitted = 0;
}

// A puff lives until the last key of its colour table (where it has
// normally faded out), else of its size table, else 5 s.
float lifetime(const GVU_Smoke *s)
{
    if (s->color.last_time() > 0.0f) return s->color.last_time();
    return s->size.last_time() > 0.0f ? s->size.last_time() : 5.0f;
}

// The mean length of m[0..2], m[4..6] and m[8..10]; a uniform scale of 2 gives 2.
float world_scale(const float *m)
{
    float sum = 0.0f;
    for (int r = 0; r < 3; r++) sum += std::sqrt(m[4 * r] * m[4 * r] + m[4 * r + 1] * m[4 * r + 1] + m[4 * r + 2] * m[4 * r + 2]);
    return sum / 3.0f;
}

void emit(GVU_Smoke *s, GV_Obi *obi, float dt)
{
    s->elapsed += dt;
    // At the default rate of 15 and 60 frames per second, the budget grows by 0.25 per frame, so a
    // puff leaves every fourth frame.
    s->budget += s->rate * dt;
    int n = (int)s->budget;
    s->budget -= (float)n;
    // If count was lowered below the number already emitted, n turns negative; the loop then does
    // nothing and max() keeps emitted unchanged.
    if (s->count > 0) n = std::min(n, s->count - s->emitted);
    const float *world = GVI_obi_world_matrix(obi);
    Puff p{};
    // The emission point is transformed once per frame, so every puff of the frame starts at the
    // same world position.
    GV_mat_transform_point(s->position, world, p.pos);
    p.strength = 1.0f;
    p.scale = world_scale(world);
    for (int k = 0; k < n; k++) {
        // Spread over the frame: the first one left the emitter earliest.
        p.age = dt * (float)(n - 1 - k) / (float)n;
        s->puffs.push_back(p);
    }
    s->emitted += std::max(n, 0);
    // Emission stops at the first limit reached; with no duration and no count it goes on until
    // the object is freed.
    if ((s->duration > 0.0f && s->elapsed >= s->duration) || (s->count > 0 && s->emitted >= s->count))
        s->emitting = false;
}

// The sim routine: emission, then every puff ages, moves and fades.
int smoke_step(GV_Obi *obi, void *data)
{
    GVU_Smoke *s = smoke_of(obi);
    if (!s) return 0;
    float dt = GVI_effect_frame_time();
    if (s->emitting) emit(s, obi, dt);
    // Decay 1 skips pow and leaves strength untouched.
    float keep = s->decay < 1.0f ? std::pow(s->decay, dt / DECAY_STEP) : 1.0f;
    float life = lifetime(s);
    for (Puff &p : s->puffs) {
        float v[3] = {0, 0, 0};
        s->velocity.at(p.age, v);
        // Velocity is in the emitter's units, so it is scaled by the world scale the puff was born
        // with.
        for (int k = 0; k < 3; k++) p.pos[k] += v[k] * p.scale * dt;
        p.age += dt;
        p.strength *= keep;
    }
    // A puff is dropped at the end of its lifetime or once faded below FADED, whichever comes
    // first.
    std::erase_if(s->puffs, [&](const Puff &p) { return p.age >= life || p.strength < FADED; });
    // started keeps an unstarted smoke from ending. ended keeps the routine to one call until the
    // next GVU_smk_start.
    if (s->started && !s->emitting && s->puffs.empty() && !s->ended) {
        s->ended = true;
        if (s->routine) s->routine(obi);  // last: it may free the smoke
    }
    return 0;
}

// Called between glBegin(GL_QUADS) and glEnd in smoke_draw. half is half the edge length, and the
// corners at ±1 map to texture coordinates 0 and 1.
void draw_textured(const Puff &p, const float right[3], const float up[3], float half)
{
    static const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto &c : corner) {
        sgl::glTexCoord2f(c[0] * 0.5f + 0.5f, c[1] * 0.5f + 0.5f);
        sgl::glVertex3f(p.pos[0] + (right[0] * c[0] + up[0] * c[1]) * half,
                        p.pos[1] + (right[1] * c[0] + up[1] * c[1]) * half,
                        p.pos[2] + (right[2] * c[0] + up[2] * c[1]) * half);
    }
}

// Without a texture a puff is a disc whose alpha falls to 0 at the rim.
void draw_disc(const Puff &p, const float right[3], const float up[3], float half, const float color[4])
{
    sgl::glBegin(GL_TRIANGLE_FAN);
    sgl::glColor4fv(color);
    sgl::glVertex3fv(p.pos);
    // Every rim vertex has alpha 0, so alpha falls linearly from the centre to the edge.
    sgl::glColor4f(color[0], color[1], color[2], 0.0f);
    for (int i = 0; i <= RIM_VERTICES; i++) {
        float a = 6.2831853f * (float)i / RIM_VERTICES, c = std::cos(a) * half, sn = std::sin(a) * half;
        sgl::glVertex3f(p.pos[0] + right[0] * c + up[0] * sn, p.pos[1] + right[1] * c + up[1] * sn,
                        p.pos[2] + right[2] * c + up[2] * sn);
    }
    sgl::glEnd();
}

// The pre-draw routine: squares facing the viewer, farthest first.
int smoke_draw(GV_Obi *obi, void *)
{
    GVU_Smoke *s = smoke_of(obi);
    if (!s || s->puffs.empty()) return 0;
    const float *view = GVI_chn_drawing_view();
    // The viewer's right and up axes in world space (columns of the view's rotation).
    const float right[3] = {view[0], view[4], view[8]}, up[3] = {view[1], view[5], view[9]};
    s->order.clear();
    for (Puff &p : s->puffs) {
        // View-space z from the view matrix's third row. With GL's view looking down -z, farther
        // puffs have smaller z, so the ascending sort below draws them first.
        p.depth = p.pos[0] * view[2] + p.pos[1] * view[6] + p.pos[2] * view[10] + view[14];
        s->order.push_back(&p);
    }
    std::sort(s->order.begin(), s->order.end(), [](const Puff *a, const Puff *b) { return a->depth < b->depth; });

    int defined = 0;
    // Textured only when a defined texture exists and the system texture state is on; otherwise
    // discs are drawn.
    bool textured = GV_txr_inq_defined(s->texture, &defined) == 0 && defined;
    int texturing = 0;
    GV_sys_inq_state(GV_STATE_TEXTURE, &texturing);
    textured = textured && texturing;
    GV_txr_set_current(textured ? s->texture : nullptr);
    // Always drawn as transparent, since puff alpha fades.
    GVI_effect_begin_drawing(true);
    sgl::glPushMatrix();
    // Puffs are in world space, so the modelview becomes the view alone, dropping the instance's
    // own transform; the push and pop restore it.
    sgl::glLoadMatrixf(view);
    // All textured puffs share one GL_QUADS block; each disc needs its own triangle fan.
    if (textured) sgl::glBegin(GL_QUADS);
    for (const Puff *p : s->order) {
        float size = 1.0f, color[4] = {1, 1, 1, 1};
        s->size.at(p->age, &size);
        s->color.at(p->age, color);
        color[3] *= p->strength;
        // A size of 3 with an emitter scale of 2 gives half = 3, a square 6 units across.
        float half = 0.5f * size * p->scale;
        if (textured) {
            sgl::glColor4fv(color);
            draw_textured(*p, right, up, half);
        } else {
            draw_disc(*p, right, up, half, color);
        }
    }
    if (textured) sgl::glEnd();
    sgl::glPopMatrix();
    GVI_effect_end_drawing();
    if (textured) GV_txr_set_current(nullptr);
    return 0;
}

int smoke_freed(GV_Obi *obi)
{
    // The tag and back pointer are cleared before the record joins the free list, so the stale
    // handle fails smoke_of and the record's memory stays allocated for reuse.
    if (GVU_Smoke *s = smoke_of(obi)) {
        s->kind = 0;
        s->self = nullptr;
        s->puffs.clear();
        g_smk.free_records.push_back(s);
    }
    return 0;
}

GV_Txr *default_texture()
{
    // A failed creation only warns; the returned texture is still used.
    const char *file = GV_setting_text(GVS_SMOKE_TEXTURE);
    if (!file || !*file) file = SMOKE_TEXTURE_FILE;
    bool ok;
    GV_Txr *txr = GVI_effect_default_texture(SMOKE_TEXTURE, file, true, &ok);
    if (!ok) G_msg(stderr, G_MSG_SEV_WARNING, 0, "GVU_smk: warning: smoke default texture creation had problems: %s\n", file);
    return txr;
}

// NaN also becomes 0, since the comparison is false for it.
float not_negative(float v) { return v > 0.0f ? v : 0.0f; }

// `op` is the public operation, named when it refuses.
int set_table(const char *op, GV_Obi *obi, KeyTable GVU_Smoke::*table, int n, const float *times, const float *values)
{
    GVU_Smoke *s = smoke_of(obi);
    if (!s) return GVI_refuse(op, "obi is not a smoke");
    if (n < 1) return GVI_refuse(op, "n is below 1");
    if (!times || !values) return GVI_refuse(op, "the keys are null");
    for (int i = 1; i < n; i++)
        if (times[i] < times[i - 1]) return GVI_refuse(op, "the keys are not in time order");
    (s->*table).set(n, times, values);
    return 0;
}

} // namespace

int GVU_smk_create(GV_Obi **obi)
{
    if (!obi) return GVI_refuse(__func__, "obi is null");
    *obi = nullptr;
    // Creates the shared definition at the first call and returns the cached one at later calls.
    GV_Obd *def = GVI_effect_definition(&g_smk.definition, "GVU_SMOKE_DEF", 10000, smoke_step, smoke_draw, smoke_freed);
    GV_Obi *inst = nullptr;
    if (!def) return GVI_refuse(__func__, "the definition could not be made");
    if (GV_obi_create(def, &inst) != 0) return GVI_refuse(__func__, "the instance could not be made");
    if (!inst) return GVI_refuse(__func__, "the instance could not be made");
    GVU_Smoke *s;
    // A freed record is reused before a new one is allocated.
    if (!g_smk.free_records.empty()) {
        s = g_smk.free_records.back();
        g_smk.free_records.pop_back();
    } else {
        s = new GVU_Smoke;
    }
    set_defaults(s);
    s->kind = GV_KIND_SMO;
    s->self = inst;
    GV_obi_set_sim_data(inst, sizeof *s, s);
    // The instance stays inactive, so neither routine runs before GVU_smk_start.
    GV_obi_set_active(inst, 0);  // until started
    *obi = inst;
    return 0;
}

int GVU_smk_free(GV_Obi *obi)
{
    if (!smoke_of(obi)) return GVI_refuse(__func__, "obi is not a smoke");
    return GV_obi_free(obi);  // the freed hook releases the puffs
}

int GVU_smk_start(GV_Obi *obi)
{
    GVU_Smoke *s = smoke_of(obi);
    if (!s) return GVI_refuse(__func__, "obi is not a smoke");
    int defined = 0;
    // The texture is replaced only when the inquiry fails, as it does for a record's initial null
    // texture. A valid texture that is not yet defined is kept.
    if (GV_txr_inq_defined(s->texture, &defined) != 0) s->texture = default_texture();
    s->emitting = s->started = true;
    s->ended = false;
    s->elapsed = 0.0f;
    // A budget of 1 makes the first step emit at least one puff.
    s->budget = 1.0f;  // the first puff leaves at once
    s->emitted = 0;
    GV_obi_set_active(obi, 1);
    return 0;
}

int GVU_smk_set_routine(GV_Obi *obi, GVU_SmkRoutine routine)
{
    GVU_Smoke *s = smoke_of(obi);
    if (!s) return GVI_refuse(__func__, "obi is not a smoke");
    s->routine = routine;
    return 0;
}

int GVU_smk_set_duration(GV_Obi *obi, float duration)
{
    GVU_Smoke *s = smoke_of(obi);
    if (!s) return GVI_refuse(__func__, "obi is not a smoke");
    s->duration = not_negative(duration);
    return 0;
}

int GVU_smk_set_rate(GV_Obi *obi, float rate)
{
    GVU_Smoke *s = smoke_of(obi);
    if (!s) return GVI_refuse(__func__, "obi is not a smoke");
    s->rate = not_negative(rate);
    return 0;
}

int GVU_smk_set_decay(GV_Obi *obi, float decay)
{
    GVU_Smoke *s = smoke_of(obi);
    if (!s) return GVI_refuse(__func__, "obi is not a smoke");
    // Clamped to 0..1; 0 removes every puff on the first step after its birth.
    s->decay = std::min(not_negative(decay), 1.0f);
    return 0;
}

int GVU_smk_set_count(GV_Obi *obi, int count)
{
    GVU_Smoke *s = smoke_of(obi);
    if (!s) return GVI_refuse(__func__, "obi is not a smoke");
    // Negative counts become 0, meaning no limit.
    s->count = std::max(count, 0);
    return 0;
}

int GVU_smk_set_position(GV_Obi *obi, const float position[3])
{
    GVU_Smoke *s = smoke_of(obi);
    if (!s) return GVI_refuse(__func__, "obi is not a smoke");
    if (!position) return GVI_refuse(__func__, "position is null");
    memcpy(s->position, position, sizeof s->position);
    return 0;
}

int GVU_smk_set_size_table(GV_Obi *obi, int n, const float times[], const float sizes[])
{
    return set_table(__func__, obi, &GVU_Smoke::size, n, times, sizes);
}

int GVU_smk_set_color_table(GV_Obi *obi, int n, const float times[], const float colors[])
{
    return set_table(__func__, obi, &GVU_Smoke::color, n, times, colors);
}

int GVU_smk_set_velocity_table(GV_Obi *obi, int n, const float times[], const float velocities[])
{
    return set_table(__func__, obi, &GVU_Smoke::velocity, n, times, velocities);
}

int GVU_smk_inq_settings(GV_Obi *obi, float *duration, float *rate, float *decay, int *count)
{
    GVU_Smoke *s = smoke_of(obi);
    // Null outputs are skipped. For a non-smoke, the outputs are zero and the call returns -1
    // without a message.
    if (duration) *duration = s ? s->duration : 0.0f;
    if (rate) *rate = s ? s->rate : 0.0f;
    if (decay) *decay = s ? s->decay : 0.0f;
    if (count) *count = s ? s->count : 0;
    return s ? 0 : -1;
}

int GVU_smk_inq_puff_count(GV_Obi *obi, int *count)
{
    if (!count) return GVI_refuse(__func__, "count is null");
    GVU_Smoke *s = smoke_of(obi);
    *count = s ? (int)s->puffs.size() : 0;
    return s ? 0 : -1;
}

int GVU_smk_inq_emitting(GV_Obi *obi, int *emitting)
{
    if (!emitting) return GVI_refuse(__func__, "emitting is null");
    GVU_Smoke *s = smoke_of(obi);
    *emitting = s && s->emitting ? 1 : 0;
    return s ? 0 : -1;
}
