// Registration of the model readers and what they share: reading the file,
// the "Importing" line and the open-failure messages.
#include "engine/readers/readers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/cmd/filespec.h"
#include "engine/cmd/import.h"
#include "engine/core/message.h"
#include "engine/readers/model.h"
#include "formats/file.h"

namespace {

// Reads the whole file (regular files only: a directory, FIFO or device
// gets a message instead of an exception or a read that never ends); on
// failure prints the open-failure messages (the 3D Studio reader has its own).
bool read_file(const char *spec, std::vector<uint8_t> &bytes, bool tds = false)
{
    // A null spec becomes "" for both the read and the messages, so no message ever formats a null
    // pointer.
    const char *shown = spec ? spec : "";
    // The spec is converted to a native path only for the read; every message still shows the spec
    // as the caller gave it.
    std::string path = GVU_efs_native_path(shown);
    int reason = fmt_read_file(path.c_str(), &bytes);
    if (reason == 0) return true;
    if (tds) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "can't open 3d studio file %s\n", shown);
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "    %s\n", fmt_file_error(reason));
        return false;
    }
    G_msg(stderr, G_MSG_SEV_ERROR, 0, "unable to open import file: %s: \n", shown);
    G_msg(stderr, G_MSG_SEV_ERROR, 0, "    attempted file spec %s: %s\n", shown, fmt_file_error(reason));
    // The extra lines appear only for a missing file. The expanded spec (undefined variables
    // allowed) is printed only when expansion changed it, so a plain spec gets just the "no
    // matching file" line.
    if (reason == ENOENT) {
        std::string expanded;
        GVU_efs_expand_variables(shown, GVU_EFS_UNDEFINED_OK, nullptr, expanded);
        if (expanded != shown)
            G_msg(stderr, G_MSG_SEV_ERROR, 0, "    expanded file specification was: %s\n", expanded.c_str());
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "    no matching file was found\n");
    }
    return false;
}

// Uses the request's name when it is non-null and non-empty; otherwise it uses rdr_file_root of
// the file, with a null file passed as "".
std::string shown_name(const GV_ImportRequest *rq)
{
    return rq->name && *rq->name ? rq->name : rdr_file_root(rq->file ? rq->file : "");
}

// Runs rdr_begin on the result before returning -1. This is the same first step the byte readers
// take, so a failed open and a failed parse leave the result prepared the same way.
int fail(const GV_ImportRequest *rq, GV_ImportResult *result)
{
    rdr_begin(rq, result);
    return -1;
}

} // namespace

int GVI_rdr_import_openflight(const GV_ImportRequest *rq, GV_ImportResult *result)
{
    // Printed before the read, so the line appears even when the open fails.
    G_msg(stderr, G_MSG_SEV_INFO, 0, "Importing %s as %s\n", rq->file, shown_name(rq).c_str());
    std::vector<uint8_t> bytes;
    if (!read_file(rq->file, bytes)) return fail(rq, result);
    return GVI_rdr_openflight_bytes(bytes.data(), bytes.size(), rq, result);
}

int GVI_rdr_import_wavefront(const GV_ImportRequest *rq, GV_ImportResult *result)
{
    G_msg(stderr, G_MSG_SEV_INFO, 0, "%s Importing Wavefront obj file: %s as %s\n", "wavefront:", rq->file,
          shown_name(rq).c_str());
    std::vector<uint8_t> bytes;
    if (!read_file(rq->file, bytes)) return fail(rq, result);
    return GVI_rdr_wavefront_bytes(bytes.data(), bytes.size(), rq, result);
}

int GVI_rdr_import_3ds(const GV_ImportRequest *rq, GV_ImportResult *result)
{
    G_msg(stderr, G_MSG_SEV_INFO, 0, "%sImporting 3D Studio file: %s as %s\n", "", rq->file, shown_name(rq).c_str());
    std::vector<uint8_t> bytes;
    // true selects the 3D Studio wording of the open-failure messages.
    if (!read_file(rq->file, bytes, true)) return fail(rq, result);
    return GVI_rdr_3ds_bytes(bytes.data(), bytes.size(), rq, result);
}

void GVI_rdr_init()
{
    // Both ".flt" and ".gvm" go to the same OpenFlight importer.
    GV_imp_register_db_importer(".flt", GVI_rdr_import_openflight);
    GV_imp_register_db_importer(".gvm", GVI_rdr_import_openflight);
    GV_imp_register_db_importer(".obj", GVI_rdr_import_wavefront);
    GV_imp_register_db_importer(".3ds", GVI_rdr_import_3ds);
}
