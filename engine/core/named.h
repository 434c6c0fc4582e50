// Names of engine objects: stored with a length limit, found by exact
// comparison, first match in creation order.
#pragma once
#include <cstring>
#include <string>
#include <vector>

inline constexpr size_t GV_NAME_MAX = 255;

inline void GVI_store_name(std::string &dst, const char *name, size_t max = GV_NAME_MAX)
{
    dst.assign(name, strnlen(name, max));
}

// The first object of `list` (entries may be null) whose `name` equals `name`.
template <typename T> T *GVI_find_by_name(const std::vector<T *> &list, const char *name)
{
    for (T *object : list)
        if (object && object->name == name) return object;
    return nullptr;
}
