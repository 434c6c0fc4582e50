// Owns the small steps every world loader is made of.
#include "game/worlds/world_loading.h"

#include "engine/cmd/cms.h"
#include "engine/core/obd.h"
#include "engine/media/texture.h"
#include "game/shell/data_files.h"
#include "game/shell/fatal_error.h"

void EnterDataDirectory(const char *dir, const char *loader)
{
    // Any nonzero result from ChangeDataDirectory counts as failure, and the loader's name is what
    // FatalError is given.
    if (ChangeDataDirectory(dir) != 0) FatalError(loader);
}

void Issue(const char *command) { GV_cms_execute(command); }

void LoadNamedTexture(const char *name, const char *file)
{
    GV_Txr *txr = nullptr;
    // When creation fails, nothing is named or defined and the caller gets no sign of it.
    if (GV_txr_create(&txr) != 0) return;
    GV_txr_set_name(txr, name);
    GV_txr_set_file_name(txr, file);
    GV_txr_define(txr);
}

void FreeDefinitions(const char *const *names, int count)
{
    for (int i = 0; i < count; i++) {
        // Reset on each pass, so a name with no definition leaves it null and is skipped.
        GV_Obd *obd = nullptr;
        GV_obd_inq_by_name(names[i], &obd);
        if (obd) GV_obd_free(obd);
    }
}
