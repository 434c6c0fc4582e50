// The prairie's events and behaviour records: the crow and rooster heard
// near their farms, the farm ambush (launchers hidden in the barn and the
// church, woken once the run is hostile), the farm house and its chimney
// smoke, and the count of random aircraft in the air.
#pragma once

struct BehaviourRecord;
struct GV_Obi;
struct TimedEvent;

// The crow's and the rooster's sound events.
void AddFarmSoundEvents();
// The two hidden launchers and the event that wakes them.
void PlaceFarmAmbush();
// The farm house `mom` (a part of the town) and, when there is one, the smoke
// from its chimney: both go when the house is destroyed.
void RegisterMomHouse(GV_Obi *mom);
void RegisterMomSmoke(GV_Obi *smoke);

// Burns the barn and wakes its launcher, then 1.5 s later the church and
// its launcher; nothing before the run is hostile.
int FarmAmbush(TimedEvent *event, int index);
int MomHouseReleased(BehaviourRecord *record, int index);

// Random aircraft: counted in when made, counted out by their release.
void CountRandomPlane(GV_Obi *plane);
int RandomPlanes();
int RandomAircraftReleased(BehaviourRecord *record, int index);
// A new run has no random aircraft.
void ResetRandomAircraft();
