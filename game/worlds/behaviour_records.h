// The behaviour record list: named references to instances of the current
// run (the farm's hidden launchers, the smoking house, the random aircraft),
// with an optional routine called when the instance is removed.
#pragma once

struct GV_Obi;
struct BehaviourRecord;

// Called with the record and its index when its instance is removed with
// clean-up. The routine decides what becomes of the record.
typedef int (*BehaviourRelease)(BehaviourRecord *record, int index);

struct BehaviourRecord {
    char name[28];               // at most 27 characters
    GV_Obi *instance;
    BehaviourRelease release;    // may be null
};

// Appends a record. Returns 1.
int BehaviourAdd(GV_Obi *instance, const char *name, BehaviourRelease release);
// The first record of that name or instance and its index; null (index -1)
// when none.
BehaviourRecord *BehaviourFindByName(const char *name, int *index);
BehaviourRecord *BehaviourFindByInstance(GV_Obi *instance, int *index);
// Removals move the later records down. Each returns 1 when a record went.
int BehaviourRemoveByName(const char *name);
int BehaviourRemoveByInstance(GV_Obi *instance);
int BehaviourRemoveAt(int index);
void BehaviourClear();
int BehaviourCount();
