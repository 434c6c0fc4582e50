// The model readers: OpenFlight (".flt", ".gvm"), Wavefront (".obj") and 3D
// Studio (".3ds"). Each reads the file named by an import request and builds
// the definition tree (engine/readers/model.h) the request describes.
//
// Geometry statistics the readers store on each definition (summed into its
// ancestors): 0 triangles, 1 filled faces, 2 lines, 3 points.
#pragma once
#include <cstddef>
#include <cstdint>

struct GV_ImportRequest;
struct GV_ImportResult;

enum GV_RdrStatistic {
    GV_RDR_STAT_TRIANGLES = 0,
    GV_RDR_STAT_FACES = 1,
    GV_RDR_STAT_LINES = 2,
    GV_RDR_STAT_POINTS = 3,
};

// Registers the readers with the import queue by suffix (at start-up).
void GVI_rdr_init();

// The importers, as registered.
int GVI_rdr_import_openflight(const GV_ImportRequest *request, GV_ImportResult *result);
int GVI_rdr_import_wavefront(const GV_ImportRequest *request, GV_ImportResult *result);
int GVI_rdr_import_3ds(const GV_ImportRequest *request, GV_ImportResult *result);

// The same readers over bytes already in memory (`request->file` still names
// the file for messages and for finding what sits next to it). Used by the
// importers above and by the fuzz targets.
int GVI_rdr_openflight_bytes(const uint8_t *bytes, size_t size, const GV_ImportRequest *request,
                             GV_ImportResult *result);
int GVI_rdr_wavefront_bytes(const uint8_t *bytes, size_t size, const GV_ImportRequest *request,
                            GV_ImportResult *result);
int GVI_rdr_3ds_bytes(const uint8_t *bytes, size_t size, const GV_ImportRequest *request, GV_ImportResult *result);

// A request with every field at the default the import command gives it
// (tools and tests that import without the command language). The strings
// are borrowed.
void GVI_rdr_default_request(GV_ImportRequest *request, const char *file, const char *name);
