// Materials: named lighting properties (ambient, diffuse, specular, emission,
// shininess, alpha) kept in one list; one is current at a time.
#pragma once

struct GV_Mtl;
struct GV_MtlDesc {
    float ambient[4], diffuse[4], specular[4], emission[4];
    float shininess;
    float alpha;
};

int GV_mtl_define(const char *name, const GV_MtlDesc *desc, GV_Mtl **mtl);
int GV_mtl_inq_by_name(const char *name, GV_Mtl **mtl);
int GV_mtl_set_current(GV_Mtl *mtl);     // null: no material (vertex colours)
int GV_mtl_inq_first(GV_Mtl **mtl);
int GV_mtl_inq_next(GV_Mtl *mtl, GV_Mtl **next);
int GV_mtl_inq_name(GV_Mtl *mtl, char name[256]);
int GV_mtl_inq_desc(GV_Mtl *mtl, GV_MtlDesc *desc);
void GVI_mtl_init();                 // at start-up: the material list emptied
