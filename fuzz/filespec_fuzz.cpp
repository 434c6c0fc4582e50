// File specifications: the first byte selects the options, the rest is the
// specification, expanded with a fixed lookup table (variables with lists,
// references to others, a self-reference) in every public form.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/cmd/filespec.h"

namespace {

const char *lookup(const char *name)
{
    static const struct {
        const char *name, *value;
    } kTable[] = {
        {"HOME", "/tmp"}, {"A", "a b"}, {"B", "$A/x"}, {"C", "{p,q}"}, {"L", "x;y;;z"},
        {"SELF", "$SELF"}, {"E", ""}, {"F", "/a/b/c.flt"}, {"M", "${F:t:r}"}, {"U", "$UNDEFINED/u"},
    };
    for (const auto &v : kTable)
        if (strcmp(v.name, name) == 0) return v.value;
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    int options = data[0] & 15;
    std::string spec(reinterpret_cast<const char *>(data + 1), size - 1);
    // Existence tests open what the candidates name: keep them off device and kernel files.
    bool safe = spec.find("/dev") == std::string::npos && spec.find("/proc") == std::string::npos &&
                spec.find("/sys") == std::string::npos;
    if (!safe) options &= ~GVU_EFS_EXISTS;
    bool use_table = data[0] & 16;
    GVU_EfsLookup routine = use_table ? lookup : nullptr;

    char **list = nullptr;
    int n = GVU_efs_expand(spec.c_str(), options, routine, &list);
    if (n >= 0) {
        int count = 0;
        while (list[count]) count++;
        if (count != n) __builtin_trap();
    } else if (list) {
        __builtin_trap();
    }
    GVU_efs_free_list(list);

    char small[16], large[4096];
    GVU_efs_expand_first(spec.c_str(), options, routine, small, sizeof small);
    GVU_efs_expand_variables(spec.c_str(), options, routine, large, sizeof large);
    std::string substituted;
    GVU_efs_substitute(spec, options, routine, substituted);
    std::string texture;
    if (GVU_efs_texture_spec(nullptr, spec.c_str(), texture) == 0 && safe && (data[0] & 32))
        GVU_efs_find_texture(spec.c_str(), large, sizeof large);
    return 0;
}
