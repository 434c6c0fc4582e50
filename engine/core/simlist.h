// The sim list: exactly the instances of the forest that have a sim routine,
// kept in depth-first pre-order (roots in root-list order, a parent before its
// children, children in sibling order), and the per-frame sim pass over it.
//
// The pass survives routines that free, detach, attach or create instances:
// when the instance being run leaves the list, the pass goes on after the
// last instance before it that is still listed, each instance runs at most
// once per pass, and instances that land after the current one run in the
// same pass.
#pragma once

struct GV_Obi;

// Once a frame, after the frame routine: calls routine(instance, sim data)
// for every listed instance whose active flag is non-zero. Returns the
// number of routines called.
int GVI_sim_pass();

// Walking the list (tests and diagnostics).
GV_Obi *GVI_sim_first();
GV_Obi *GVI_sim_next(const GV_Obi *obi);

// --- Used by the instance module -------------------------------------------
// The instance must be in the forest (its tree's top is in the root list).
// Puts obi alone at its place in the order.
void GVI_sim_insert(GV_Obi *obi);
// Puts every instance of top's subtree that has a routine at its place; none
// of them may be listed yet.
void GVI_sim_insert_subtree(GV_Obi *top);
void GVI_sim_remove(GV_Obi *obi);
void GVI_sim_remove_subtree(GV_Obi *top);
