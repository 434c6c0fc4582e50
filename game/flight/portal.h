// The portal that opens when the last power buoy is taken: flying into it
// ends the mission.
#pragma once

struct GV_Obi;

// Opens the portal of `world` (only the prairie has one).
void OpenPortal(int world);
// The portal's pre-draw routine: its rings turn, and the craft inside its box
// reaches it.
int PortalStep(GV_Obi *portal, void *data);
// 1 once after the craft has reached the portal.
int TakePortalReached();
// Removes a portal that has been reached (it cannot go while it is being
// drawn); part of the effects step.
void PortalAfterStep();
