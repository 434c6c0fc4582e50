// Object definitions: opening and closing, nesting, close errors, templates,
// defaults, statistics, freeing and the geometry interface.
#include <cstring>

#include "objects_fixture.h"
#include "tests/support/capture.h"

namespace {

using Definitions = ObjectsTest;

TEST_F(Definitions, NestUnderTheOpenOneAndCloseBackToTheParent)
{
    GV_Obd *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    ASSERT_EQ(GV_obd_open("A", &a), 0);
    ASSERT_EQ(GV_obd_open("B", &b), 0);
    EXPECT_EQ(GVI_obd_open_definition(), b);
    ASSERT_EQ(GV_obd_open("C", &c), 0);
    EXPECT_EQ(GV_obd_close(c), 0);
    // The first close moves the open definition back to B, so the null handle closes B.
    EXPECT_EQ(GV_obd_close(nullptr), 0);  // null = the open one, B
    EXPECT_EQ(GVI_obd_open_definition(), a);
    EXPECT_EQ(GV_obd_close(a), 0);
    EXPECT_EQ(GVI_obd_open_definition(), nullptr);
    ASSERT_EQ(GV_obd_open("D", &d), 0);
    // With nothing open, D becomes a second top-level definition instead of a child.
    GV_obd_close(d);

    // Top-level definitions form the global list in creation order; nested
    // ones are children in order.
    EXPECT_EQ(GVI_obd_first(), a);
    EXPECT_EQ(GVI_obd_next_sibling(a), d);
    EXPECT_EQ(GVI_obd_next_sibling(d), nullptr);
    EXPECT_EQ(GVI_obd_first_child(a), b);
    EXPECT_EQ(GVI_obd_first_child(b), c);
    EXPECT_EQ(GVI_obd_parent(c), b);
    EXPECT_EQ(GVI_obd_parent(a), nullptr);
}

TEST_F(Definitions, ClosePrintsEveryErrorThatHoldsAndChangesNothing)
{
    GV_Obd *closed = leaf_definition("CLOSED");
    GV_Obi *instance = nullptr;
    GV_obi_create(closed, &instance);
    // An instance handle reinterpreted as a definition, to exercise the kind check.
    GV_Obd *wrong_kind = (GV_Obd *)instance;

    const char *invalid = "GV_obd_close: invalid object definition handle specified\n";
    const char *none = "GV_obd_close: No object is open\n";
    const char *mismatch = "GV_obd_close: handle does not match open object definition\n";
    // A failing close prints every message whose condition holds, in the order invalid handle,
    // nothing open, mismatch. It returns -1 and leaves the open definition as it was.
    struct Case {
        const char *what;
        bool open_one;
        GV_Obd *handle;
        std::string expected;
    } cases[] = {
        {"null handle, nothing open", false, nullptr, none},
        {"wrong kind, nothing open", false, wrong_kind, std::string(invalid) + none + mismatch},
        {"another definition", true, closed, mismatch},
        {"wrong kind while one is open", true, wrong_kind, std::string(invalid) + mismatch},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GV_Obd *open = nullptr;
        if (c.open_one) GV_obd_open("OPEN", &open);
        std::string said = capture_errors([&] {
            EXPECT_EQ(GV_obd_close(c.handle), -1);
        });
        EXPECT_EQ(said, c.expected);
        EXPECT_EQ(GVI_obd_open_definition(), open);
        // The open definition is closed after each row so the next row starts with nothing open.
        if (open) GV_obd_close(open);
    }
}

TEST_F(Definitions, CloseCurrentClosesOrSaysNothingIsOpen)
{
    std::string said = capture_errors([&] {
        EXPECT_EQ(GV_obd_close_current(), -1);
    });
    EXPECT_EQ(said, "GV_obd_close_current: no object is open\n");

    GV_Obd *a = nullptr, *b = nullptr;
    GV_obd_open("A", &a);
    GV_obd_open("B", &b);
    // Closes the innermost open definition, B, leaving A open.
    EXPECT_EQ(GV_obd_close_current(), 0);
    EXPECT_EQ(GVI_obd_open_definition(), a);
}

TEST_F(Definitions, NamesKeepAtMost255Characters)
{
    std::string long_name(300, 'n');
    GV_Obd *obd = leaf_definition(long_name.c_str());
    char name[256];
    // Names keep their first 255 characters, so a 256-byte buffer holds one with its terminator.
    ASSERT_EQ(GV_obd_inq_name(obd, name), 0);
    EXPECT_EQ(std::string(name), long_name.substr(0, 255));
    ASSERT_EQ(GV_obd_set_name(obd, "SHORT"), 0);
    GV_obd_inq_name(obd, name);
    EXPECT_STREQ(name, "SHORT");
}

TEST_F(Definitions, DefaultsReachInstancesAndChildrenInheritPriority)
{
    GV_Obd *top = nullptr, *child = nullptr;
    GV_obd_open("TOP", &top);
    // A null handle means the open definition, TOP. CHILD is opened after this call and takes the
    // priority from its parent.
    GV_obd_set_priority(nullptr, 1000);
    GV_obd_open("CHILD", &child);
    GV_obd_close(child);
    GV_obd_close(top);

    GV_Obi *obi = nullptr;
    ASSERT_EQ(GV_obi_create(top, &obi), 0);
    GV_Obi *child_obi = GVI_obi_first_child(obi);
    ASSERT_NE(child_obi, nullptr);
    EXPECT_EQ(GVI_obi_priority(child_obi), 1000);
    // A new instance is visible and active, uses slot 0, and starts with an identity matrix and
    // unit scaling.
    EXPECT_EQ(GVI_obi_visible(obi), 1);
    EXPECT_EQ(GVI_obi_active(obi), 1);
    EXPECT_EQ(GVI_obi_view_slot(obi), 0);
    EXPECT_EQ(GVI_obi_is_identity(obi), 1);
    float scale[3];
    GV_obi_inq_scaling(obi, scale);
    EXPECT_EQ(scale[0], 1.0f);
    EXPECT_EQ(scale[2], 1.0f);
    int status = 99;
    float box[6];
    GV_obi_inq_bounding_box(obi, box, &status);
    EXPECT_EQ(status, 1);  // nothing to bound yet
}

TEST_F(Definitions, DataTemplatesAreBorrowedOrOwnedAndCopiedPerInstance)
{
    GV_Obd *obd = leaf_definition("DATA");
    char templ[8] = "sim-tpl";
    // The template is copied into each instance at creation, so changes to one instance's block
    // reach neither the other instances nor the template.
    ASSERT_EQ(GV_obd_set_sim_data(obd, sizeof templ, templ), 0);
    // A null template with a size gives each instance a zeroed block of that size.
    ASSERT_EQ(GV_obd_set_draw_data(obd, 16, nullptr), 0);

    GV_Obi *a = nullptr, *b = nullptr;
    GV_obi_create(obd, &a);
    GV_obi_create(obd, &b);
    int size = 0;
    void *data = nullptr;
    ASSERT_EQ(GV_obi_inq_sim_data(a, &size, &data), 0);
    EXPECT_EQ(size, 8);
    EXPECT_NE(data, (void *)templ);  // each instance has its own copy
    EXPECT_STREQ((char *)data, "sim-tpl");
    strcpy((char *)data, "changed");
    GV_obi_inq_sim_data(b, &size, &data);
    EXPECT_STREQ((char *)data, "sim-tpl");
    EXPECT_STREQ(templ, "sim-tpl");

    GV_obi_inq_draw_data(a, &size, &data);
    ASSERT_EQ(size, 16);
    EXPECT_EQ(std::string((char *)data, 16), std::string(16, '\0'));

    // A negative size keeps the old size; the block becomes an owned zeroed one.
    ASSERT_EQ(GV_obd_set_sim_data(obd, -1, nullptr), 0);
    GV_Obi *c = nullptr;
    GV_obi_create(obd, &c);
    GV_obi_inq_sim_data(c, &size, &data);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(std::string((char *)data, 8), std::string(8, '\0'));
}

TEST_F(Definitions, StatisticsAddTheirDifferenceToEveryAncestor)
{
    GV_Obd *top = definition_tree("TOP(MID(LEAF))");
    GV_Obd *mid = GVI_obd_first_child(top);
    GV_Obd *leaf = GVI_obd_first_child(mid);
    ASSERT_EQ(GV_obd_set_statistic(leaf, 3, 5), 0);
    // The leaf's 5 made mid and top 5. Setting mid to 7 adds the difference of 2 to mid and top,
    // and setting the leaf to 2 adds -3 to the leaf, mid and top, leaving 2, 4 and 4.
    ASSERT_EQ(GV_obd_set_statistic(mid, 3, 7), 0);  // mid: 5 + (7 - 5)
    ASSERT_EQ(GV_obd_set_statistic(leaf, 3, 2), 0);  // everyone above: -3

    struct {
        GV_Obd *obd;
        int expected;
    } rows[] = {{leaf, 2}, {mid, 4}, {top, 4}};
    for (auto &r : rows) {
        int value = -1;
        EXPECT_EQ(GV_obd_inq_statistic(r.obd, 3, &value), 0);
        EXPECT_EQ(value, r.expected) << GVI_obd_name(r.obd);
    }
    // Indices -1 and 10 fall outside the accepted range. An inquiry with a bad index still writes
    // 0 to its output.
    for (int bad : {-1, 10}) {
        EXPECT_EQ(GV_obd_set_statistic(leaf, bad, 1), -1);
        int value = 123;
        EXPECT_EQ(GV_obd_inq_statistic(leaf, bad, &value), -1);
        EXPECT_EQ(value, 0);
    }
}

TEST_F(Definitions, WrongKindAndFreedHandlesAreRefused)
{
    GV_Obd *obd = leaf_definition("X");
    GV_Obi *obi = nullptr;
    GV_obi_create(obd, &obi);
    GV_Obd *as_definition = (GV_Obd *)obi;
    // Each call checks the handle's kind and refuses an instance handle; the name inquiry also
    // empties the caller's buffer.
    EXPECT_EQ(GV_obd_set_priority(as_definition, 1), -1);
    EXPECT_EQ(GV_obd_set_name(as_definition, "Y"), -1);
    EXPECT_EQ(GV_obd_free(as_definition), -1);
    char name[256] = "junk";
    EXPECT_EQ(GV_obd_inq_name(as_definition, name), -1);
    EXPECT_STREQ(name, "");
    // Nothing open: a null handle has no definition to stand for.
    EXPECT_EQ(GV_obd_set_view_slot(nullptr, 2), -1);

    ASSERT_EQ(GV_obd_free(obd), 0);
    // Freeing zeroes the record's first 32-bit word. After that the handle is refused, and a
    // second free returns -1.
    EXPECT_EQ(*(const uint32_t *)obd, 0u);
    EXPECT_EQ(GV_obd_set_priority(obd, 1), -1);
    EXPECT_EQ(GV_obd_free(obd), -1);
}

TEST_F(Definitions, FreedRecordsAreReusedZeroed)
{
    GV_Obd *first = leaf_definition("OLD");
    GV_obd_set_priority(first, 77);
    GV_obd_set_statistic(first, 0, 9);
    GV_obd_free(first);

    GV_Obd *again = leaf_definition("NEW");
    // The freed record is reused for the next definition. Its priority and statistics start again
    // at zero, and its instances take the new name.
    EXPECT_EQ(again, first);
    int value = -1;
    GV_obd_inq_statistic(again, 0, &value);
    EXPECT_EQ(value, 0);
    GV_Obi *obi = nullptr;
    GV_obi_create(again, &obi);
    EXPECT_EQ(GVI_obi_priority(obi), 0);
    EXPECT_STREQ(GVI_obi_name(obi), "NEW");
}

TEST_F(Definitions, FreeingTakesChildrenStatisticsAndTheOpenState)
{
    GV_Obd *top = definition_tree("TOP(A B(C))");
    GV_Obd *b = GVI_obd_next_sibling(GVI_obd_first_child(top));
    GV_obd_set_statistic(GVI_obd_first_child(b), 1, 4);
    int value = 0;
    GV_obd_inq_statistic(top, 1, &value);
    ASSERT_EQ(value, 4);

    // Freeing B takes away its subtree's statistic from TOP and removes C, which can no longer be
    // found by its path name.
    ASSERT_EQ(GV_obd_free(b), 0);
    GV_obd_inq_statistic(top, 1, &value);
    EXPECT_EQ(value, 0);
    GV_Obd *found = nullptr;
    GV_obd_inq_by_name("TOP/B/C", &found);
    EXPECT_EQ(found, nullptr);

    // Freeing the open definition leaves its parent open.
    GV_Obd *outer = nullptr, *inner = nullptr;
    GV_obd_open("OUTER", &outer);
    GV_obd_open("INNER", &inner);
    // Freeing the innermost open definition makes its parent the open one.
    ASSERT_EQ(GV_obd_free(inner), 0);
    EXPECT_EQ(GVI_obd_open_definition(), outer);
}

TEST_F(Definitions, FreeingADefinitionLeavesItsInstancesWithoutOne)
{
    GV_Obd *obd = definition_tree("SHIP(HULL)");
    float box[6] = {-1, 1, -1, 1, -1, 1};
    GVI_obd_set_geometry(obd, nullptr, box, 0);
    GV_Obi *obi = nullptr;
    GV_obi_create(obd, &obi);
    ASSERT_EQ(GV_obd_free(obd), 0);
    // The instance and its child instance both lose their definition, and their box then has
    // nothing to bound.
    EXPECT_EQ(GVI_obi_definition(obi), nullptr);
    EXPECT_EQ(GVI_obi_definition(GVI_obi_first_child(obi)), nullptr);
    int status = 0;
    EXPECT_EQ(GV_obi_inq_bounding_box(obi, box, &status), 0);
    EXPECT_EQ(status, 1);
    // A new definition in the recycled record is not mistaken for the old one.
    GV_Obd *other = leaf_definition("OTHER");
    // Freeing `other`, which may occupy the recycled record, clears the definition of `fresh`, its
    // own instance.
    EXPECT_EQ(GV_obi_free(obi), 0);
    GV_Obi *fresh = nullptr;
    GV_obi_create(other, &fresh);
    EXPECT_EQ(GV_obd_free(other), 0);
    EXPECT_EQ(GVI_obi_definition(fresh), nullptr);
}

// Each geometry hook call, written as text in the order it happens.
struct GeometryLog {
    std::vector<std::string> events;
};
GeometryLog g_geometry_log;

void log_finish(GV_Obd *obd) { g_geometry_log.events.push_back(std::string("finish ") + GVI_obd_name(obd)); }
// The geometry pointer is logged as its integer value, so blocks 1 and 2 appear as "free 1" and
// "free 2".
void log_free(GV_Geometry *geometry) { g_geometry_log.events.push_back("free " + std::to_string((intptr_t)geometry)); }

TEST_F(Definitions, GeometryHooksFinishOnOpenAndCloseAndFreeOwnedBlocks)
{
    g_geometry_log.events.clear();
    GVI_GeometryHooks hooks = {log_finish, log_free};
    GVI_obd_register_geometry_hooks(&hooks);
    GV_Obd *outer = nullptr, *inner = nullptr;
    GV_obd_open("OUTER", &outer);
    GV_obd_open("INNER", &inner);  // finishes OUTER's pending geometry
    GV_obd_close(inner);
    GV_obd_close(outer);
    GVI_obd_set_geometry(inner, (GV_Geometry *)1, nullptr, 1);
    GVI_obd_set_geometry(inner, (GV_Geometry *)2, nullptr, 1);  // replaces and frees 1
    GV_obd_free(outer);
    // OUTER is finished when INNER opens under it and again when it closes, and INNER is finished
    // at its close. Block 1 is freed when block 2 replaces it, and block 2 is freed when freeing
    // OUTER takes INNER with it.
    std::vector<std::string> expected = {"finish OUTER", "finish INNER", "finish OUTER", "free 1", "free 2"};
    EXPECT_EQ(g_geometry_log.events, expected);
}

} // namespace
