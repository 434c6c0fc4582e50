// Owns the behaviour record list of the current run.
#include "game/worlds/behaviour_records.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
struct BehaviourList {
    std::vector<BehaviourRecord> records;
};
BehaviourList g_behaviour;

// Shared by the finds: it writes the index, if one is asked for, and returns a pointer into the
// vector. Any add or removal can move the records and leave that pointer invalid.
BehaviourRecord *at(size_t i, int *index)
{
    if (index) *index = (int)i;
    return &g_behaviour.records[i];
}
} // namespace

int BehaviourAdd(GV_Obi *instance, const char *name, BehaviourRelease release)
{
    BehaviourRecord r = {};
    // A null name is stored as an empty one. Names longer than 27 characters are cut off, so two
    // long names can end up equal.
    snprintf(r.name, sizeof r.name, "%s", name ? name : "");
    r.instance = instance;
    r.release = release;
    g_behaviour.records.push_back(r);
    // Duplicate names and instances are accepted, and no failure is reported.
    return 1;
}

BehaviourRecord *BehaviourFindByName(const char *name, int *index)
{
    if (index) *index = -1;
    if (!name) return nullptr;
    for (size_t i = 0; i < g_behaviour.records.size(); i++) {
        const char *n = g_behaviour.records[i].name;
        // The first two characters rule most records out cheaply.
        if (n[0] != name[0] || (n[0] && n[1] != name[1])) continue;
        if (strcmp(n, name) == 0) return at(i, index);
    }
    return nullptr;
}

BehaviourRecord *BehaviourFindByInstance(GV_Obi *instance, int *index)
{
    if (index) *index = -1;
    for (size_t i = 0; i < g_behaviour.records.size(); i++)
        if (g_behaviour.records[i].instance == instance) return at(i, index);
    return nullptr;
}

int BehaviourRemoveAt(int index)
{
    if (index < 0 || index >= (int)g_behaviour.records.size()) return 0;
    // Erasing shifts every later record down one place, so any index held from an earlier find is
    // stale.
    g_behaviour.records.erase(g_behaviour.records.begin() + index);
    return 1;
}

int BehaviourRemoveByName(const char *name)
{
    int index;
    // Only the first record that matches is removed; later duplicates stay.
    return BehaviourFindByName(name, &index) ? BehaviourRemoveAt(index) : 0;
}

int BehaviourRemoveByInstance(GV_Obi *instance)
{
    int index;
    return BehaviourFindByInstance(instance, &index) ? BehaviourRemoveAt(index) : 0;
}

// Release routines are not called here.
void BehaviourClear() { g_behaviour.records.clear(); }

int BehaviourCount() { return (int)g_behaviour.records.size(); }
