// Drawing geometry: the drawing form is prepared once (one vertex per
// distinct position, normal, colour and texture coordinate; batches as index
// ranges; large opaque geometry cut into spatial chunks), handed to the
// render layer as one static mesh, and drawn every frame with culling and
// as few state changes as the batches allow.
#include "engine/scene/geometry_draw.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/hw.h"
#include "engine/render/sgl.h"

namespace {

// Chunks hold about this many triangles (more in very large geometry, which
// gets at most about kMostChunks): small enough that a terrain seen from the
// ground culls most of itself, large enough that a chunk is worth a draw.
constexpr int kChunkTriangles = 256;
constexpr int kMostChunks = 128;

// What the geometry code last set in the render layer, so that batches in
// the same state do not repeat state calls.
struct StateCache {
    bool valid = false;
    GV_GeoState state = {};
};

struct GeometryDrawModule {
    StateCache cache;
    void (*bind_texture)(GV_Txr *) = nullptr;
    int lighting_allowed = 1;
    std::vector<std::pair<float, int>> visible;  // scratch: chunks in view, nearest first
};
GeometryDrawModule g_draw;

void apply_state(const GV_GeoState &s)
{
    StateCache &c = g_draw.cache;
    bool all = !c.valid;
    if (all || s.texture != c.state.texture) {
        if (g_draw.bind_texture) g_draw.bind_texture(s.texture);
    }
    if (all || s.lit != c.state.lit) {
        if (s.lit && g_draw.lighting_allowed) {
            sgl::glEnable(GL_LIGHTING);
            sgl::glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
            sgl::glEnable(GL_COLOR_MATERIAL);
        } else {
            sgl::glDisable(GL_LIGHTING);
        }
    }
    if (all || s.two_sided != c.state.two_sided) {
        if (s.two_sided) sgl::glDisable(GL_CULL_FACE);
        else {
            sgl::glCullFace(GL_BACK);
            sgl::glEnable(GL_CULL_FACE);
        }
        sgl::glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, s.two_sided ? 1 : 0);
    }
    if (all || s.blend != c.state.blend) {
        if (s.blend) {
            sgl::glEnable(GL_BLEND);
            sgl::glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Fully clear texels write no depth, so cut-outs need no sorting.
            sgl::glAlphaFunc(GL_GREATER, 0.02f);
            sgl::glEnable(GL_ALPHA_TEST);
        } else {
            sgl::glDisable(GL_BLEND);
            sgl::glDisable(GL_ALPHA_TEST);
        }
    }
    if (s.primitive == GV_GEO_POINTS && (all || s.point_size != c.state.point_size))
        sgl::glPointSize(s.point_size > 0 ? s.point_size : 1.0f);
    c.state = s;
    c.valid = true;
}

GLenum gl_mode(int primitive)
{
    return primitive == GV_GEO_LINES ? GL_LINES : primitive == GV_GEO_POINTS ? GL_POINTS : GL_TRIANGLES;
}

bool chunked(const GV_GeoState &s) { return s.primitive == GV_GEO_TRIANGLES && !s.blend; }

// --- Shared vertices ------------------------------------------------------------

// Open-addressing table from vertex contents to the index of the first
// vertex with those contents.
struct VertexTable {
    std::vector<uint32_t> slots;  // index + 1, 0 = empty
    uint32_t mask = 0;

    explicit VertexTable(size_t expected)
    {
        size_t n = 16;
        while (n < expected * 2) n *= 2;
        slots.assign(n, 0);
        mask = uint32_t(n - 1);
    }
    static uint32_t hash(const GVL_MeshVertex &v)
    {
        uint32_t words[sizeof v / 4];
        memcpy(words, &v, sizeof v);
        uint32_t h = 2166136261u;
        for (uint32_t w : words) h = (h ^ w) * 16777619u;
        return h ^ (h >> 15);
    }
    uint32_t find_or_add(const GVL_MeshVertex &v, std::vector<GVL_MeshVertex> &vertices)
    {
        for (uint32_t i = hash(v) & mask;; i = (i + 1) & mask) {
            uint32_t slot = slots[i];
            if (slot == 0) {
                vertices.push_back(v);
                slots[i] = uint32_t(vertices.size());
                return slots[i] - 1;
            }
            if (memcmp(&vertices[slot - 1], &v, sizeof v) == 0) return slot - 1;
        }
    }
};

// The vertex as drawn: attributes the batch's state never reads are cleared,
// so that vertices differing only there are shared.
GVL_MeshVertex drawn_vertex(const GV_GeoVertex &g, const GV_GeoState &s)
{
    GVL_MeshVertex v;
    memcpy(v.pos, g.pos, sizeof v.pos);
    memcpy(v.color, g.color, sizeof v.color);
    if (s.lit) memcpy(v.normal, g.normal, sizeof v.normal);
    else v.normal[0] = v.normal[1] = v.normal[2] = 0.0f;
    if (s.texture) memcpy(v.uv, g.uv, sizeof v.uv);
    else v.uv[0] = v.uv[1] = 0.0f;
    return v;
}

struct Emitter {
    GV_GeoDrawForm &form;
    VertexTable table;
    GV_GeoDrawForm::Range *range = nullptr;

    void begin(GV_GeoDrawForm::Range &r)
    {
        range = &r;
        r.first = int(form.indices.size());
        r.count = 0;
    }
    void vertex(const GV_GeoVertex &g, const GV_GeoState &s)
    {
        uint32_t index = table.find_or_add(drawn_vertex(g, s), form.vertices);
        if (range->count == 0 || index < range->lowest) range->lowest = index;
        if (range->count == 0 || index > range->highest) range->highest = index;
        form.indices.push_back(index);
        range->count++;
    }
};

// --- Chunks ------------------------------------------------------------------------

// A grid over the two widest axes of the opaque triangles' extent (the
// ground plan of a terrain), with about kChunkTriangles triangles per cell
// on average.
struct ChunkGrid {
    int axis_u = 0, axis_v = 2;
    float min_u = 0, min_v = 0, scale_u = 0, scale_v = 0;
    int nu = 1, nv = 1;

    // Clamped in floating point first: a stray coordinate (huge, or not a
    // number) lands in an edge cell instead of overflowing.
    static int index(float f, int n) { return f >= 1.0f ? (f < float(n) ? int(f) : n - 1) : 0; }
    int cell(const float centre[3]) const
    {
        return index((centre[axis_v] - min_v) * scale_v, nv) * nu + index((centre[axis_u] - min_u) * scale_u, nu);
    }
};

void centroid(const GV_GeoVertex *t, float out[3])
{
    for (int k = 0; k < 3; k++) out[k] = (t[0].pos[k] + t[1].pos[k] + t[2].pos[k]) / 3.0f;
}

ChunkGrid chunk_grid(const GV_Geometry *geo, int triangles)
{
    ChunkGrid g;
    if (triangles < 2 * kChunkTriangles) return g;
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const GV_Geometry::Batch &b : geo->batches) {
        if (!chunked(b.state)) continue;
        for (int i = b.first; i + 2 < b.first + b.count; i += 3) {
            float c[3];
            centroid(&geo->vertices[i], c);
            for (int k = 0; k < 3; k++) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
        }
    }
    float extent[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
    int narrow = 0;
    for (int k = 1; k < 3; k++)
        if (extent[k] < extent[narrow]) narrow = k;
    g.axis_u = narrow == 0 ? 1 : 0;
    g.axis_v = narrow == 2 ? 1 : 2;
    float eu = extent[g.axis_u], ev = extent[g.axis_v];
    if (!(eu > 0) || !(ev > 0) || !std::isfinite(eu) || !std::isfinite(ev)) return ChunkGrid();
    double cells = std::min(double(triangles) / kChunkTriangles, double(kMostChunks));
    g.nu = std::clamp(int(std::lround(std::sqrt(cells * eu / ev))), 1, 256);
    g.nv = std::clamp(int(std::lround(cells / g.nu)), 1, 256);
    g.min_u = lo[g.axis_u];
    g.min_v = lo[g.axis_v];
    g.scale_u = g.nu / eu;
    g.scale_v = g.nv / ev;
    return g;
}

void grow_box(float box[6], const float p[3])
{
    for (int k = 0; k < 3; k++) {
        box[2 * k] = std::min(box[2 * k], p[k]);
        box[2 * k + 1] = std::max(box[2 * k + 1], p[k]);
    }
}

// Chunk of every opaque triangle (in batch order); empty cells are dropped
// and the chunks numbered in grid order. Fills the chunk boxes.
std::vector<int> assign_chunks(const GV_Geometry *geo, GV_GeoDrawForm &form)
{
    int triangles = 0;
    for (const GV_Geometry::Batch &b : geo->batches)
        if (chunked(b.state)) triangles += b.count / 3;
    ChunkGrid grid = chunk_grid(geo, triangles);
    std::vector<int> chunk_of;
    chunk_of.reserve(triangles);
    std::vector<int> number(size_t(grid.nu) * grid.nv, -1);
    for (const GV_Geometry::Batch &b : geo->batches) {
        if (!chunked(b.state)) continue;
        for (int i = b.first; i + 2 < b.first + b.count; i += 3) {
            float c[3];
            centroid(&geo->vertices[i], c);
            chunk_of.push_back(grid.cell(c));
            number[chunk_of.back()] = 0;
        }
    }
    int chunks = 0;
    for (int &n : number)
        if (n == 0) n = chunks++;
    form.chunk_count = std::max(1, chunks);
    form.chunk_boxes.assign(size_t(form.chunk_count) * 6, 0.0f);
    for (int c = 0; c < form.chunk_count; c++) {
        float *box = &form.chunk_boxes[size_t(c) * 6];
        box[0] = box[2] = box[4] = INFINITY;
        box[1] = box[3] = box[5] = -INFINITY;
    }
    size_t t = 0;
    for (const GV_Geometry::Batch &b : geo->batches) {
        if (!chunked(b.state)) continue;
        for (int i = b.first; i + 2 < b.first + b.count; i += 3, t++) {
            chunk_of[t] = number[chunk_of[t]];
            for (int k = 0; k < 3; k++) grow_box(&form.chunk_boxes[size_t(chunk_of[t]) * 6], geo->vertices[i + k].pos);
        }
    }
    return chunk_of;
}

// Emits batch b chunk by chunk: its triangles grouped by chunk (a counting
// sort, in their order within each chunk).
void emit_by_chunk(const GV_Geometry *geo, int b, const int *chunk_of, Emitter &out, std::vector<int> &order)
{
    const GV_Geometry::Batch &batch = geo->batches[b];
    GV_GeoDrawForm &form = out.form;
    int n = batch.count / 3, chunks = form.chunk_count;
    std::vector<int> start(size_t(chunks) + 1, 0);
    for (int t = 0; t < n; t++) start[size_t(chunk_of[t]) + 1]++;
    for (int c = 0; c < chunks; c++) start[size_t(c) + 1] += start[c];
    order.resize(size_t(n));
    std::vector<int> next(start.begin(), start.end() - 1);
    for (int t = 0; t < n; t++) order[size_t(next[size_t(chunk_of[t])]++)] = t;
    for (int c = 0; c < chunks; c++) {
        out.begin(form.ranges[size_t(b) * chunks + c]);
        for (int k = start[c]; k < start[size_t(c) + 1]; k++)
            for (int j = 0; j < 3; j++) out.vertex(geo->vertices[batch.first + 3 * order[k] + j], batch.state);
    }
}

float distance_squared(const float box[6], const float eye[3])
{
    float d = 0;
    for (int k = 0; k < 3; k++) {
        float below = box[2 * k] - eye[k], above = eye[k] - box[2 * k + 1];
        float out = std::max(0.0f, std::max(below, above));
        d += out * out;
    }
    return d;
}

} // namespace

void GV_geo_prepare(GV_Geometry *geo)
{
    if (!geo || geo->form) return;
    GV_GeoDrawForm *form = new GV_GeoDrawForm();
    geo->form = form;
    std::vector<int> chunk_of = assign_chunks(geo, *form);
    size_t batches = geo->batches.size();
    form->by_chunk.assign(batches, 0);
    form->ranges.assign(batches * form->chunk_count, GV_GeoDrawForm::Range());
    form->indices.reserve(geo->vertices.size());
    Emitter out{*form, VertexTable(geo->vertices.size())};
    std::vector<int> order;
    size_t chunked_triangles = 0;
    for (size_t b = 0; b < batches; b++) {
        const GV_Geometry::Batch &batch = geo->batches[b];
        if (chunked(batch.state) && form->chunk_count > 1) {
            form->by_chunk[b] = 1;
            emit_by_chunk(geo, int(b), chunk_of.data() + chunked_triangles, out, order);
        } else {
            out.begin(form->ranges[b * form->chunk_count]);
            int usable = batch.state.primitive == GV_GEO_TRIANGLES ? batch.count / 3 * 3
                         : batch.state.primitive == GV_GEO_LINES   ? batch.count / 2 * 2
                                                                   : batch.count;
            for (int i = batch.first; i < batch.first + usable; i++) out.vertex(geo->vertices[i], batch.state);
        }
        if (chunked(batch.state)) chunked_triangles += size_t(batch.count / 3);
    }
}

void GVI_geo_discard_form_slow(GV_Geometry *geo)
{
    GVL_mesh_free(geo->form->mesh);
    delete geo->form;
    geo->form = nullptr;
}

void GV_geo_compile(GV_Geometry *geo)
{
    if (!geo || !GVL_hw_context_open()) return;
    GV_GeoDrawForm *form = geo->form;
    if (form && form->uploaded && (!form->mesh || GVL_mesh_valid(form->mesh))) return;
    // Not prepared yet, or made for a context that has closed since.
    if (form && form->uploaded) GVI_geo_discard_form(geo);
    GV_geo_prepare(geo);
    form = geo->form;
    if (!form->indices.empty()) {
        form->mesh = GVL_mesh_create(form->vertices.data(), int(form->vertices.size()), form->indices.data(),
                                     int(form->indices.size()));
        if (!form->mesh) return;
    }
    form->uploaded = true;
    // The render layer holds its own copy now.
    std::vector<GVL_MeshVertex>().swap(form->vertices);
    std::vector<uint32_t>().swap(form->indices);
}

bool GV_geo_box_outside(const float box[6], const float clip[16], bool clip_z)
{
    int all_out[6] = {1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 8; i++) {
        float p[3] = {box[(i & 1) ? 1 : 0], box[(i & 2) ? 3 : 2], box[(i & 4) ? 5 : 4]};
        float x = p[0] * clip[0] + p[1] * clip[4] + p[2] * clip[8] + clip[12];
        float y = p[0] * clip[1] + p[1] * clip[5] + p[2] * clip[9] + clip[13];
        float z = p[0] * clip[2] + p[1] * clip[6] + p[2] * clip[10] + clip[14];
        float w = p[0] * clip[3] + p[1] * clip[7] + p[2] * clip[11] + clip[15];
        all_out[0] &= x < -w;
        all_out[1] &= x > w;
        all_out[2] &= y < -w;
        all_out[3] &= y > w;
        all_out[4] &= z < -w;
        all_out[5] &= z > w;
    }
    for (int k = 0; k < (clip_z ? 6 : 4); k++)
        if (all_out[k]) return true;
    return false;
}

bool GV_geo_is_opaque(const GV_Geometry *geo)
{
    for (const GV_Geometry::Batch &b : geo->batches)
        if (b.state.blend) return false;
    return true;
}

int GV_geo_draw(GV_Geometry *geo, const GV_GeoView *view)
{
    if (!geo || geo->batches.empty()) return 0;
    GV_geo_compile(geo);
    GV_GeoDrawForm *form = geo->form;
    if (!form || !form->mesh) return 0;
    if (view && geo->box_status == 0 && GV_geo_box_outside(geo->box, view->clip, view->clip_z)) return 0;
    // The chunks in view, nearest first: near geometry hides what lies
    // behind it before that is shaded.
    std::vector<std::pair<float, int>> &visible = g_draw.visible;
    visible.clear();
    int chunks = form->chunk_count;
    for (int c = 0; c < chunks; c++) {
        const float *box = &form->chunk_boxes[size_t(c) * 6];
        if (chunks == 1 || !view) visible.push_back({0.0f, c});
        else if (!GV_geo_box_outside(box, view->clip, view->clip_z))
            visible.push_back({distance_squared(box, view->eye), c});
    }
    if (view && visible.size() > 1) std::sort(visible.begin(), visible.end());
    int triangles = 0;
    for (size_t b = 0; b < geo->batches.size(); b++) {
        const GV_GeoState &state = geo->batches[b].state;
        GLenum mode = gl_mode(state.primitive);
        bool applied = false;
        auto draw = [&](const GV_GeoDrawForm::Range &r) {
            if (r.count == 0) return;
            if (!applied) apply_state(state);
            applied = true;
            GVL_mesh_draw(form->mesh, mode, r.first, r.count, r.lowest, r.highest);
            if (state.primitive == GV_GEO_TRIANGLES) triangles += r.count / 3;
        };
        const GV_GeoDrawForm::Range *ranges = &form->ranges[b * size_t(chunks)];
        if (form->by_chunk[b]) {
            for (const auto &v : visible) draw(ranges[v.second]);
        } else {
            draw(ranges[0]);
        }
    }
    return triangles;
}

void GV_geo_reset_state_cache() { g_draw.cache.valid = false; }

void GV_geo_set_lighting_allowed(int allowed)
{
    g_draw.lighting_allowed = allowed;
    g_draw.cache.valid = false;
}

void GV_geo_set_texture_binder(void (*bind)(GV_Txr *texture)) { g_draw.bind_texture = bind; }
