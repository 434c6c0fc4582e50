// The five power buoys of the mission: bobbing, turning and blinking, each
// with its marker band, slowing the craft as it comes near and taken within
// 300; the last one opens the portal. The overlay's fuel icons count them.
#pragma once

struct GV_Obi;
struct Sequence;
struct TimedEvent;

// Places the five buoys with their markers and proximity events, sets
// buoysLeft to 5 and starts the marker sequence (which the buoys stop when
// the last is taken).
void PlaceBuoys(Sequence *marker);
// The buoy's pre-draw routine: blink, turn and bob.
int AnimateBuoy(GV_Obi *buoy, void *data);
// The buoy's proximity event: the craft slowed near it, the buoy taken when
// the craft is within 300 of an active buoy (the event then ends).
int BuoyProximity(TimedEvent *event, int index);
// Shows in the overlay "NEW_HUD3D" the icon row for `left` buoys, or the
// portal icon when none is left. Returns 0, or -1 without the overlay.
int UpdateFuelIcons(int left);
