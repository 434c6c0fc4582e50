// Owns the reporting of sound requests. The mixer that plays them is not
// wired yet: every request is reported and none gets a channel, as when
// sound is off.
#include "devices/sound.h"

#include <cstdio>

#include "engine/core/message.h"
#include "engine/core/obi.h"

namespace {

int report_at(const char *how, int index, const float p[3])
{
    G_msg(stdout, G_MSG_SEV_DETAIL, G_MSG_FLAG_NONE, "sound %d %s at (%.0f, %.0f, %.0f)\n", index, how, p[0], p[1],
          p[2]);
    return -1;
}

int report_on(const char *how, int index, GV_Obi *instance)
{
    char name[256] = "";
    GV_obi_inq_name(instance, name);
    G_msg(stdout, G_MSG_SEV_DETAIL, G_MSG_FLAG_NONE, "sound %d %s on %s\n", index, how, name[0] ? name : "(none)");
    return -1;
}

} // namespace

int PlayAt(int index, const float point[3]) { return report_at("once", index, point); }
int PlayLoopAt(int index, const float point[3]) { return report_at("looping", index, point); }
int PlayOn(int index, GV_Obi *instance) { return report_on("once", index, instance); }
int PlayOnExclusive(int index, GV_Obi *instance) { return report_on("exclusive", index, instance); }
int PlayLoopOn(int index, GV_Obi *instance) { return report_on("looping", index, instance); }
