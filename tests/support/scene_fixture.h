// Small scenes for tests: box-shaped definitions and their instances.
#pragma once

#include <initializer_list>

struct GV_Obd;
struct GV_Obi;

// A closed definition named `name` holding an axis-aligned box of the given
// half size around the origin, each face lit and coloured `rgba`.
GV_Obd *test_box_definition(const char *name, float half_size, const float rgba[4]);
// An instance of `obd` placed at `position` (a new root).
GV_Obi *test_instance(GV_Obd *obd, float x, float y, float z);
// A closed definition `name` holding a grey box of half size `half` and, as
// its named parts, a box a quarter that size for each name in `parts`.
void test_nested_definition(const char *name, float half, std::initializer_list<const char *> parts);
