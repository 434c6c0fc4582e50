// Scenes: ordered lists of root instances (drawing order by priority, then
// view slot) with their lights and fog; and the segment query used for hits.
#pragma once

struct GV_Scn;
struct GV_Obi;
struct GV_Lsr;
struct GV_Fog;

int GV_scn_create(GV_Scn **scn);
int GV_scn_set_name(GV_Scn *scn, const char *name);
int GV_scn_add_object(GV_Scn *scn, GV_Obi *obi);
int GV_scn_remove_object(GV_Scn *scn, GV_Obi *obi);
int GV_scn_inq_first_object(GV_Scn *scn, GV_Obi **obi);
int GV_scn_inq_next_object(GV_Scn *scn, GV_Obi *obi, GV_Obi **next);
int GV_scn_add_light(GV_Scn *scn, GV_Lsr *lsr);
int GV_scn_set_fog(GV_Scn *scn, GV_Fog *fog);
int GV_scn_inq_fog(GV_Scn *scn, GV_Fog **fog);
int GV_scn_set_enabled(GV_Scn *scn, int enabled);

// Result of a segment test. The first eight words are the record the game
// reads; plane and corners describe the triangle hit, in world space.
struct GV_IsectResult {
    int hit;              // 1 when something was hit
    GV_Obi *top;          // the scene's instance that was hit
    GV_Obi *inner;        // the innermost instance whose geometry was hit
    int spare;
    float distance;       // from p0 along the segment to the hit
    float user[3];        // filled in by the caller
    float plane[4];       // unit normal (a, b, c) and d with a x + b y + c z + d = 0
    float corners[3][3];  // the triangle's corners
};

// Flag bit 4: p1 is the end point of a segment; without it p1 is a direction
// and the ray is unbounded. Instances whose intersection mask shares a bit
// with `mask`, inactive and invisible ones are skipped. The nearest hit over
// all instances wins.
enum { GV_ISECT_SEGMENT = 4 };
int GV_scn_isect_segment(GV_Scn *scn, const float p0[3], const float p1[3], int flags, int mask,
                         GV_IsectResult *result);

// Engine-internal.
struct GVI_ScnIterator {
    void *node;
};
GV_Obi *GVI_scn_first(GV_Scn *scn, GVI_ScnIterator *it);
GV_Obi *GVI_scn_next(GVI_ScnIterator *it);
int GVI_scn_light_count(const GV_Scn *scn);
GV_Lsr *GVI_scn_light(const GV_Scn *scn, int i);
GV_Fog *GVI_scn_fog(const GV_Scn *scn);
int GVI_scn_is_scene(const void *handle);
void GVI_scn_init();
