// Shared set-up for the object tests: every test starts and ends with no
// definitions, no instances and no registered hooks.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/core/scene_hooks.h"
#include "engine/core/simlist.h"

inline void reset_objects()
{
    while (GVI_obd_open_definition()) GV_obd_close(nullptr);
    GV_Obi *obi = nullptr;
    while (GV_obi_inq_first(&obi) == 0 && obi) GV_obi_free(obi);
    while (GV_Obd *obd = GVI_obd_first()) GV_obd_free(obd);
    GVI_scene_hooks_register(nullptr);
    GVI_obd_register_geometry_hooks(nullptr);
}

class ObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { reset_objects(); }
    void TearDown() override { reset_objects(); }
};

// Opens and closes a definition with no children.
inline GV_Obd *leaf_definition(const char *name)
{
    GV_Obd *obd = nullptr;
    GV_obd_open(name, &obd);
    GV_obd_close(obd);
    return obd;
}

// A definition tree written as nested names: "A(B(C) D)" opens A, inside it
// B with child C, then D. Returns the top definition, closed.
inline GV_Obd *definition_tree(const std::string &text)
{
    GV_Obd *top = nullptr;
    std::string name;
    auto flush = [&] {
        if (name.empty()) return;
        GV_Obd *obd = nullptr;
        GV_obd_open(name.c_str(), &obd);
        if (!top) top = obd;
        name.clear();
    };
    // Every name is opened when it ends; a name not followed by "(" is closed
    // at once, ")" closes the enclosing one.
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '(') {
            flush();
        } else if (c == ')' || c == ' ') {
            if (!name.empty()) {
                flush();
                GV_obd_close(nullptr);
            }
            if (c == ')') GV_obd_close(nullptr);
        } else {
            name += c;
        }
    }
    if (!name.empty()) {
        flush();
        GV_obd_close(nullptr);
    }
    return top;
}

// Names of obi's subtree in pre-order, with "(" and ")" around children.
inline std::string tree_shape(GV_Obi *obi)
{
    std::string s = GVI_obi_name(obi);
    if (GV_Obi *c = GVI_obi_first_child(obi)) {
        s += "(";
        for (; c; c = GVI_obi_next_sibling(c)) {
            s += tree_shape(c);
            if (GVI_obi_next_sibling(c)) s += " ";
        }
        s += ")";
    }
    return s;
}

inline std::vector<GV_Obi *> sim_list()
{
    std::vector<GV_Obi *> list;
    for (GV_Obi *o = GVI_sim_first(); o; o = GVI_sim_next(o)) list.push_back(o);
    return list;
}
