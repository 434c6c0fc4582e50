/*
 * Builds geometry into batches of equal drawing state, keeps a bounding box while vertices arrive,
 * and answers ray hit queries. Every primitive goes through add_vertices: it picks or opens a
 * batch with batch_for, appends the vertices, grows the box, and marks the drawing form and hit
 * data stale. The hit data (a triangle index list and a BVH) is rebuilt lazily by the first
 * intersect after a change.
 */
#include "engine/scene/geometry.h"

#include <cfloat>
#include <cstring>

#include "engine/core/obd.h"
#include "engine/scene/geometry_draw.h"

namespace {

bool same_state(const GV_GeoState &a, const GV_GeoState &b)
{
    return a.texture == b.texture && a.primitive == b.primitive && a.lit == b.lit &&
           a.two_sided == b.two_sided && a.blend == b.blend && a.point_size == b.point_size;
}

GV_Geometry::Batch &batch_for(GV_Geometry *geo, int primitive)
{
    // A new primitive keeps the last batch's state and changes only the primitive. For example,
    // after textured triangles, a line opens a batch with the same texture.
    GV_GeoState wanted = geo->batches.empty() ? GV_geo_default_state() : geo->batches.back().state;
    wanted.primitive = primitive;
    // A batch is reused only if it ends exactly at the current vertex count, which keeps each
    // batch a contiguous vertex range.
    if (geo->batches.empty() || !same_state(geo->batches.back().state, wanted) ||
        geo->batches.back().first + geo->batches.back().count != (int)geo->vertices.size()) {
        geo->batches.push_back({wanted, (int)geo->vertices.size(), 0});
    }
    return geo->batches.back();
}

void add_vertices(GV_Geometry *geo, int primitive, const GV_GeoVertex *v, int n)
{
    GV_Geometry::Batch &b = batch_for(geo, primitive);
    for (int i = 0; i < n; i++) {
        geo->vertices.push_back(v[i]);
        const float *p = v[i].pos;
        // A box_status of 1 means no vertex has been seen yet, so the first vertex seeds every
        // bound.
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
    // This forces the next draw to prepare again and the next intersect to rebuild the BVH.
    GVI_geo_discard_form(geo);
    geo->bvh_built = false;
}

void build_hit_data(GV_Geometry *geo)
{
    geo->triangle_vertex.clear();
    for (const GV_Geometry::Batch &b : geo->batches) {
        if (b.state.primitive != GV_GEO_TRIANGLES) continue;
        // Only whole triples count. A batch of 7 vertices gives triangles at first and first+3,
        // and its last vertex is skipped.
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
    GVI_geo_discard_form(geo);
    delete geo;
}

void GV_geo_set_state(GV_Geometry *geo, const GV_GeoState *state)
{
    // Dropping an empty trailing batch stops repeated state changes from leaving zero-count
    // batches.
    if (!geo->batches.empty() && geo->batches.back().count == 0) geo->batches.pop_back();
    geo->batches.push_back({*state, (int)geo->vertices.size(), 0});
    GVI_geo_discard_form(geo);
}

void GV_geo_add_triangle(GV_Geometry *geo, const GV_GeoVertex v[3])
{
    add_vertices(geo, GV_GEO_TRIANGLES, v, 3);
    geo->triangle_count++;
}

void GV_geo_add_polygon(GV_Geometry *geo, const GV_GeoVertex *v, int n)
{
    // For n below 3 nothing is added. For n = 5 the fan is (0,1,2), (0,2,3), (0,3,4).
    for (int i = 1; i + 1 < n; i++) {
        GV_GeoVertex tri[3] = {v[0], v[i], v[i + 1]};
        GV_geo_add_triangle(geo, tri);
    }
}

void GV_geo_add_line(GV_Geometry *geo, const GV_GeoVertex v[2]) { add_vertices(geo, GV_GEO_LINES, v, 2); }
void GV_geo_add_point(GV_Geometry *geo, const GV_GeoVertex *v) { add_vertices(geo, GV_GEO_POINTS, v, 1); }

bool GV_geo_intersect(GV_Geometry *geo, const float origin[3], const float dir[3], float t_max, float *t,
                      float corners[3][3])
{
    // triangle_count counts only triangles, so geometry with only lines or points never builds hit
    // data.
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
    GV_geo_reset_state_cache();
}
