// Shared by the reader fuzz targets: the parts of the engine a reader needs
// (definitions, geometry, surfaces, textures and materials; no render
// context), quiet messages, and one import of the bytes with structure,
// geometry and comments on, whose results are freed again.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "engine/cmd/import.h"
#include "engine/core/message.h"
#include "engine/core/obd.h"
#include "engine/core/settings.h"
#include "engine/core/surface.h"
#include "engine/readers/readers.h"
#include "engine/scene/geometry.h"

typedef int (*ReaderBytes)(const uint8_t *, size_t, const GV_ImportRequest *, GV_ImportResult *);

inline int fuzz_reader(ReaderBytes reader, const char *file, const uint8_t *data, size_t size)
{
    static bool ready = [] {
        setenv("G_ENV_MSG_VERBOSITY", "FATAL", 1);
        GVI_settings_read();
        GVI_geo_init();  // textures and materials work from their defaults without a render context
        GVI_sur_init();
        return true;
    }();
    (void)ready;
    GV_ImportRequest rq;
    GVI_rdr_default_request(&rq, file, "FUZZ");
    rq.structure = rq.geometry = rq.retain_comments = GV_IMP_ON;
    GV_ImportResult result;
    if (reader(data, size, &rq, &result) == 0) {
        if (!result.handle || result.status != GV_IMP_SUCCESS) abort();
        GV_obd_free(static_cast<GV_Obd *>(result.handle));
    } else if (result.handle) {
        abort();  // a failure leaves nothing behind
    }
    if (GVI_obd_open_definition()) abort();  // every definition opened was closed
    GVI_sur_init();
    return 0;
}
