// The 2-D display queue: drawing procedures collected during a frame and
// run, in the order queued, by the in-game overlay after the scene is drawn.
#pragma once

typedef void (*DrawProcedure)();

inline constexpr int kDisplayQueueSize = 30;

// Appends a procedure. When the queue is full the request is dropped with a
// warning line.
void QueueDraw(DrawProcedure procedure);
// Calls the queued procedures in order, then empties the queue. A procedure
// queued while the queue runs waits for the next run.
void RunDrawQueue();
int QueuedDrawCount();
// The i-th procedure queued (null past the end).
DrawProcedure QueuedDraw(int i);
