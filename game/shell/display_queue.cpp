// Owns the 2-D display queue.
#include "game/shell/display_queue.h"

#include <cstdio>

namespace {
struct DisplayQueue {
    DrawProcedure procedures[kDisplayQueueSize] = {};
    int count = 0;
};
DisplayQueue g_queue;
} // namespace

void QueueDraw(DrawProcedure procedure)
{
    if (g_queue.count >= kDisplayQueueSize) {
        printf("INCREASE 2D_DISPLAY_QUEUE !!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
        return;
    }
    g_queue.procedures[g_queue.count++] = procedure;
}

void RunDrawQueue()
{
    // Taken out first, so that what the procedures queue belongs to the next run.
    DisplayQueue run = g_queue;
    g_queue.count = 0;
    for (int i = 0; i < run.count; i++)
        if (run.procedures[i]) run.procedures[i]();
}

int QueuedDrawCount() { return g_queue.count; }

DrawProcedure QueuedDraw(int i) { return i >= 0 && i < g_queue.count ? g_queue.procedures[i] : nullptr; }
