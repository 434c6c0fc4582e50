// Keeping the craft inside the prairie: the border that turns it back, the
// ground it cannot go into and the ceiling over low ground.
#pragma once

// The side screens' ground-following: the observer held inside the bounds,
// at least 40 above the ground and, over ground below the ceiling, no higher
// than the ceiling.
void FollowPrairieGround();
// The craft's contact hook: at the border the craft is held and an
// auto-turn back into the world is asked for; probe ends below the ground
// (plus 12) lift the craft; the ceiling as above. Returns the contact flags
// of the ends lifted (kContactGroundEnd1, kContactGroundEnd2).
int GuardPrairie(float end1[3], float end2[3]);
