// Floating-point exception traps of the calling thread.
#pragma once

// Traps invalid operation, division by zero and overflow when `trap`; masks
// all six exceptions otherwise.
void GVP_fpu_set_traps(bool trap);
