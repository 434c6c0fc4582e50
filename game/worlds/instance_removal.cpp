// Owns the removal of instances with their game state.
#include "game/worlds/instance_removal.h"

#include <cstring>

#include "devices/sound.h"
#include "engine/core/memory.h"
#include "engine/core/obi.h"
#include "engine/media/smoke.h"
#include "engine/media/trail.h"
#include "game/worlds/behaviour_records.h"

namespace {

// Reads the first double with memcpy, so the block needs no alignment. A null block, or one
// smaller than a double, reads as 0, which matches neither tag.
double tag_of(const void *block, int size)
{
    if (!block || size < (int)sizeof(double)) return 0.0;
    double tag;
    memcpy(&tag, block, sizeof tag);
    return tag;
}

// Releases a handed-in block by its tag; untagged blocks stay.
void release_tagged(void *block, int size)
{
    double tag = tag_of(block, size);
    // A block tagged as object state but smaller than the header matches neither branch and is
    // left alone.
    if (tag == kObjectStateTag && size >= (int)sizeof(ObjectStateHeader)) {
        ObjectStateHeader *h = (ObjectStateHeader *)block;
        if (h->smoke) GVU_smk_free(h->smoke);
        // The slots are zero-filled by NewStateBlock, so unused slots are null and are skipped.
        for (GV_Obi *child : h->children)
            if (child) GV_obi_free(child);
        for (GV_Obi *trail : h->trails)
            if (trail) GVU_trail_free(trail);
        G_free(block);
    } else if (tag == kEffectStateTag) {
        // Effect blocks own nothing else, so only the block itself is freed.
        G_free(block);
    }
}

} // namespace

void *NewStateBlock(size_t bytes, double tag)
{
    // Rounded up so the tag always fits: a request of 4 bytes gets 8.
    if (bytes < sizeof(double)) bytes = sizeof(double);
    // The block is zero-filled, so every header pointer starts null.
    void *block = G_calloc(1, bytes);
    memcpy(block, &tag, sizeof tag);
    return block;
}

// The sim and draw blocks of an instance and which of them the game handed in.
namespace {
struct Blocks {
    void *sim = nullptr, *draw = nullptr;
    int sim_size = 0, draw_size = 0;
    int sim_borrowed = 0, draw_borrowed = 0;
};

Blocks blocks_of(GV_Obi *obi)
{
    Blocks b;
    GV_obi_inq_sim_data(obi, &b.sim_size, &b.sim);
    GV_obi_inq_draw_data(obi, &b.draw_size, &b.draw);
    GV_obi_inq_sim_data_borrowed(obi, &b.sim_borrowed);
    GV_obi_inq_draw_data_borrowed(obi, &b.draw_borrowed);
    return b;
}
} // namespace

void RemoveInstance(GV_Obi *obi)
{
    int index;
    BehaviourRecord *record = BehaviourFindByInstance(obi, &index);
    // The release routine runs while the instance and its blocks still exist. This function does
    // not remove the record.
    if (record && record->release) record->release(record, index);
    SoundStopInstance(obi);
    Blocks b = blocks_of(obi);
    if (b.sim_borrowed) release_tagged(b.sim, b.sim_size);
    // When the draw block is the sim block, it is released only once.
    if (b.draw_borrowed && b.draw != b.sim) release_tagged(b.draw, b.draw_size);
    GV_obi_free(obi);
}

void FreeHandedInBlocks(GV_Obi *obi)
{
    Blocks b = blocks_of(obi);
    // Frees by size alone. An object state's smoke, children and trails are not freed here.
    if (b.sim_borrowed && b.sim) G_free(b.sim);
    if (b.draw_borrowed && b.draw && b.draw != b.sim) G_free(b.draw);
}
