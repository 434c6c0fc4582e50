// Bounding boxes: merging children through their local matrices, statuses,
// staleness after moves and geometry changes, world boxes.
#include "objects_fixture.h"

namespace {

using Boxes = ObjectsTest;

void set_box(GV_Obd *obd, float x0, float x1, float y0, float y1, float z0, float z1)
{
    float box[6] = {x0, x1, y0, y1, z0, z1};
    GVI_obd_set_geometry(obd, nullptr, box, 0);
}

// Compares only the status when the expected status is non-zero, so empty-box cases can pass an
// empty vector. The status starts at 99, so a call that never writes it fails the status check;
// world picks the world box instead of the local one.
void expect_box(GV_Obi *obi, std::vector<float> expected, int expected_status = 0, bool world = false)
{
    float box[6];
    int status = 99;
    int result = world ? GV_obi_inq_world_bounding_box(obi, box, &status) : GV_obi_inq_bounding_box(obi, box, &status);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(status, expected_status);
    if (expected_status != 0) return;
    for (int i = 0; i < 6; i++) EXPECT_NEAR(box[i], expected[i], 1e-5f) << "element " << i;
}

TEST_F(Boxes, ChildrenBoxesMergeThroughTheirLocalMatrices)
{
    GV_Obd *top = definition_tree("BODY(ARM(HAND))");
    GV_Obd *arm = GVI_obd_first_child(top);
    set_box(top, -1, 1, -1, 1, -1, 1);
    set_box(arm, 0, 2, 0, 0.5f, 0, 0.5f);
    GV_Obd *hand = GVI_obd_first_child(arm);
    set_box(hand, 0, 1, 0, 1, 0, 1);

    GV_Obi *body = nullptr;
    GV_obi_create(top, &body);
    GV_Obi *arm_obi = GVI_obi_first_child(body);
    GV_Obi *hand_obi = GVI_obi_first_child(arm_obi);
    float at[3] = {3, 0, 0};
    GV_obi_set_position(arm_obi, at);
    // The arm's box is its own 0..2 × 0..0.5 × 0..0.5 merged with the hand's 0..1 cube at the
    // origin, so y and z grow to 1. The arm's own position is not applied to its own box.
    expect_box(arm_obi, {0, 2, 0, 1, 0, 1});
    // The arm's merged box moves by its position of 3 in x, giving x 3..5, then merges with the
    // body's -1..1 to give x -1..5.
    expect_box(body, {-1, 5, -1, 1, -1, 1});

    // Moving the grandchild reaches the top box.
    float far[3] = {0, 10, 0};
    GV_obi_set_position(hand_obi, far);
    // With the hand at y = 10, its cube covers y 10..11 in the arm's frame, and that reaches the
    // body's box as a y maximum of 11.
    expect_box(body, {-1, 5, -1, 11, -1, 1});

    // A quarter turn of the arm about y carries its box onto -z.
    float turn[3] = {0, 3.14159265f / 2, 0};
    GV_obi_set_rotation(arm_obi, turn);
    // Rotating +90° about y sends x to -z and z to x. The arm's box (x 0..2, z 0..1) becomes x
    // 0..1 and z -2..0, then shifts by 3 in x to 3..4. Merged with the body, that gives x -1..4
    // and z -2..1.
    expect_box(body, {-1, 4, -1, 11, -2, 1});

    // Detach and free reach the parent's box as well.
    GV_obi_detach(arm_obi);
    // With the arm detached, the body's box falls back to its own geometry alone.
    expect_box(body, {-1, 1, -1, 1, -1, 1});
}

TEST_F(Boxes, StatusesCombine)
{
    // Status codes as these rows show them: 0 is a valid box, 1 is nothing to bound, 2 is
    // unbounded and -1 is an error. An error outranks unbounded, unbounded outranks valid, and
    // valid outranks empty, whether the status comes from the definition itself or from a child.
    struct Case {
        const char *what;
        int own_status;
        std::vector<int> child_statuses;
        int expected;
    } cases[] = {
        {"nothing anywhere", 1, {}, 1},
        {"empty children change nothing", 0, {1, 1}, 0},
        {"a valid child bounds an empty parent", 1, {0}, 0},
        {"an unbounded child", 0, {0, 2}, 2},
        {"an error wins over unbounded", 1, {2, -1, 0}, -1},
        {"unbounded own geometry", 2, {0}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from an empty object store, so children from earlier rows cannot leak
        // into TOP.
        reset_objects();
        GV_Obd *top = nullptr;
        GV_obd_open("TOP", &top);
        float unit[6] = {0, 1, 0, 1, 0, 1};
        GVI_obd_set_geometry(top, nullptr, unit, c.own_status);
        for (int s : c.child_statuses) {
            GV_Obd *child = nullptr;
            // CHILD is opened while TOP is still open, so each one nests under TOP.
            GV_obd_open("CHILD", &child);
            GVI_obd_set_geometry(child, nullptr, unit, s);
            GV_obd_close(child);
        }
        GV_obd_close(top);
        GV_Obi *obi = nullptr;
        GV_obi_create(top, &obi);
        float box[6];
        int status = 99;
        GV_obi_inq_bounding_box(obi, box, &status);
        EXPECT_EQ(status, c.expected);
    }
}

TEST_F(Boxes, GeometryChangesAfterInstantiationAreSeen)
{
    GV_Obd *top = definition_tree("TOP(PART)");
    GV_Obi *obi = nullptr;
    GV_obi_create(top, &obi);
    // PART has no geometry yet, so the box has nothing to bound (status 1).
    expect_box(obi, {}, 1);
    // The geometry is set on the definition after the instance exists, and the instance's box
    // still reflects it.
    set_box(GVI_obd_first_child(top), -2, 2, 0, 1, 0, 1);
    expect_box(obi, {-2, 2, 0, 1, 0, 1});
}

TEST_F(Boxes, WorldBoxUsesTheWorldMatrix)
{
    GV_Obd *top = definition_tree("ROOT(LEAF)");
    set_box(GVI_obd_first_child(top), -1, 1, -1, 1, -1, 1);
    GV_Obi *root = nullptr;
    GV_obi_create(top, &root);
    float pos[3] = {100, 0, 0}, scale[3] = {2, 2, 2}, leaf_pos[3] = {0, 5, 0};
    GV_obi_set_position(root, pos);
    GV_obi_set_scaling(root, scale);
    GV_Obi *leaf = GVI_obi_first_child(root);
    GV_obi_set_position(leaf, leaf_pos);
    // The leaf's cube sits at y 4..6 in the root's frame; the root's scale of 2 makes that 8..12,
    // and x -1..1 becomes -2..2 plus the root's 100, giving 98..102.
    expect_box(leaf, {98, 102, 8, 12, -2, 2}, 0, true);
    // The root has no geometry of its own, so its world box is the leaf's.
    expect_box(root, {98, 102, 8, 12, -2, 2}, 0, true);
    // The local box stays in the root's own frame: only the leaf's offset of 5 applies, not the
    // root's scale or position.
    expect_box(root, {-1, 1, 4, 6, -1, 1});

    float box[6] = {1, 1, 1, 1, 1, 1};
    int status = 5;
    // A null instance is refused with -1, but the status and the box are still written as zeroes.
    EXPECT_EQ(GV_obi_inq_world_bounding_box(nullptr, box, &status), -1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(box[0], 0.0f);
}

} // namespace
