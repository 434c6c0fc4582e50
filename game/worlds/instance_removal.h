// Removing an instance that may carry game state, and the tagged state blocks
// the game hangs on instances as sim or draw data.
//
// A block the game hands to an instance (GV_obi_set_sim_data or
// GV_obi_set_draw_data with a buffer) is made with NewStateBlock and starts
// with a tag: kObjectStateTag for the state of projectiles, threats and buoys,
// whose header names the smoke, child instances and trails that go with the
// object; kEffectStateTag for effect and sequence blocks, which own nothing
// else. Blocks the engine made itself (from a definition's template) are
// never freed here: the engine frees them with their instance.
#pragma once
#include <cstddef>

struct GV_Obi;

inline constexpr double kObjectStateTag = 1e20;
inline constexpr double kEffectStateTag = 1e21;

// The start of every object state block.
struct ObjectStateHeader {
    double tag;                  // kObjectStateTag
    GV_Obi *smoke;               // freed with GVU_smk_free
    GV_Obi *children[4];         // freed with GV_obi_free
    GV_Obi *trails[2];           // freed with GVU_trail_free
};

// A zero-filled block of `bytes` (at least 8) whose first double is `tag`.
void *NewStateBlock(size_t bytes, double tag);

// Removes an instance with its state: a behaviour record's release routine
// first, then the game's tagged sim and draw blocks with what an object state
// names, then the instance and its subtree. Untagged blocks are left alone.
void RemoveInstance(GV_Obi *obi);

// Frees the sim and draw blocks the game handed to `obi` (the draw block once
// when both are the same), whatever their tag; engine-made blocks are left
// to the engine.
void FreeHandedInBlocks(GV_Obi *obi);
