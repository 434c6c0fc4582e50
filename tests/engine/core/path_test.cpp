// Path lookup over instances and definitions: separators, "...", "__"
// transparency, long components, first match wins, no match.
#include "objects_fixture.h"

namespace {

// Builds one definition tree with "__" transparent nodes and instantiates it by name. Each test
// then has handles to the nodes it expects paths to reach.
class Paths : public ObjectsTest {
protected:
    void SetUp() override
    {
        // The base reset must run first, so the tree is built on an empty object set.
        ObjectsTest::SetUp();
        // TANK
        //   body
        //     __mgl_group_001
        //       trt
        //         barrel      <- first "barrel" in depth-first order
        //     wheel
        //   __mgl_object_002
        //     hatch
        //   barrel            <- a shallower one, later in order
        definition_tree("TANK(body(__mgl_group_001(trt(barrel)) wheel) __mgl_object_002(hatch) barrel)");
        ASSERT_EQ(GV_obi_create_by_name("TANK", &tank), 0);
        // group and object are the "__" nodes. They are kept only long enough to reach their
        // children, since paths never name them.
        body = GVI_obi_first_child(tank);
        GV_Obi *group = GVI_obi_first_child(body);
        trt = GVI_obi_first_child(group);
        deep_barrel = GVI_obi_first_child(trt);
        wheel = GVI_obi_next_sibling(group);
        GV_Obi *object = GVI_obi_next_sibling(body);
        hatch = GVI_obi_first_child(object);
        near_barrel = GVI_obi_next_sibling(object);
    }

public:
    // The handles are public so the table below can name them through pointers to members.
    GV_Obi *tank, *body, *trt, *deep_barrel, *wheel, *hatch, *near_barrel;
};

TEST_F(Paths, BelowAnInstance)
{
    struct Case {
        const char *path;
        GV_Obi *Paths::*expected;  // null member: no match
    } cases[] = {
        {".../barrel", &Paths::deep_barrel},
        {"...", &Paths::tank},
        {".../TANK", &Paths::tank},  // "..." spans zero levels
        {"TANK/body/trt/barrel", &Paths::deep_barrel},  // through the "__" group
        {"TANK\\body\\trt", &Paths::trt},
        {"TANK/body\\wheel", &Paths::wheel},
        {"TANK/hatch", &Paths::hatch},
        {"TANK/barrel", &Paths::near_barrel},
        {"TANK/.../wheel", &Paths::wheel},
        {"TANK/body/.../barrel", &Paths::deep_barrel},
        {".../trt/barrel", &Paths::deep_barrel},
        {"TANK/__mgl_group_001/trt", nullptr},  // transparent names never match
        {"TANK/Body", nullptr},                  // case matters
        {"body", nullptr},                       // the first component is the instance itself
        {"TANK/nothing", nullptr},
        {".../barrel/x", nullptr},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE labels any failure inside the loop with the path being tried.
        SCOPED_TRACE(c.path);
        // The sentinel shows that a miss writes null rather than leaving the output alone.
        GV_Obi *found = (GV_Obi *)0x1;
        EXPECT_EQ(GV_obi_inq_by_path(tank, c.path, &found), 0);
        // A non-null member pointer is dereferenced on this fixture. For ".../barrel" that gives
        // deep_barrel, since the depth-first search reaches it before the shallower near_barrel.
        EXPECT_EQ(found, c.expected ? this->*c.expected : nullptr);
    }
}

TEST_F(Paths, OverTheRoots)
{
    GV_Obi *second_tank = nullptr;
    // A second TANK root is created after the first, so a bare "TANK" must resolve to the earlier
    // one.
    GV_obi_create_by_name("TANK", &second_tank);
    // A "__" name is transparent inside a tree but still matches when it is a root's own name.
    leaf_definition("__HIDDEN");
    GV_Obi *hidden = nullptr;
    GV_obi_create_by_name("__HIDDEN", &hidden);

    struct Case {
        const char *path;
        GV_Obi *expected;
    } cases[] = {
        {"TANK", tank},  // the first root of that name
        {"/TANK/body", body},
        {"\\TANK\\body", body},
        {"...", tank},
        {".../hatch", hatch},
        {"__HIDDEN", hidden},  // a "__" root still matches by name
        {"TANK/__mgl_object_002", nullptr},
        {"MISSING", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        GV_Obi *found = (GV_Obi *)0x1;
        // Lookup by name starts from the roots, and a leading separator of either kind is ignored.
        EXPECT_EQ(GV_obi_inq_by_name(c.path, &found), 0);
        EXPECT_EQ(found, c.expected);
    }
}

TEST_F(Paths, DefinitionsFollowTheSameRules)
{
    GV_Obd *top = nullptr;
    GV_obd_inq_by_name("TANK", &top);
    ASSERT_NE(top, nullptr);
    GV_Obd *found = nullptr;
    // Definition paths accept the same leading slash, "..." and mixed separators as instance
    // paths.
    ASSERT_EQ(GV_obd_inq_by_name("/TANK/.../barrel", &found), 0);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(GVI_obd_name(found), "barrel");
    // The parent check shows the deep barrel was found, not the shallower one, matching the
    // instance depth-first rule.
    EXPECT_STREQ(GVI_obd_name(GVI_obd_parent(found)), "trt");
    ASSERT_EQ(GV_obd_inq_by_name("TANK\\hatch", &found), 0);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(GVI_obd_name(found), "hatch");
    EXPECT_EQ(GV_obd_inq_by_name("TANK/nothing", &found), 0);
    EXPECT_EQ(found, nullptr);
}

TEST_F(Paths, ComponentsAreCutAt255Characters)
{
    std::string name(255, 'a');
    leaf_definition(name.c_str());
    GV_Obi *obi = nullptr;
    // The name is exactly 255 characters long, the most a component keeps.
    GV_obi_create_by_name(name.c_str(), &obi);
    std::string path(300, 'a');
    GV_Obi *found = nullptr;
    // The 300-character component is cut to its first 255 characters, which equal the name, so the
    // root is found.
    EXPECT_EQ(GV_obi_inq_by_name(path.c_str(), &found), 0);
    EXPECT_EQ(found, obi);
    // After cutting, the remaining component "child" names nothing below the leaf, so the result
    // is null.
    EXPECT_EQ(GV_obi_inq_by_name((path + "/child").c_str(), &found), 0);
    EXPECT_EQ(found, nullptr);
}

TEST_F(Paths, BadArgumentsFailWithNullResults)
{
    GV_Obi *found = (GV_Obi *)0x1;
    // A definition handle passed as the starting instance fails and writes null.
    EXPECT_EQ(GV_obi_inq_by_path((GV_Obi *)GVI_obd_first(), "...", &found), -1);
    EXPECT_EQ(found, nullptr);
    found = (GV_Obi *)0x1;
    EXPECT_EQ(GV_obi_inq_by_name(nullptr, &found), -1);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(GV_obi_create_by_name("NO_SUCH_MODEL", &found), -1);
    // Not even while a definition is open: a missing name never means the
    // open definition.
    GV_Obd *open = nullptr;
    GV_obd_open("OPEN", &open);
    // An unknown name fails even with a definition open, unlike a null definition passed to
    // GV_obi_create.
    EXPECT_EQ(GV_obi_create_by_name("NO_SUCH_MODEL", &found), -1);
    EXPECT_EQ(found, nullptr);
}

} // namespace
