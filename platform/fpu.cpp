/*
 * Clears pending exception flags, then sets this thread's traps through glibc's fenv extensions.
 */
#include "platform/fpu.h"

#include <cfenv>

void GVP_fpu_set_traps(bool trap)
{
    feclearexcept(FE_ALL_EXCEPT);
    fedisableexcept(FE_ALL_EXCEPT);
    if (trap) feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}
