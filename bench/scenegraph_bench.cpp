// Scene graph costs, each beside a plain peer measured in the same run:
// - the sim pass over 10,000 instances with trivial routines, against a loop
//   of indirect calls over a std::vector;
// - 1,000,000 unchanged-position sets, against 1,000,000 out-of-line stores
//   of three floats (and beside changed-position sets);
// - instantiating (and freeing) a 1,000-node definition tree, against
//   building the same tree of 1,000 heap nodes with new/delete;
// - 100,000 lookups of ".../name" in a 1,000-node tree, against a hand-written
//   depth-first strcmp search of the same tree.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/core/simlist.h"

namespace {

// Closes any definition still open, then frees every instance before every definition; each
// benchmark calls it on both sides so it starts from, and leaves, an empty graph.
void reset()
{
    while (GVI_obd_open_definition()) GV_obd_close(nullptr);
    GV_Obi *obi = nullptr;
    while (GV_obi_inq_first(&obi) == 0 && obi) GV_obi_free(obi);
    while (GV_Obd *obd = GVI_obd_first()) GV_obd_free(obd);
}

// Sim routine for both the engine and the peer: counts its calls in the int that data points to
// and returns 0.
int count_routine(GV_Obi *, void *data)
{
    ++*(int *)data;
    return 0;
}

// --- Sim pass --------------------------------------------------------------------

constexpr int kSimInstances = 10000;

void BM_SimPass10k(benchmark::State &state)
{
    reset();
    GV_Obd *obd = nullptr;
    GV_obd_open("MOVER", &obd);
    GV_obd_close(obd);
    int calls = 0;
    // 10,000 instances of one empty definition, each given the counting routine and the counter as
    // its sim data.
    for (int i = 0; i < kSimInstances; i++) {
        GV_Obi *obi = nullptr;
        GV_obi_create(obd, &obi);
        GV_obi_set_sim_data(obi, sizeof calls, &calls);
        GV_obi_set_sim_routine(obi, count_routine);
    }
    for (auto _ : state) benchmark::DoNotOptimize(GVI_sim_pass());
    // calls/pass divides the counter by the passes run.
    state.counters["calls/pass"] = (double)calls / (double)state.iterations();
    reset();
}
BENCHMARK(BM_SimPass10k);

// One sim entry as the peer keeps it: the routine, its instance and data, and a flag tested before
// each call.
struct PeerEntry {
    int (*routine)(GV_Obi *, void *);
    GV_Obi *obi;
    void *data;
    int active;
};

void BM_Peer_VectorCalls10k(benchmark::State &state)
{
    int calls = 0;
    // All 10,000 entries active and sharing one counter, so each pass makes 10,000 indirect calls.
    std::vector<PeerEntry> entries(kSimInstances, PeerEntry{count_routine, nullptr, &calls, 1});
    for (auto _ : state) {
        for (const PeerEntry &e : entries)
            if (e.active) e.routine(e.obi, e.data);
        // Makes the counter's increments count as observed, so the loop cannot be dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Peer_VectorCalls10k);

// --- Position setters ----------------------------------------------------------

constexpr int kSets = 1000000;

void BM_SetPositionUnchanged1M(benchmark::State &state)
{
    reset();
    GV_Obd *obd = nullptr;
    GV_obd_open("CRAFT", &obd);
    GV_obd_close(obd);
    GV_Obi *obi = nullptr;
    GV_obi_create(obd, &obi);
    float position[3] = {10, 20, 30};
    // Set once before timing, so every timed call passes the position the instance already holds.
    GV_obi_set_position(obi, position);
    for (auto _ : state) {
        for (int i = 0; i < kSets; i++) GV_obi_set_position(obi, position);
        benchmark::ClobberMemory();
    }
    reset();
}
BENCHMARK(BM_SetPositionUnchanged1M)->Unit(benchmark::kMillisecond);

void BM_SetPositionChanged1M(benchmark::State &state)
{
    reset();
    GV_Obd *obd = nullptr;
    GV_obd_open("CRAFT", &obd);
    GV_obd_close(obd);
    GV_Obi *obi = nullptr;
    GV_obi_create(obd, &obi);
    float a[3] = {10, 20, 30}, b[3] = {10, 20, 31};
    for (auto _ : state) {
        for (int i = 0; i < kSets; i++) {
            // Even i stores b and odd i stores a, which differ by 1 in z, so every call after the
            // first changes the position.
            GV_obi_set_position(obi, (i & 1) ? a : b);
            // What a changed value costs once the drawing asks for the matrix.
            benchmark::DoNotOptimize(GVI_obi_local_matrix(obi));
        }
    }
    reset();
}
BENCHMARK(BM_SetPositionChanged1M)->Unit(benchmark::kMillisecond);

struct PeerPlacement {
    float position[3];
};

// Kept out of line so each of the million stores stays a call of its own rather than being folded
// into one.
__attribute__((noinline)) int peer_store(PeerPlacement *p, const float v[3])
{
    memcpy(p->position, v, sizeof p->position);
    return 0;
}

void BM_Peer_StoreThreeFloats1M(benchmark::State &state)
{
    PeerPlacement placement{};
    float position[3] = {10, 20, 30};
    for (auto _ : state) {
        for (int i = 0; i < kSets; i++) peer_store(&placement, position);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Peer_StoreThreeFloats1M)->Unit(benchmark::kMillisecond);

// --- A 1,000-node definition tree ------------------------------------------------

// Root, 9 children, 10 grandchildren each, 10 great-grandchildren each:
// 1 + 9 + 90 + 900 = 1000 nodes named n0..n999 in depth-first order.
GV_Obd *build_definition_tree()
{
    // Names are taken as each definition is opened, so numbering runs depth-first: n0 root, n1
    // first child, n2 its first grandchild, n3..n12 that grandchild's children; n999 is the last
    // node.
    int next = 0;
    auto name = [&] { return "n" + std::to_string(next++); };
    GV_Obd *top = nullptr;
    GV_obd_open(name().c_str(), &top);
    for (int a = 0; a < 9; a++) {
        GV_obd_open(name().c_str(), nullptr);
        for (int b = 0; b < 10; b++) {
            GV_obd_open(name().c_str(), nullptr);
            for (int c = 0; c < 10; c++) {
                GV_obd_open(name().c_str(), nullptr);
                GV_obd_close(nullptr);
            }
            GV_obd_close(nullptr);
        }
        GV_obd_close(nullptr);
    }
    GV_obd_close(top);
    return top;
}

void BM_Instantiate1000Nodes(benchmark::State &state)
{
    reset();
    GV_Obd *top = build_definition_tree();
    for (auto _ : state) {
        GV_Obi *obi = nullptr;
        GV_obi_create(top, &obi);
        // Freeing happens with the timer paused, so only creation is timed; pausing has its own
        // cost, and the next benchmark times create and free together without it.
        state.PauseTiming();
        GV_obi_free(obi);
        state.ResumeTiming();
    }
    reset();
}
BENCHMARK(BM_Instantiate1000Nodes)->Unit(benchmark::kMicrosecond);

void BM_InstantiateAndFree1000Nodes(benchmark::State &state)
{
    reset();
    GV_Obd *top = build_definition_tree();
    for (auto _ : state) {
        GV_Obi *obi = nullptr;
        GV_obi_create(top, &obi);
        GV_obi_free(obi);
    }
    reset();
}
BENCHMARK(BM_InstantiateAndFree1000Nodes)->Unit(benchmark::kMicrosecond);

// The peer: the same tree as heap nodes of the instance record's rough size
// (name, transform, matrices, links), built with new and released with delete.
struct PeerNode {
    char name[256];
    float transform[12];
    float matrices[32];
    PeerNode *first_child = nullptr, *next = nullptr;
};

// Copies a definition subtree into new PeerNodes, children in the definition's order; the names
// here, n0..n999, fit the 256-byte field.
PeerNode *peer_copy(GV_Obd *d)
{
    PeerNode *n = new PeerNode();
    strcpy(n->name, GVI_obd_name(d));
    // tail always holds the link to fill next, first first_child and then the previous child's
    // next, so appending needs no walk to the last child.
    PeerNode **tail = &n->first_child;
    for (GV_Obd *c = GVI_obd_first_child(d); c; c = GVI_obd_next_sibling(c)) {
        *tail = peer_copy(c);
        tail = &(*tail)->next;
    }
    return n;
}

// Siblings are walked in a loop and only children recurse, so recursion depth is the tree's depth,
// four here; next is saved before delete.
void peer_free(PeerNode *n)
{
    while (n) {
        PeerNode *next = n->next;
        peer_free(n->first_child);
        delete n;
        n = next;
    }
}

void BM_Peer_NewDeleteTree1000Nodes(benchmark::State &state)
{
    reset();
    GV_Obd *top = build_definition_tree();
    for (auto _ : state) {
        // Each pass also reads the definition tree's names through GVI_obd_name while copying.
        PeerNode *tree = peer_copy(top);
        benchmark::DoNotOptimize(tree);
        peer_free(tree);
    }
    reset();
}
BENCHMARK(BM_Peer_NewDeleteTree1000Nodes)->Unit(benchmark::kMicrosecond);

// --- Path lookups ----------------------------------------------------------------

constexpr int kLookups = 100000;

// state.range(0): the number of the node looked for (its depth-first rank).
void BM_PathLookup100k(benchmark::State &state)
{
    reset();
    GV_Obd *top = build_definition_tree();
    GV_Obi *obi = nullptr;
    GV_obi_create(top, &obi);
    // Args 500 and 999 give ".../n500" and ".../n999": both great-grandchildren, n500 the last
    // child of grandchild n490, n999 the last node of the tree.
    std::string path = ".../n" + std::to_string(state.range(0));
    GV_Obi *found = nullptr;
    for (auto _ : state) {
        for (int i = 0; i < kLookups; i++) {
            GV_obi_inq_by_path(obi, path.c_str(), &found);
            benchmark::DoNotOptimize(found);
        }
    }
    // found keeps the last lookup's result; a failed lookup marks the run as an error instead of
    // reporting its time.
    if (!found) state.SkipWithError("not found");
    reset();
}
BENCHMARK(BM_PathLookup100k)->Arg(500)->Arg(999)->Unit(benchmark::kMillisecond);

// Preorder search that stops at the first match: for n500 it compares 501 names, for n999 all
// 1000.
GV_Obi *peer_search(GV_Obi *obi, const char *name)
{
    if (strcmp(GVI_obi_name(obi), name) == 0) return obi;
    for (GV_Obi *c = GVI_obi_first_child(obi); c; c = GVI_obi_next_sibling(c))
        if (GV_Obi *found = peer_search(c, name)) return found;
    return nullptr;
}

void BM_Peer_StrcmpSearch100k(benchmark::State &state)
{
    reset();
    GV_Obd *top = build_definition_tree();
    GV_Obi *obi = nullptr;
    // Searches the instance tree made from the same definition, as the engine lookup does.
    GV_obi_create(top, &obi);
    std::string name = "n" + std::to_string(state.range(0));
    GV_Obi *found = nullptr;
    for (auto _ : state) {
        for (int i = 0; i < kLookups; i++) {
            found = peer_search(obi, name.c_str());
            benchmark::DoNotOptimize(found);
        }
    }
    if (!found) state.SkipWithError("not found");
    reset();
}
BENCHMARK(BM_Peer_StrcmpSearch100k)->Arg(500)->Arg(999)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
