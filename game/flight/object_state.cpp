// Owns the object state block's allocation and the checked instance
// references.
#include "game/flight/object_state.h"

#include <cstring>

#include "engine/core/obi.h"

// The shared fields must end within the first 128 bytes, because record takes the remaining
// kObjectStateBytes - 128 bytes of the block.
static_assert(offsetof(ObjectState, record) <= 128);

// An invalid instance gives a null reference with serial 0, which Live reports as gone.
InstanceRef RefTo(GV_Obi *obi)
{
    int valid = 0;
    GV_obi_inq_valid(obi, &valid);
    return valid ? InstanceRef{obi, GVI_obi_serial(obi)} : InstanceRef{nullptr, 0};
}

// Returns null when the instance is freed, or when it has been reused with a new serial.
GV_Obi *Live(const InstanceRef &ref)
{
    if (!ref.obi) return nullptr;
    int valid = 0;
    GV_obi_inq_valid(ref.obi, &valid);
    return valid && GVI_obi_serial(ref.obi) == ref.serial ? ref.obi : nullptr;
}

ObjectState *NewObjectState() { return (ObjectState *)NewStateBlock(kObjectStateBytes, kObjectStateTag); }

// Accepts only sim data that is present, borrowed, at least kObjectStateBytes long, and whose
// first 8 bytes read as a double equal kObjectStateTag. memcpy reads the tag without assuming
// alignment.
ObjectState *ObjectStateOf(GV_Obi *obi)
{
    int size = 0, borrowed = 0;
    void *data = nullptr;
    if (!obi || GV_obi_inq_sim_data(obi, &size, &data) != 0 || !data) return nullptr;
    GV_obi_inq_sim_data_borrowed(obi, &borrowed);
    if (!borrowed || size < (int)kObjectStateBytes) return nullptr;
    double tag;
    memcpy(&tag, data, sizeof tag);
    return tag == kObjectStateTag ? (ObjectState *)data : nullptr;
}
