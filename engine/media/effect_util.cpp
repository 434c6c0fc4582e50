/*
 * Helpers the effect modules share: a positive frame step, definitions and textures made once and
 * then cached, and the GL state set around their drawing.
 */
#include "engine/media/effect_util.h"

#include <GL/gl.h>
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
    // The kind check catches a cached definition that was freed, and the name check one made for a
    // different effect; either way it is made again.
    if (GVI_kind_is(*cache, GV_KIND_OBD) && strcmp(GVI_obd_name(*cache), name) == 0) return *cache;
    GV_Obd *obd = nullptr;
    // On failure the cache is cleared, so the next call tries again.
    if (GV_obd_open(name, &obd) != 0) return *cache = nullptr;
    GV_obd_set_priority(obd, priority);
    if (sim) GV_obd_set_sim_routine(obd, sim);
    if (predraw) GV_obd_set_predraw_routine(obd, predraw);
    if (freed) GV_obd_set_freed_hook(obd, freed);
    GV_obd_close(obd);
    return *cache = obd;
}

GV_Txr *GVI_effect_default_texture(const char *name, const char *file, bool clamp_t, bool *made_ok)
{
    *made_ok = true;
    GV_Txr *txr = nullptr;
    GV_txr_inq_by_name(name, &txr);
    int texturing = 0;
    GV_sys_inq_state(GV_STATE_TEXTURE, &texturing);
    // With texturing off nothing is made, and made_ok stays true.
    if (txr || !texturing) return txr;
    *made_ok = GV_txr_create(&txr) == 0 && GV_txr_set_name(txr, name) == 0 && GV_txr_set_file_name(txr, file) == 0 &&
               GV_txr_set_attribute(txr, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE) == 0 &&
               (!clamp_t || GV_txr_set_attribute(txr, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE) == 0) &&
               GV_txr_define(txr) == 0;
    return txr;
}

void GVI_effect_begin_drawing(bool blend)
{
    sgl::glDisable(GL_LIGHTING);
    sgl::glDisable(GL_CULL_FACE);
    if (blend) {
        sgl::glEnable(GL_BLEND);
        sgl::glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        sgl::glDisable(GL_ALPHA_TEST);
        // Depth writes are off so blended effects do not hide one another; GVI_effect_end_drawing
        // turns them back on.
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
