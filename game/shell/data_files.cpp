// Owns file reading for the game's data: pictures, banks, sequence frames and
// tracks all come through here.
#include "game/shell/data_files.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/cmd/filespec.h"

int ReadDataFile(const char *path, std::vector<uint8_t> *bytes)
{
    bytes->clear();
    std::string native = GVU_efs_native_path(path ? path : "");
    struct stat st;
    if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    FILE *f = fopen(native.c_str(), "rb");
    if (!f) return -1;
    bytes->resize((size_t)st.st_size);
    size_t got = bytes->empty() ? 0 : fread(bytes->data(), 1, bytes->size(), f);
    bool ok = got == bytes->size() && !ferror(f);
    fclose(f);
    if (!ok) bytes->clear();
    return ok ? 0 : -1;
}

int ChangeDataDirectory(const char *dir)
{
    std::string native = GVU_efs_native_path(dir ? dir : "");
    return chdir(native.c_str()) == 0 ? 0 : -1;
}
