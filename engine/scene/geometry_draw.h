// Inside the geometry module: the drawing form of a geometry (shared,
// indexed vertices in one render-layer mesh, batches as index ranges, large
// opaque geometry cut into chunks on a grid over its ground plan).
#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/scene/geometry.h"

struct GV_GeoDrawForm {
    // Indices [first, first + count) of one batch in one chunk, all of them
    // between lowest and highest.
    struct Range {
        int first = 0;
        int count = 0;
        uint32_t lowest = 0, highest = 0;
    };
    int chunk_count = 1;
    std::vector<float> chunk_boxes;        // 6 per chunk, in the geometry's box order
    std::vector<uint8_t> by_chunk;         // per batch: 1 when drawn chunk by chunk
    std::vector<Range> ranges;             // batch b in chunk c at b * chunk_count + c
    std::vector<GVL_MeshVertex> vertices;  // until handed to the render layer
    std::vector<uint32_t> indices;
    bool uploaded = false;
    GVL_Mesh *mesh = nullptr;              // null when there is nothing to draw
};

// Frees the drawing form (the geometry changed, or is freed).
void GVI_geo_discard_form_slow(GV_Geometry *geo);
inline void GVI_geo_discard_form(GV_Geometry *geo)
{
    if (geo->form) GVI_geo_discard_form_slow(geo);
}
