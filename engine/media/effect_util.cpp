#include "engine/media/effect_util.h"

#include <GL/gl.h>
#include <cmath>
#include <cstring>

#include "engine/core/kind.h"
#include "engine/core/sys.h"
#include "engine/render/sgl.h"

float GVI_effect_frame_time()
{
    float t = 0.0f;
    GV_sys_inq_frame_time(&t);
    return t > 0.0f ? t : 0.05f;
}

GV_Obd *GVI_effect_definition(GV_Obd **cache, const char *name, int priority, GV_ObiRoutine sim,
                              GV_ObiRoutine predraw, GV_ObiFreedHook freed)
{
    if (GVI_kind_is(*cache, GV_KIND_OBD) && strcmp(GVI_obd_name(*cache), name) == 0) return *cache;
    GV_Obd *obd = nullptr;
    if (GV_obd_open(name, &obd) != 0) return *cache = nullptr;
    GV_obd_set_priority(obd, priority);
    if (sim) GV_obd_set_sim_routine(obd, sim);
    if (predraw) GV_obd_set_predraw_routine(obd, predraw);
    if (freed) GV_obd_set_freed_hook(obd, freed);
    GV_obd_close(obd);
    return *cache = obd;
}

int GVI_effect_affine_inverse(const float m[16], float out[16])
{
    // Rows 0..2 hold the 3x3 part, row 3 the translation.
    float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    memset(out, 0, 16 * sizeof(float));
    if (std::fabs(det) < 1e-20f) {
        out[0] = out[5] = out[10] = out[15] = 1.0f;
        return -1;
    }
    float s = 1.0f / det;
    out[0] = A * s;
    out[1] = -(b * i - c * h) * s;
    out[2] = (b * f - c * e) * s;
    out[4] = B * s;
    out[5] = (a * i - c * g) * s;
    out[6] = -(a * f - c * d) * s;
    out[8] = C * s;
    out[9] = -(a * h - b * g) * s;
    out[10] = (a * e - b * d) * s;
    for (int j = 0; j < 3; j++)
        out[12 + j] = -(m[12] * out[j] + m[13] * out[4 + j] + m[14] * out[8 + j]);
    out[15] = 1.0f;
    return 0;
}

void GVI_effect_begin_drawing(bool blend)
{
    sgl::glDisable(GL_LIGHTING);
    sgl::glDisable(GL_CULL_FACE);
    if (blend) {
        sgl::glEnable(GL_BLEND);
        sgl::glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        sgl::glDisable(GL_ALPHA_TEST);
        sgl::glDepthMask(GL_FALSE);
    } else {
        sgl::glDisable(GL_BLEND);
    }
}

void GVI_effect_end_drawing()
{
    sgl::glDepthMask(GL_TRUE);
    sgl::glLineWidth(1.0f);
    sgl::glDisable(GL_LINE_STIPPLE);
}
