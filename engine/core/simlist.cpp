#include "engine/core/simlist.h"

#include "engine/core/objects_internal.h"

namespace {

struct SimState {
    GV_Obi *head = nullptr, *tail = nullptr;
    GV_Obi *current = nullptr;  // instance whose routine is running
    // Once the current instance has left the list the pass goes on after
    // this instance (null: from the head).
    GV_Obi *resume_after = nullptr;
    bool current_removed = false;
    uint64_t pass = 0;  // number of the running or last pass
    bool running = false;
};
SimState g_sim;

// --- Pre-order of the forest -------------------------------------------------

GV_Obi *next_after_subtree(GV_Obi *n)
{
    for (; n; n = n->parent) {
        if (n->next) return n->next;
        if (!n->parent) return n->in_root_list ? n->root_next : nullptr;
    }
    return nullptr;
}

GV_Obi *preorder_next(GV_Obi *n) { return n->first_child ? n->first_child : next_after_subtree(n); }

GV_Obi *last_descendant(GV_Obi *n)
{
    while (n->last_child) n = n->last_child;
    return n;
}

GV_Obi *preorder_prev(GV_Obi *n)
{
    if (n->prev) return last_descendant(n->prev);
    if (n->parent) return n->parent;
    if (n->in_root_list && n->root_prev) return last_descendant(n->root_prev);
    return nullptr;
}

// Next instance of top's subtree in pre-order, null after the last.
GV_Obi *next_in_subtree(GV_Obi *n, const GV_Obi *top)
{
    if (n->first_child) return n->first_child;
    for (; n != top; n = n->parent)
        if (n->next) return n->next;
    return nullptr;
}

// --- List splicing -----------------------------------------------------------

// Splices the chain first..last (linked among themselves) in after `after`
// (null: at the head).
void splice_after(GV_Obi *first, GV_Obi *last, GV_Obi *after)
{
    GV_Obi *before = after ? after->sim_next : g_sim.head;
    first->sim_prev = after;
    last->sim_next = before;
    if (after) after->sim_next = first;
    else g_sim.head = first;
    if (before) before->sim_prev = last;
    else g_sim.tail = last;
}

// Finds where a chain for `top` goes: the nearest listed instance after it
// (searching from `forward` on) or before it, whichever is found first, so
// the cost follows the distance to the nearest listed neighbour.
void place_chain(GV_Obi *first, GV_Obi *last, GV_Obi *top, GV_Obi *forward)
{
    GV_Obi *f = forward;
    GV_Obi *b = preorder_prev(top);
    for (;;) {
        if (!f) return splice_after(first, last, g_sim.tail);
        if (f->in_sim_list) return splice_after(first, last, f->sim_prev);
        f = preorder_next(f);
        if (!b) return splice_after(first, last, nullptr);
        if (b->in_sim_list) return splice_after(first, last, b);
        b = preorder_prev(b);
    }
}

void unlink(GV_Obi *n)
{
    if (g_sim.running) {
        if (n == g_sim.current && !g_sim.current_removed) {
            g_sim.current_removed = true;
            g_sim.resume_after = n->sim_prev;
        } else if (g_sim.current_removed && n == g_sim.resume_after) {
            g_sim.resume_after = n->sim_prev;
        }
    }
    if (n->sim_prev) n->sim_prev->sim_next = n->sim_next;
    else g_sim.head = n->sim_next;
    if (n->sim_next) n->sim_next->sim_prev = n->sim_prev;
    else g_sim.tail = n->sim_prev;
    n->sim_prev = n->sim_next = nullptr;
    n->in_sim_list = 0;
}

} // namespace

void GVI_sim_insert(GV_Obi *obi)
{
    if (obi->in_sim_list || !obi->sim_routine) return;
    obi->in_sim_list = 1;
    obi->sim_prev = obi->sim_next = nullptr;
    place_chain(obi, obi, obi, preorder_next(obi));
}

void GVI_sim_insert_subtree(GV_Obi *top)
{
    GV_Obi *first = nullptr, *last = nullptr;
    for (GV_Obi *n = top; n; n = next_in_subtree(n, top)) {
        if (!n->sim_routine || n->in_sim_list) continue;
        n->in_sim_list = 1;
        n->sim_prev = last;
        n->sim_next = nullptr;
        if (last) last->sim_next = n;
        else first = n;
        last = n;
    }
    if (first) place_chain(first, last, top, next_after_subtree(top));
}

void GVI_sim_remove(GV_Obi *obi)
{
    if (obi->in_sim_list) unlink(obi);
}

void GVI_sim_remove_subtree(GV_Obi *top)
{
    for (GV_Obi *n = top; n; n = next_in_subtree(n, top))
        if (n->in_sim_list) unlink(n);
}

int GVI_sim_pass()
{
    if (g_sim.running) return 0;  // a routine asking for a pass inside the pass
    g_sim.running = true;
    uint64_t pass = ++g_sim.pass;
    int calls = 0;
    GV_Obi *n = g_sim.head;
    while (n) {
        g_sim.current = n;
        g_sim.current_removed = false;
        if (n->sim_stamp != pass) {
            n->sim_stamp = pass;
            if (n->active && n->sim_routine) {
                n->sim_routine(n, n->sim_data.ptr);
                calls++;
            }
        }
        if (g_sim.current_removed) n = g_sim.resume_after ? g_sim.resume_after->sim_next : g_sim.head;
        else n = n->sim_next;
    }
    g_sim.current = nullptr;
    g_sim.resume_after = nullptr;
    g_sim.current_removed = false;
    g_sim.running = false;
    return calls;
}

GV_Obi *GVI_sim_first() { return g_sim.head; }
GV_Obi *GVI_sim_next(const GV_Obi *obi) { return obi->sim_next; }
