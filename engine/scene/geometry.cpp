#include "engine/scene/geometry.h"

#include <GL/gl.h>
#include <cfloat>
#include <cstring>

#include "engine/core/obd.h"
#include "engine/render/hw.h"
#include "engine/render/sgl.h"

namespace {

// What the geometry code last set in the render layer, so that batches in
// the same state do not repeat state calls.
struct StateCache {
    bool valid = false;
    GV_GeoState state = {};
};

struct GeometryModule {
    StateCache cache;
    void (*bind_texture)(GV_Txr *) = nullptr;
    int lighting_allowed = 1;
};
GeometryModule g_geo;

bool same_state(const GV_GeoState &a, const GV_GeoState &b)
{
    return a.texture == b.texture && a.primitive == b.primitive && a.lit == b.lit &&
           a.two_sided == b.two_sided && a.blend == b.blend && a.point_size == b.point_size;
}

GV_Geometry::Batch &batch_for(GV_Geometry *geo, int primitive)
{
    GV_GeoState wanted = geo->batches.empty() ? GV_geo_default_state() : geo->batches.back().state;
    wanted.primitive = primitive;
    if (geo->batches.empty() || !same_state(geo->batches.back().state, wanted) ||
        geo->batches.back().first + geo->batches.back().count != (int)geo->vertices.size()) {
        geo->batches.push_back({wanted, (int)geo->vertices.size(), 0, 0});
    }
    return geo->batches.back();
}

void add_vertices(GV_Geometry *geo, int primitive, const GV_GeoVertex *v, int n)
{
    GV_Geometry::Batch &b = batch_for(geo, primitive);
    for (int i = 0; i < n; i++) {
        geo->vertices.push_back(v[i]);
        const float *p = v[i].pos;
        if (geo->box_status != 0) {
            geo->box[0] = geo->box[1] = p[0];
            geo->box[2] = geo->box[3] = p[1];
            geo->box[4] = geo->box[5] = p[2];
            geo->box_status = 0;
        }
        for (int k = 0; k < 3; k++) {
            if (p[k] < geo->box[2 * k]) geo->box[2 * k] = p[k];
            if (p[k] > geo->box[2 * k + 1]) geo->box[2 * k + 1] = p[k];
        }
    }
    b.count += n;
    geo->compiled = false;
    geo->bvh_built = false;
}

void apply_state(const GV_GeoState &s)
{
    StateCache &c = g_geo.cache;
    bool all = !c.valid;
    if (all || s.texture != c.state.texture) {
        if (g_geo.bind_texture) g_geo.bind_texture(s.texture);
    }
    if (all || s.lit != c.state.lit) {
        if (s.lit && g_geo.lighting_allowed) {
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

void build_hit_data(GV_Geometry *geo)
{
    geo->triangle_vertex.clear();
    for (const GV_Geometry::Batch &b : geo->batches) {
        if (b.state.primitive != GV_GEO_TRIANGLES) continue;
        for (int i = b.first; i + 2 < b.first + b.count; i += 3)
            geo->triangle_vertex.insert(geo->triangle_vertex.end(), {(uint32_t)i, (uint32_t)i + 1, (uint32_t)i + 2});
    }
    std::vector<float> positions(geo->vertices.size() * 3);
    for (size_t i = 0; i < geo->vertices.size(); i++) memcpy(&positions[3 * i], geo->vertices[i].pos, 12);
    geo->bvh.build(positions.data(), geo->triangle_vertex.data(), (int)geo->triangle_vertex.size() / 3);
    geo->bvh_built = true;
}

} // namespace

GV_GeoState GV_geo_default_state() { return GV_GeoState{nullptr, GV_GEO_TRIANGLES, 1, 0, 0, 1.0f}; }

GV_Geometry *GV_geo_create() { return new GV_Geometry(); }

void GV_geo_free(GV_Geometry *geo)
{
    if (!geo) return;
    if (GVL_hw_context_open())
        for (const GV_Geometry::Batch &b : geo->batches)
            if (b.list) sgl::glDeleteLists(b.list, 1);
    delete geo;
}

void GV_geo_set_state(GV_Geometry *geo, const GV_GeoState *state)
{
    if (!geo->batches.empty() && geo->batches.back().count == 0) geo->batches.pop_back();
    geo->batches.push_back({*state, (int)geo->vertices.size(), 0, 0});
}

void GV_geo_add_triangle(GV_Geometry *geo, const GV_GeoVertex v[3])
{
    add_vertices(geo, GV_GEO_TRIANGLES, v, 3);
    geo->triangle_count++;
}

void GV_geo_add_polygon(GV_Geometry *geo, const GV_GeoVertex *v, int n)
{
    for (int i = 1; i + 1 < n; i++) {
        GV_GeoVertex tri[3] = {v[0], v[i], v[i + 1]};
        GV_geo_add_triangle(geo, tri);
    }
}

void GV_geo_add_line(GV_Geometry *geo, const GV_GeoVertex v[2]) { add_vertices(geo, GV_GEO_LINES, v, 2); }
void GV_geo_add_point(GV_Geometry *geo, const GV_GeoVertex *v) { add_vertices(geo, GV_GEO_POINTS, v, 1); }

void GV_geo_compile(GV_Geometry *geo)
{
    if (geo->compiled || !GVL_hw_context_open()) return;
    for (GV_Geometry::Batch &b : geo->batches) {
        if (b.list) sgl::glDeleteLists(b.list, 1);
        b.list = 0;
        if (b.count == 0) continue;
        b.list = sgl::glGenLists(1);
        sgl::glNewList(b.list, GL_COMPILE);
        sgl::glBegin(gl_mode(b.state.primitive));
        for (int i = b.first; i < b.first + b.count; i++) {
            const GV_GeoVertex &v = geo->vertices[i];
            sgl::glNormal3fv(v.normal);
            sgl::glColor4fv(v.color);
            sgl::glTexCoord2fv(v.uv);
            sgl::glVertex3fv(v.pos);
        }
        sgl::glEnd();
        sgl::glEndList();
    }
    geo->compiled = true;
}

int GV_geo_draw(GV_Geometry *geo)
{
    if (!geo) return 0;
    if (!geo->compiled) GV_geo_compile(geo);
    for (const GV_Geometry::Batch &b : geo->batches) {
        if (!b.list) continue;
        apply_state(b.state);
        sgl::glCallList(b.list);
    }
    return geo->triangle_count;
}

void GV_geo_reset_state_cache() { g_geo.cache.valid = false; }

bool GV_geo_intersect(GV_Geometry *geo, const float origin[3], const float dir[3], float t_max, float *t,
                      float corners[3][3])
{
    if (!geo || geo->triangle_count == 0) return false;
    if (!geo->bvh_built) build_hit_data(geo);
    GV_BvhHit hit;
    if (!geo->bvh.intersect(origin, dir, t_max, &hit)) return false;
    *t = hit.t;
    for (int c = 0; c < 3; c++)
        memcpy(corners[c], geo->vertices[geo->triangle_vertex[3 * hit.triangle + c]].pos, 12);
    return true;
}

void GVI_geo_init()
{
    static const GVI_GeometryHooks hooks = {nullptr, GV_geo_free};
    GVI_obd_register_geometry_hooks(&hooks);
    g_geo.cache.valid = false;
}

void GV_geo_set_lighting_allowed(int allowed)
{
    g_geo.lighting_allowed = allowed;
    g_geo.cache.valid = false;
}

void GV_geo_set_texture_binder(void (*bind)(GV_Txr *texture)) { g_geo.bind_texture = bind; }
