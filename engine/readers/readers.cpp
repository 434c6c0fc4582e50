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

namespace {

// Reads the whole file; on failure prints the open-failure messages (the 3D
// Studio reader has its own).
bool read_file(const char *spec, std::vector<uint8_t> &bytes, bool tds = false)
{
    std::string path = GVU_efs_native_path(spec ? spec : "");
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) {
        int err = errno;
        if (tds) {
            G_msg(stderr, G_MSG_SEV_ERROR, 0, "can't open 3d studio file %s\n", spec ? spec : "");
            return false;
        }
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "unable to open import file: %s: \n", spec ? spec : "");
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "    attempted file spec %s: %s\n", spec ? spec : "", strerror(err));
        if (err == ENOENT) {
            std::string expanded;
            GVU_efs_expand_variables(spec ? spec : "", GVU_EFS_UNDEFINED_OK, nullptr, expanded);
            if (expanded != (spec ? spec : ""))
                G_msg(stderr, G_MSG_SEV_ERROR, 0, "    expanded file specification was: %s\n", expanded.c_str());
            G_msg(stderr, G_MSG_SEV_ERROR, 0, "    no matching file was found\n");
        }
        return false;
    }
    if (!rdr_regular_file(path)) {
        fclose(f);
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "unable to open import file: %s: \n", spec);
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "    attempted file spec %s: not a regular file\n", spec);
        return false;
    }
    // Read in one piece into a buffer of the file's size (it may still grow
    // if the file does while it is read).
    bytes.clear();
    if (fseek(f, 0, SEEK_END) == 0) {
        long size = ftell(f);
        if (size > 0) bytes.resize(size_t(size));
        rewind(f);
    }
    size_t got = bytes.empty() ? 0 : fread(bytes.data(), 1, bytes.size(), f);
    bytes.resize(got);
    uint8_t buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    bool ok = !ferror(f);
    if (!ok) G_msg(stderr, G_MSG_SEV_ERROR, 0, "unable to read import file: %s: %s\n", spec, strerror(errno));
    fclose(f);
    return ok;
}

std::string shown_name(const GV_ImportRequest *rq)
{
    return rq->name && *rq->name ? rq->name : rdr_file_root(rq->file ? rq->file : "");
}

int fail(GV_ImportResult *result)
{
    result->record_size = sizeof *result;
    result->status = GV_IMP_FAILURE;
    result->handle = nullptr;
    return -1;
}

} // namespace

int GVI_rdr_import_openflight(const GV_ImportRequest *rq, GV_ImportResult *result)
{
    G_msg(stderr, G_MSG_SEV_INFO, 0, "Importing %s as %s\n", rq->file, shown_name(rq).c_str());
    std::vector<uint8_t> bytes;
    if (!read_file(rq->file, bytes)) return fail(result);
    return GVI_rdr_openflight_bytes(bytes.data(), bytes.size(), rq, result);
}

int GVI_rdr_import_wavefront(const GV_ImportRequest *rq, GV_ImportResult *result)
{
    G_msg(stderr, G_MSG_SEV_INFO, 0, "%s Importing Wavefront obj file: %s as %s\n", "wavefront:", rq->file,
          shown_name(rq).c_str());
    std::vector<uint8_t> bytes;
    if (!read_file(rq->file, bytes)) return fail(result);
    return GVI_rdr_wavefront_bytes(bytes.data(), bytes.size(), rq, result);
}

int GVI_rdr_import_3ds(const GV_ImportRequest *rq, GV_ImportResult *result)
{
    G_msg(stderr, G_MSG_SEV_INFO, 0, "%sImporting 3D Studio file: %s as %s\n", "", rq->file, shown_name(rq).c_str());
    std::vector<uint8_t> bytes;
    if (!read_file(rq->file, bytes, true)) return fail(result);
    return GVI_rdr_3ds_bytes(bytes.data(), bytes.size(), rq, result);
}

void GVI_rdr_init()
{
    GV_imp_register_db_importer(".flt", GVI_rdr_import_openflight);
    GV_imp_register_db_importer(".gvm", GVI_rdr_import_openflight);
    GV_imp_register_db_importer(".obj", GVI_rdr_import_wavefront);
    GV_imp_register_db_importer(".3ds", GVI_rdr_import_3ds);
}
