/*
 * Builds test scenes through the engine's definition and instance calls: a box definition made of
 * six coloured quads, an instance placed at a point, and a definition holding several boxes. Each
 * definition is opened, filled and closed in that order. The nested builder opens the outer
 * definition, builds its boxes while it is still open, and only then closes it, so the order of
 * these calls matters.
 */
#include "tests/support/scene_fixture.h"

#include <cstring>

#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/scene/geometry.h"

GV_Obd *test_box_definition(const char *name, float h, const float rgba[4])
{
    GV_Geometry *geo = GV_geo_create();
    // Six faces, counter-clockwise seen from outside.
    static const int faces[6][4][3] = {
        {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},       // +x
        {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},   // -x
        {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},       // +y
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},   // -y
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},       // +z
        {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},   // -z
    };
    static const float normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; f++) {
        GV_GeoVertex quad[4];
        for (int v = 0; v < 4; v++) {
            for (int k = 0; k < 3; k++) {
                // Corners are unit-cube signs scaled by h, so h is a half size: h = 2 spans -2 to
                // 2 on each axis.
                quad[v].pos[k] = faces[f][v][k] * h;
                quad[v].normal[k] = normals[f][k];
            }
            memcpy(quad[v].color, rgba, 4 * sizeof(float));
            quad[v].uv[0] = quad[v].uv[1] = 0.0f;
        }
        GV_geo_add_polygon(geo, quad, 4);
    }
    GV_Obd *obd = nullptr;
    GV_obd_open(name, &obd);
    GVI_obd_set_geometry(obd, geo, geo->box, 0);
    GV_obd_close(obd);
    return obd;
}

GV_Obi *test_instance(GV_Obd *obd, float x, float y, float z)
{
    GV_Obi *obi = nullptr;
    GV_obi_create(obd, &obi);
    float p[3] = {x, y, z};
    GV_obi_set_position(obi, p);
    return obi;
}

void test_nested_definition(const char *name, float half, std::initializer_list<const char *> parts)
{
    static const float grey[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    GV_Obd *obd = nullptr;
    GV_obd_open(name, &obd);
    // Built while the outer definition is still open, before the close below.
    test_box_definition("__body", half, grey);
    for (const char *part : parts) test_box_definition(part, half / 4.0f, grey);
    GV_obd_close(obd);
}
