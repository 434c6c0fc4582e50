/*
 * Keeps named material records in creation order and sets the current one's lighting parameters in
 * GL. GV_mtl_define takes a record from a free list or the heap and appends it. GVI_mtl_init
 * empties the list by marking each record dead and moving it to the free list, so records are
 * never deleted, and a pointer kept across init fails valid() until its record is reused. Each
 * record's index lets GV_mtl_inq_next walk the list in constant time.
 */
#include "engine/media/material.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/kind.h"
#include "engine/core/message.h"
#include "engine/render/hw.h"
#include "engine/render/sgl.h"

inline constexpr int GV_MTL_NAME_MAX = 255;

struct GV_Mtl {
    uint32_t kind;  // GV_KIND_MTL, 0 once freed
    char name[GV_MTL_NAME_MAX + 1];
    GV_MtlDesc desc;
    size_t index;  // place in the list (materials leave the list only all together)
};

namespace {

struct MaterialModule {
    std::vector<GV_Mtl *> list;          // creation order
    std::vector<GV_Mtl *> free_records;  // reused, never returned
    GV_Mtl *current = nullptr;
};
// Never destroyed: records stay reachable until the process ends.
MaterialModule &g_mtl = *new MaterialModule;

bool valid(const GV_Mtl *mtl) { return GVI_kind_is(mtl, GV_KIND_MTL); }

void apply(const GV_MtlDesc &d)
{
    // Alpha scales only the diffuse alpha: diffuse alpha 1 with alpha 0.5 sets 0.5.
    float diffuse[4] = {d.diffuse[0], d.diffuse[1], d.diffuse[2], d.diffuse[3] * d.alpha};
    // Colour material is turned off so that vertex colours do not overwrite the material just set.
    sgl::glDisable(GL_COLOR_MATERIAL);
    sgl::glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, d.ambient);
    sgl::glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    sgl::glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, d.specular);
    sgl::glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, d.emission);
    // Clamped to 0..128, the range GL takes for shininess.
    sgl::glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(d.shininess, 0.0f, 128.0f));
}

// No material: vertex colours drive ambient and diffuse, nothing shines.
void apply_vertex_colours()
{
    static const float black[4] = {0, 0, 0, 1};
    sgl::glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    sgl::glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    sgl::glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
    sgl::glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    sgl::glEnable(GL_COLOR_MATERIAL);
}

} // namespace

int GV_mtl_define(const char *name, const GV_MtlDesc *desc, GV_Mtl **mtl)
{
    if (mtl) *mtl = nullptr;
    if (!desc) return GVI_refuse(__func__, "desc is null");
    GV_Mtl *m;
    if (!g_mtl.free_records.empty()) {
        m = g_mtl.free_records.back();
        g_mtl.free_records.pop_back();
    } else {
        m = new GV_Mtl;
    }
    m->kind = GV_KIND_MTL;
    // Names are cut to 255 characters, and a null name is stored as empty. Duplicate names are
    // kept.
    size_t n = name ? std::min(strlen(name), (size_t)GV_MTL_NAME_MAX) : 0;
    if (n) memcpy(m->name, name, n);
    m->name[n] = '\0';
    m->desc = *desc;
    // Appended last, so index is its position for GV_mtl_inq_next.
    m->index = g_mtl.list.size();
    g_mtl.list.push_back(m);
    if (mtl) *mtl = m;
    return 0;
}

int GV_mtl_inq_by_name(const char *name, GV_Mtl **mtl)
{
    if (!mtl) return GVI_refuse(__func__, "mtl is null");
    *mtl = nullptr;
    if (!name) return GVI_refuse(__func__, "name is null");
    // With duplicate names, the first one created wins.
    for (GV_Mtl *m : g_mtl.list)
        if (strcmp(m->name, name) == 0) {
            *mtl = m;
            break;
        }
    return 0;
}

int GV_mtl_set_current(GV_Mtl *mtl)
{
    if (mtl && !valid(mtl)) return GVI_refuse(__func__, "mtl is not a material");
    // Recorded even without a GL context; the GL state is set only when a context is open.
    g_mtl.current = mtl;
    if (!GVL_hw_context_open()) return 0;
    if (mtl) apply(mtl->desc);
    else apply_vertex_colours();
    return 0;
}

int GV_mtl_inq_first(GV_Mtl **mtl)
{
    if (!mtl) return GVI_refuse(__func__, "mtl is null");
    *mtl = g_mtl.list.empty() ? nullptr : g_mtl.list.front();
    return 0;
}

int GV_mtl_inq_next(GV_Mtl *mtl, GV_Mtl **next)
{
    if (!next) return GVI_refuse(__func__, "next is null");
    *next = nullptr;
    if (!valid(mtl)) return GVI_refuse(__func__, "mtl is not a material");
    // The last material yields null with success.
    if (mtl->index + 1 < g_mtl.list.size()) *next = g_mtl.list[mtl->index + 1];
    return 0;
}

int GV_mtl_inq_name(GV_Mtl *mtl, char name[256])
{
    if (!name) return GVI_refuse(__func__, "name is null");
    name[0] = '\0';
    if (!valid(mtl)) return GVI_refuse(__func__, "mtl is not a material");
    // This fits, since names are at most 255 characters plus the terminator.
    strcpy(name, mtl->name);
    return 0;
}

int GV_mtl_inq_desc(GV_Mtl *mtl, GV_MtlDesc *desc)
{
    if (!desc) return GVI_refuse(__func__, "desc is null");
    *desc = GV_MtlDesc{};
    if (!valid(mtl)) return GVI_refuse(__func__, "mtl is not a material");
    *desc = mtl->desc;
    return 0;
}

void GVI_mtl_init()
{
    for (GV_Mtl *m : g_mtl.list) {
        m->kind = 0;
        g_mtl.free_records.push_back(m);
    }
    g_mtl.list.clear();
    // The current material is cleared too, since its record may be reused.
    g_mtl.current = nullptr;
}
