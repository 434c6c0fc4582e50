/*
 * Keeps a ring of world-space points that trail behind a source instance, and draws them as a line
 * strip, separate quads, or a textured quad strip. Each trail is a record attached as draw data to
 * an instance of one shared "TRAIL" definition. trail_of accepts the record only when the instance
 * is valid and the record's kind and self still match it. Each frame, GVI_trail_frame moves the
 * source's offset into world space and either appends a point or, when merging, slides the newest
 * point along a straight run. draw_trail undoes the instance's own transform so the stored points
 * land where they were taken, and released records are kept on a free list for later creates.
 */
#include "engine/media/trail.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/gvmath.h"
#include "engine/core/kind.h"
#include "engine/core/message.h"
#include "engine/core/obi.h"
#include "engine/core/sys.h"
#include "engine/media/effect_util.h"
#include "engine/media/texture.h"
#include "engine/render/sgl.h"

namespace {

// Ring size and upper bound for length, so a trail never holds more than 256 points.
constexpr int TRAIL_CAPACITY = 256;
constexpr float MERGE_TOLERANCE = 3.0f;  // world units off the line of the two newest points
constexpr const char *TRAIL_TEXTURE = "GVU_TRAIL_TEXTURE";
constexpr const char *TRAIL_TEXTURE_FILE = "gvu_trails.inta";

// side is filled only for styles 2 and 3, since rebuild_ribbon and update_ribbon_ends return early
// below style 2; along drives the texture's t coordinate.
struct TrailPoint {
    float pos[3];
    float side[3];  // half the ribbon across, from the point to its right edge
    float along;    // path length from the first point the trail took
    float age;      // seconds the point stood for (grows while merging)
};

} // namespace

// kind and self together let trail_of reject draw data that is not a trail, or that belongs to
// another instance.
struct GVU_Trail {
    uint32_t kind;  // GV_KIND_TRL, 0 once freed
    GV_Obi *self;
    GV_Obi *source;
    // Taken when the source is set; update skips every frame in which the source's serial differs
    // from this.
    uint64_t source_serial;
    float offset[3];
    int offset_flag;
    TrailPoint ring[TRAIL_CAPACITY];
    // Starts at TRAIL_CAPACITY - 1 so the first append wraps to slot 0.
    int newest;   // index of the newest point in the ring
    float anchor[3];  // where the newest point was appended (the merge test's line)
    // Invariant: count <= length <= TRAIL_CAPACITY.
    int count;    // points held
    int length;   // points kept
    // 0 or 1 draws lines, 2 separate quads, and 3 a textured strip at half the width.
    int style;
    float line_width;
    int stipple_factor;
    int stipple_pattern;
    float color[4];
    float width;
    // Cosine and sine are cached by set_roll; the memset in new_trail leaves the sine at 0, and
    // with the cosine at 1 that is a roll of 0.
    float roll, roll_cos, roll_sin;
    float texture_scale[2];
    GV_Txr *texture;
    int merging;
    bool listed;  // in the list of trails that follow a source
};

namespace {

// definition is made on the first create and reused. following is walked every frame. free_records
// holds released records for new_trail to reuse.
struct TrailModule {
    GV_Obd *definition = nullptr;
    std::vector<GVU_Trail *> following;  // trails with a source
    std::vector<GVU_Trail *> free_records;
};
// Never destroyed: records stay reachable until the process ends.
TrailModule &g_trl = *new TrailModule;

// Released records have kind 0 and self null, so a stale pointer to one never passes this test.
GVU_Trail *trail_of(GV_Obi *obi)
{
    int valid = 0;
    GV_obi_inq_valid(obi, &valid);
    if (!valid) return nullptr;
    GVU_Trail *t = (GVU_Trail *)GVI_obi_draw_data(obi);
    return GVI_kind_is(t, GV_KIND_TRL) && t->self == obi ? t : nullptr;
}

// Counts back from newest. Example: newest 2 and count 5 give slot (2-5+1+0+512)%256 = 254 for i
// 0, then 255, 0, 1, 2. Adding 2 * TRAIL_CAPACITY keeps the operand of % non-negative.
TrailPoint &point(GVU_Trail *t, int i)  // 0 = oldest
{
    return t->ring[(t->newest - t->count + 1 + i + 2 * TRAIL_CAPACITY) % TRAIL_CAPACITY];
}

// Returns early when nothing changes, so following holds each trail at most once and the erase
// always finds it.
void set_listed(GVU_Trail *t, bool listed)
{
    if (t->listed == listed) return;
    t->listed = listed;
    if (listed) g_trl.following.push_back(t);
    else g_trl.following.erase(std::find(g_trl.following.begin(), g_trl.following.end(), t));
}

// Unlisting stops frame updates for this record before it goes on the free list.
void release(GVU_Trail *t)
{
    set_listed(t, false);
    t->kind = 0;
    t->self = nullptr;
    g_trl.free_records.push_back(t);
}

float distance(const float a[3], const float b[3])
{
    float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The merge test: p continues the line from a through b (it lies beyond b,
// within the tolerance of that line). b is where the newest point was first
// put, so however long the newest point keeps moving on, every position it
// passed stays within the tolerance of the line: curves keep their points.
bool continues_line(const float p[3], const float a[3], const float b[3])
{
    // Dot v·d below dd means p falls short of b. |v×d|² equals the squared distance from the line
    // times dd, so the test needs no square root. Example: a at the origin, b (10,0,0), p
    // (20,2,0): dot 200 >= 100, cross (0,0,-20), 400 <= 9*100, so p merges. Coincident a and b
    // give dd 0, which never merges.
    float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (dd <= 0.0f || v[0] * d[0] + v[1] * d[1] + v[2] * d[2] < dd) return false;
    float c[3] = {v[1] * d[2] - v[2] * d[1], v[2] * d[0] - v[0] * d[2], v[0] * d[1] - v[1] * d[0]};
    return c[0] * c[0] + c[1] * c[1] + c[2] * c[2] <= MERGE_TOLERANCE * MERGE_TOLERANCE * dd;
}

// The ribbon's half-width vector at point i: across the path (level when
// the roll is 0), turned by the roll about the path.
void compute_side(GVU_Trail *t, int i)
{
    // The direction runs from the point before to the point after; an end point uses itself in
    // place of its missing neighbour.
    TrailPoint &p = point(t, i);
    const TrailPoint &a = point(t, std::max(0, i - 1));
    const TrailPoint &b = point(t, std::min(t->count - 1, i + 1));
    float dir[3] = {b.pos[0] - a.pos[0], b.pos[1] - a.pos[1], b.pos[2] - a.pos[2]};
    // When normalizing fails, the side is zeroed and the ribbon has no width at this point.
    if (GV_vec_normalize(dir, dir) != 0) {
        memset(p.side, 0, sizeof p.side);
        return;
    }
    // Across: dir x up, or the x axis for a vertical path.
    float across[3] = {-dir[2], 0.0f, dir[0]};
    if (GV_vec_normalize(across, across) != 0) across[0] = 1.0f, across[1] = across[2] = 0.0f;
    // up = dir x across, so the roll turns the side within the plane square to the path.
    float up[3] = {dir[1] * across[2] - dir[2] * across[1], dir[2] * across[0] - dir[0] * across[2],
                   dir[0] * across[1] - dir[1] * across[0]};
    // Style 2 uses the full width as the half vector, so with width 1 quads span 2 units while the
    // textured strip spans 1.
    float half = t->style == 3 ? t->width * 0.5f : t->width;
    for (int k = 0; k < 3; k++) p.side[k] = (across[k] * t->roll_cos + up[k] * t->roll_sin) * half;
}

void rebuild_ribbon(GVU_Trail *t)
{
    if (t->style < 2) return;
    for (int i = 0; i < t->count; i++) compute_side(t, i);
}

// After a frame's point: only the ends changed (the newest two, and the
// oldest, which may have lost its neighbour).
void update_ribbon_ends(GVU_Trail *t)
{
    if (t->style < 2 || t->count == 0) return;
    compute_side(t, 0);
    // Example: with count 10, points 0, 8 and 9 are recomputed.
    for (int i = std::max(1, t->count - 2); i < t->count; i++) compute_side(t, i);
}

void drop_oldest_beyond_length(GVU_Trail *t)
{
    // Lowering count drops the oldest points, because point() indexes back from newest.
    t->count = std::min(t->count, t->length);
}

void append(GVU_Trail *t, const float pos[3])
{
    // A length of 0 stores nothing.
    if (t->length <= 0) return;
    // Path length grows by the step from the previous newest point; the first point starts at 0.
    float along = t->count ? point(t, t->count - 1).along + distance(point(t, t->count - 1).pos, pos) : 0.0f;
    t->newest = (t->newest + 1) % TRAIL_CAPACITY;
    // Once count reaches length, advancing newest overwrites the oldest slot, since point() counts
    // back from newest.
    t->count = std::min(t->count + 1, std::min(t->length, TRAIL_CAPACITY));
    TrailPoint &p = point(t, t->count - 1);
    memcpy(p.pos, pos, sizeof p.pos);
    // Each appended point becomes the merge test's new b.
    memcpy(t->anchor, pos, sizeof t->anchor);
    p.along = along;
    p.age = 0.0f;
}

// One frame of a trail that follows a source.
void update(GVU_Trail *t, float dt)
{
    int valid = 0;
    GV_obi_inq_valid(t->source, &valid);
    // A trail whose source is gone keeps its points but stops growing.
    if (!valid || GVI_obi_serial(t->source) != t->source_serial) return;  // the source is gone
    float emit[3];
    GV_mat_transform_point(t->offset, GVI_obi_world_matrix(t->source), emit);
    if (t->count == 0) {
        append(t, emit);
    } else {
        TrailPoint &newest = point(t, t->count - 1);
        // A source that did not move adds no point.
        if (memcmp(newest.pos, emit, sizeof emit) == 0) return;
        if (t->merging && t->count >= 3 && continues_line(emit, point(t, t->count - 2).pos, t->anchor)) {
            // The newest point adds nothing to the line: move it on.
            TrailPoint &before = point(t, t->count - 2);
            memcpy(newest.pos, emit, sizeof emit);
            // along is recomputed from the point before, so texture coordinates keep matching the
            // path length after the slide.
            newest.along = before.along + distance(before.pos, emit);
            before.age += dt;
        } else {
            append(t, emit);
        }
    }
    update_ribbon_ends(t);
}

void draw_lines(GVU_Trail *t)
{
    sgl::glLineWidth(t->line_width);
    // 0xFFFF has every bit on and draws a solid line, so stippling is switched on only for other
    // patterns.
    if (t->stipple_pattern != 0xFFFF) {
        sgl::glLineStipple(t->stipple_factor, (GLushort)t->stipple_pattern);
        sgl::glEnable(GL_LINE_STIPPLE);
    }
    sgl::glBegin(GL_LINE_STRIP);
    for (int i = 0; i < t->count; i++) sgl::glVertex3fv(point(t, i).pos);
    sgl::glEnd();
}

void ribbon_edge(const TrailPoint &p, float sign, float out[3])
{
    for (int k = 0; k < 3; k++) out[k] = p.pos[k] + sign * p.side[k];
}

void draw_quads(GVU_Trail *t)
{
    float v[4][3];
    sgl::glBegin(GL_QUADS);
    // Each segment is its own quad, with corners ordered -,+,+,- around it.
    for (int i = 1; i < t->count; i++) {
        ribbon_edge(point(t, i - 1), -1.0f, v[0]);
        ribbon_edge(point(t, i - 1), 1.0f, v[1]);
        ribbon_edge(point(t, i), 1.0f, v[2]);
        ribbon_edge(point(t, i), -1.0f, v[3]);
        for (auto &corner : v) sgl::glVertex3fv(corner);
    }
    sgl::glEnd();
}

// Texture coordinates: s across the ribbon (its width over the scale), t
// along the path, so the texture stays fixed in the world as points drop off.
void draw_textured_strip(GVU_Trail *t)
{
    // With the default scales of 5 and width 1, s runs from 0 to 0.2, and a point 10 units along
    // gets t 2. A scale of 0 or below makes s run to 1, or holds t at 0.
    float s_max = t->texture_scale[0] > 0.0f ? t->width / t->texture_scale[0] : 1.0f;
    float t_step = t->texture_scale[1] > 0.0f ? 1.0f / t->texture_scale[1] : 0.0f;
    float v[3];
    sgl::glBegin(GL_QUAD_STRIP);
    for (int i = 0; i < t->count; i++) {
        const TrailPoint &p = point(t, i);
        sgl::glTexCoord2f(0.0f, p.along * t_step);
        ribbon_edge(p, -1.0f, v);
        sgl::glVertex3fv(v);
        sgl::glTexCoord2f(s_max, p.along * t_step);
        ribbon_edge(p, 1.0f, v);
        sgl::glVertex3fv(v);
    }
    sgl::glEnd();
}

GV_Txr *default_texture()
{
    bool made_ok;
    return GVI_effect_default_texture(TRAIL_TEXTURE, TRAIL_TEXTURE_FILE, false, &made_ok);
}

// The pre-draw routine. Points are in world space: the
// instance's own transform is undone first.
int draw_trail(GV_Obi *obi, void *data)
{
    GVU_Trail *t = trail_of(obi);
    // A single point makes no segment, so nothing is drawn.
    if (!t || t->count < 2) return 0;
    bool textured = t->style == 3;
    // Textured strips always blend; the other styles blend only when alpha is below 1.
    bool blend = t->color[3] < 1.0f || textured;
    int defined = 0;
    // A failing defined query is taken to mean the texture was freed, and the default is taken
    // again.
    if (textured && GV_txr_inq_defined(t->texture, &defined) != 0) t->texture = default_texture();  // freed since
    GV_txr_set_current(textured ? t->texture : nullptr);
    GVI_effect_begin_drawing(blend);
    sgl::glPushMatrix();
    // The inverse is skipped only when the instance has an identity transform and no parent.
    if (!GVI_obi_is_identity(obi) || GVI_obi_parent(obi)) {
        float inverse[16];
        GVI_mat4_affine_inverse(GVI_obi_world_matrix(obi), inverse);
        sgl::glMultMatrixf(inverse);
    }
    sgl::glColor4fv(t->color);
    if (t->style <= 1) draw_lines(t);
    else if (t->style == 2) draw_quads(t);
    else draw_textured_strip(t);
    sgl::glPopMatrix();
    GVI_effect_end_drawing();
    // Unbinds the texture so later drawing is not textured.
    if (textured) GV_txr_set_current(nullptr);
    return 0;
}

// The freed hook; the record goes back on the free list.
int trail_freed(GV_Obi *obi)
{
    if (GVU_Trail *t = trail_of(obi)) release(t);
    return 0;
}

GVU_Trail *new_trail(GV_Obi *obi)
{
    GVU_Trail *t;
    // The memset below clears reused records too, listed included.
    if (!g_trl.free_records.empty()) {
        t = g_trl.free_records.back();
        g_trl.free_records.pop_back();
    } else {
        t = new GVU_Trail;
    }
    memset(t, 0, sizeof *t);
    t->kind = GV_KIND_TRL;
    t->self = obi;
    t->newest = TRAIL_CAPACITY - 1;
    t->length = TRAIL_CAPACITY;
    t->line_width = 1.0f;
    t->stipple_factor = 1;
    t->stipple_pattern = 0xFFFF;
    for (float &c : t->color) c = 1.0f;
    t->width = 1.0f;
    t->roll_cos = 1.0f;
    t->texture_scale[0] = t->texture_scale[1] = 5.0f;
    t->merging = 1;
    return t;
}

} // namespace

int GVU_trail_create(GV_Obi **obi)
{
    if (!obi) return GVI_refuse(__func__, "obi is null");
    *obi = nullptr;
    // The definition is made on the first call and cached in g_trl.definition.
    GV_Obd *def = GVI_effect_definition(&g_trl.definition, "TRAIL", 100000, nullptr, draw_trail, trail_freed);
    GV_Obi *inst = nullptr;
    if (!def) return GVI_refuse(__func__, "the definition could not be made");
    if (GV_obi_create(def, &inst) != 0) return GVI_refuse(__func__, "the instance could not be made");
    if (!inst) return GVI_refuse(__func__, "the instance could not be made");
    GVU_Trail *t = new_trail(inst);
    GV_obi_set_draw_data(inst, sizeof *t, t);
    t->texture = default_texture();
    *obi = inst;
    return 0;
}

int GVU_trail_free(GV_Obi *obi)
{
    if (!trail_of(obi)) return GVI_refuse(__func__, "obi is not a trail");
    // trail_freed releases the record as part of freeing the instance.
    return GV_obi_free(obi);  // the freed hook releases the points
}

int GVU_trail_reset(GV_Obi *obi)
{
    GVU_Trail *t = trail_of(obi);
    if (!t) return GVI_refuse(__func__, "obi is not a trail");
    // The next frame's point starts a fresh path with along 0.
    t->count = 0;
    return 0;
}

int GVU_trail_set_active(GV_Obi *obi, int active)
{
    if (!trail_of(obi)) return GVI_refuse(__func__, "obi is not a trail");
    return GV_obi_set_active(obi, active);
}

int GVU_trail_set_source(GV_Obi *obi, GV_Obi *source)
{
    GVU_Trail *t = trail_of(obi);
    if (!t) return GVI_refuse(__func__, "obi is not a trail");
    int valid = 0;
    GV_obi_inq_valid(source, &valid);
    // A null source is accepted and stops the trail from following.
    if (source && !valid) return GVI_refuse(__func__, "source is not an instance");
    t->source = source;
    t->source_serial = source ? GVI_obi_serial(source) : 0;
    set_listed(t, source != nullptr);
    return 0;
}

int GVU_trail_set_offset(GV_Obi *obi, const float offset[3])
{
    GVU_Trail *t = trail_of(obi);
    if (!t) return GVI_refuse(__func__, "obi is not a trail");
    if (!offset) return GVI_refuse(__func__, "offset is null");
    memcpy(t->offset, offset, sizeof t->offset);
    t->offset_flag = offset[0] != 0.0f || offset[1] != 0.0f || offset[2] != 0.0f;
    return 0;
}

int GVU_trail_set_length(GV_Obi *obi, int length)
{
    GVU_Trail *t = trail_of(obi);
    if (!t) return GVI_refuse(__func__, "obi is not a trail");
    if (length < 0) return GVI_refuse(__func__, "length is negative");
    // Lengths above capacity are clamped. A length of 0 empties the trail, and append then stores
    // nothing.
    t->length = std::min(length, TRAIL_CAPACITY);
    drop_oldest_beyond_length(t);
    // The oldest point may have lost its neighbour, so its side vector is recomputed.
    update_ribbon_ends(t);
    return 0;
}

int GVU_trail_set_width(GV_Obi *obi, float width)
{
    GVU_Trail *t = trail_of(obi);
    if (!t) return GVI_refuse(__func__, "obi is not a trail");
    t->width = width;
    rebuild_ribbon(t);
    return 0;
}

int GVU_trail_set_style(GV_Obi *obi, int style)
{
    GVU_Trail *t = trail_of(obi);
    if (!t) return GVI_refuse(__func__, "obi is not a trail");
    if (style < 0 || style > 3) return GVI_refuse(__func__, "style is not 0 to 3");
    t->style = style;
    rebuild_ribbon(t);
    return 0;
}

int GVU_trail_set_color(GV_Obi *obi, const float color[4])
{
    GVU_Trail *t = trail_of(obi);
    if (!t) return GVI_refuse(__func__, "obi is not a trail");
    if (!color) return GVI_refuse(__func__, "color is null");
    memcpy(t->color, color, sizeof t->color);
    return 0;
}

int GVU_trail_set_roll(GV_Obi *obi, float roll)
{
    GVU_Trail *t = trail_of(obi);
    if (!t) return GVI_refuse(__func__, "obi is not a trail");
    t->roll = roll;
    // compute_side reads these cached values.
    t->roll_cos = std::cos(roll);
    t->roll_sin = std::sin(roll);
    rebuild_ribbon(t);
    return 0;
}

int GVU_trail_set_texture_scale(GV_Obi *obi, const float scale[2])
{
    GVU_Trail *t = trail_of(obi);
    if (!t) return GVI_refuse(__func__, "obi is not a trail");
    if (!scale) return GVI_refuse(__func__, "scale is null");
    t->texture_scale[0] = scale[0];
    t->texture_scale[1] = scale[1];
    return 0;
}

int GVU_trail_set_point_merging(GV_Obi *obi, int on)
{
    GVU_Trail *t = trail_of(obi);
    if (!t) return GVI_refuse(__func__, "obi is not a trail");
    t->merging = on ? 1 : 0;
    return 0;
}

int GVU_trail_set_line(GV_Obi *obi, float width, int stipple_factor, int stipple_pattern)
{
    GVU_Trail *t = trail_of(obi);
    if (!t) return GVI_refuse(__func__, "obi is not a trail");
    if (width <= 0.0f) return GVI_refuse(__func__, "width is not above 0");
    if (stipple_factor < 1 || stipple_factor > 256) return GVI_refuse(__func__, "stipple_factor is not 1 to 256");
    t->line_width = width;
    t->stipple_factor = stipple_factor;
    // Masked to 16 bits.
    t->stipple_pattern = stipple_pattern & 0xFFFF;
    return 0;
}

int GVU_trail_inq_point_count(GV_Obi *obi, int *count)
{
    // count is zeroed before the trail check, so a refused call still leaves 0.
    if (!count) return GVI_refuse(__func__, "count is null");
    *count = 0;
    GVU_Trail *t = trail_of(obi);
    if (!t) return GVI_refuse(__func__, "obi is not a trail");
    *count = t->count;
    return 0;
}

int GVU_trail_inq_point(GV_Obi *obi, int i, float position[3])
{
    if (!position) return GVI_refuse(__func__, "position is null");
    // position is zeroed first, so a refused call leaves the origin.
    memset(position, 0, 3 * sizeof(float));
    GVU_Trail *t = trail_of(obi);
    if (!t) return GVI_refuse(__func__, "obi is not a trail");
    if (i < 0 || i >= t->count) return GVI_refuse(__func__, "i is not the index of a point");
    memcpy(position, point(t, i).pos, 3 * sizeof(float));
    return 0;
}

// Only trails that have a source are updated, all with the same frame time.
void GVI_trail_frame()
{
    if (g_trl.following.empty()) return;
    float dt = GVI_effect_frame_time();
    for (GVU_Trail *t : g_trl.following) update(t, dt);
}
