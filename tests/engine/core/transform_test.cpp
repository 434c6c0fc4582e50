// Transforms: the local matrix against hand-built rotations, limits, change
// detection, the identity flag, world matrices, decomposition and detach, and
// the vector and matrix helpers.
#include <cmath>

#include "engine/core/gvmath.h"
#include "objects_fixture.h"

namespace {

using Transforms = ObjectsTest;

// Single-precision pi, matching the float angles passed to the engine.
constexpr float kPi = 3.14159265358979f;

// Row-vector rotations about one axis, written out by hand.
void rot_x(float a, float m[16])
{
    float c = cosf(a), s = sinf(a);
    float r[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
    memcpy(m, r, sizeof r);
}
void rot_y(float a, float m[16])
{
    float c = cosf(a), s = sinf(a);
    float r[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    memcpy(m, r, sizeof r);
}
void rot_z(float a, float m[16])
{
    float c = cosf(a), s = sinf(a);
    float r[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    memcpy(m, r, sizeof r);
}

// Compares all 16 elements and reports the index of each one outside the tolerance.
void expect_matrix_near(const float *actual, const float *expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; i++) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

GV_Obi *new_instance(const char *name = "OBJ")
{
    GV_Obi *obi = nullptr;
    GV_obi_create(leaf_definition(name), &obi);
    return obi;
}

TEST_F(Transforms, SingleAxisRotationsMoveAxesAsExpected)
{
    // Nose up, turn left, roll right, each by a quarter turn.
    struct Case {
        float rotation[3];
        float point[3];
        float expected[3];
    } cases[] = {
        {{kPi / 2, 0, 0}, {0, 0, -1}, {0, 1, 0}},   // pitch: forward goes up
        {{0, kPi / 2, 0}, {0, 0, -1}, {-1, 0, 0}},  // heading: forward goes to -x
        {{0, 0, kPi / 2}, {1, 0, 0}, {0, 1, 0}},    // roll: right goes up
    };
    // A fresh instance per case, so no rotation carries over from the one before.
    for (const Case &c : cases) {
        GV_Obi *obi = new_instance();
        GV_obi_set_rotation(obi, c.rotation);
        float out[3];
        // Points transform as row vectors times the local matrix, the same convention as rot_x,
        // rot_y and rot_z.
        GV_mat_transform_point(c.point, GVI_obi_local_matrix(obi), out);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(out[i], c.expected[i], 1e-6f);
        GV_obi_free(obi);
    }
}

TEST_F(Transforms, LocalMatrixIsScaleRollPitchHeadingThenTranslation)
{
    struct Case {
        float position[3], rotation[3], scale[3];
    } cases[] = {
        {{0, 0, 0}, {0.7f, 0, 0}, {1, 1, 1}},
        {{0, 0, 0}, {0, -1.2f, 0}, {1, 1, 1}},
        {{0, 0, 0}, {0, 0, 2.5f}, {1, 1, 1}},
        {{1, 2, 3}, {0.3f, 0.5f, 0.7f}, {2, 3, 4}},
        {{-5, 0, 9}, {-1.1f, 2.9f, -0.4f}, {0.5f, 1, 1}},
    };
    for (const Case &c : cases) {
        GV_Obi *obi = new_instance();
        GV_obi_set_position(obi, c.position);
        GV_obi_set_rotation(obi, c.rotation);
        GV_obi_set_scaling(obi, c.scale);
        float scale[16] = {c.scale[0], 0, 0, 0, 0, c.scale[1], 0, 0, 0, 0, c.scale[2], 0, 0, 0, 0, 1};
        float rz[16], rx[16], ry[16], m[16];
        rot_z(c.rotation[2], rz);
        rot_x(c.rotation[0], rx);
        rot_y(c.rotation[1], ry);
        // With row vectors the leftmost factor acts first: scale, then roll about z, pitch about
        // x, heading about y. The products accumulate in m, which is both an input and the output.
        GVI_mat4_multiply(scale, rz, m);
        GVI_mat4_multiply(m, rx, m);
        GVI_mat4_multiply(m, ry, m);
        // Translation sits in elements 12 to 14, the last row, so it is added after all rotation.
        m[12] = c.position[0];
        m[13] = c.position[1];
        m[14] = c.position[2];
        expect_matrix_near(GVI_obi_local_matrix(obi), m);

        // The 3x3 helper gives the same rotation without scale.
        float r9[9];
        GV_mat_from_rotation(c.rotation, r9);
        float r16[16];
        GVI_mat4_multiply(rz, rx, r16);
        GVI_mat4_multiply(r16, ry, r16);
        // The row-major 3x3 entry r9[row*3+col] matches the upper-left block of the 4x4 at
        // row*4+col.
        for (int row = 0; row < 3; row++)
            for (int col = 0; col < 3; col++) EXPECT_NEAR(r9[row * 3 + col], r16[row * 4 + col], 1e-6f);
        GV_obi_free(obi);
    }
}

TEST_F(Transforms, LimitsClampStoredValues)
{
    // Limit arrays hold min x, y, z, then max x, y, z. In these masks each kind takes six bits,
    // ordered min x, max x, min y, max y, min z, max z. Position starts at 0x1, rotation at 0x40
    // and scale at 0x1000. For "rotation y both", 0x100 and 0x200 enable min y -1 and max y 1, so
    // an input of -2 is stored as -1.
    struct Case {
        const char *what;
        int kind;
        uint32_t mask;
        float limits[6];
        float input[3];
        float expected[3];
    } cases[] = {
        {"min x below", GV_LIMIT_POSITION, 0x1, {10, 0, 0, 0, 0, 0}, {5, -3, -3}, {10, -3, -3}},
        {"min x equal", GV_LIMIT_POSITION, 0x1, {10, 0, 0, 0, 0, 0}, {10, 0, 0}, {10, 0, 0}},
        {"min x above", GV_LIMIT_POSITION, 0x1, {10, 0, 0, 0, 0, 0}, {15, 0, 0}, {15, 0, 0}},
        {"max z", GV_LIMIT_POSITION, 0x20, {0, 0, 0, 0, 0, 4}, {9, 9, 9}, {9, 9, 4}},
        {"unmasked limit ignored", GV_LIMIT_POSITION, 0x2, {0, 0, 0, 1, 1, 1}, {-9, 9, 9}, {-9, 9, 9}},
        {"rotation y both", GV_LIMIT_ROTATION, 0x100 | 0x200, {0, -1, 0, 0, 1, 0}, {3, -2, 3}, {3, -1, 3}},
        {"rotation x max", GV_LIMIT_ROTATION, 0x80, {0, 0, 0, 0.5f, 0, 0}, {2, 0, 0}, {0.5f, 0, 0}},
        {"scale min y", GV_LIMIT_SCALE, 0x4000, {0, 0.5f, 0, 0, 0, 0}, {0.1f, 0.1f, 0.1f}, {0.1f, 0.5f, 0.1f}},
        {"scale max z", GV_LIMIT_SCALE, 0x20000, {0, 0, 0, 0, 0, 2}, {3, 3, 3}, {3, 3, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GV_Obi *obi = new_instance();
        ASSERT_EQ(GV_obi_set_limits(obi, c.kind, c.limits), 0);
        ASSERT_EQ(GV_obi_set_limit_mask(obi, c.mask), 0);
        float out[3];
        if (c.kind == GV_LIMIT_POSITION) {
            GV_obi_set_position(obi, c.input);
            GV_obi_inq_position(obi, out);
        } else if (c.kind == GV_LIMIT_ROTATION) {
            GV_obi_set_rotation(obi, c.input);
            GV_obi_inq_rotation(obi, out);
        } else {
            GV_obi_set_scaling(obi, c.input);
            GV_obi_inq_scaling(obi, out);
        }
        // Exact equality: a clamped value must be the limit itself, not a value near it.
        for (int i = 0; i < 3; i++) EXPECT_EQ(out[i], c.expected[i]) << "axis " << i;
        GV_obi_free(obi);
    }
}

TEST_F(Transforms, LimitsComeFromTheDefinition)
{
    GV_Obd *obd = leaf_definition("ARM");
    float limits[6] = {0, 0, 0, 0, 0.25f, 0};
    // The limits and mask are set on the definition before GV_obi_create. The new instance then
    // clamps a y rotation of 1.0 to the definition's max y of 0.25.
    GV_obd_set_limits(obd, GV_LIMIT_ROTATION, limits);
    GV_obd_set_limit_mask(obd, GV_LIMIT_ROT_MAX_Y);
    GV_Obi *obi = nullptr;
    GV_obi_create(obd, &obi);
    GV_obi_set_rotation_y(obi, 1.0f);
    float angle = 0;
    GV_obi_inq_rotation_y(obi, &angle);
    EXPECT_EQ(angle, 0.25f);
}

TEST_F(Transforms, AnUnchangedValueLeavesTheMatrixUntouched)
{
    GV_Obi *obi = new_instance();
    float position[3] = {1, 2, 3}, rotation[3] = {0.1f, 0.2f, 0.3f};
    GV_obi_set_position(obi, position);
    GV_obi_set_rotation(obi, rotation);
    // The cached local matrix is written through a cast, so any rebuild shows up as element 0 no
    // longer being 42.
    float *matrix = const_cast<float *>(GVI_obi_local_matrix(obi));
    matrix[0] = 42.0f;  // a rebuild would overwrite this mark

    float same_position[3] = {1, 2, 3}, same_rotation[3] = {0.1f, 0.2f, 0.3f};
    GV_obi_set_position(obi, same_position);
    GV_obi_set_rotation(obi, same_rotation);
    // Each of these setters is handed the value already stored, for the whole vector and for a
    // single axis alike.
    GV_obi_set_rotation_x(obi, 0.1f);
    float scale[3] = {1, 1, 1};
    GV_obi_set_scaling(obi, scale);
    EXPECT_EQ(GVI_obi_local_matrix(obi)[0], 42.0f);

    // A value a limit clamps to the stored one is no change either.
    float limits[6] = {5, 0, 0, 0, 0, 0};
    GV_obi_set_limits(obi, GV_LIMIT_POSITION, limits);
    GV_obi_set_limit_mask(obi, GV_LIMIT_POS_MIN_X);
    float clamped[3] = {5, 2, 3};
    GV_obi_set_position(obi, clamped);  // changes x from 1 to 5
    // The real change from 1 to 5 is rebuilt here first; marking before this call would let the
    // pending rebuild erase the mark.
    GVI_obi_local_matrix(obi);
    matrix[0] = 42.0f;
    float below[3] = {-7, 2, 3};
    // -7 clamps to the stored 5, so nothing changes and the mark must survive.
    GV_obi_set_position(obi, below);  // clamps to 5 again
    EXPECT_EQ(GVI_obi_local_matrix(obi)[0], 42.0f);

    // A real change must rebuild, which shows the mark would have caught an unneeded rebuild.
    GV_obi_set_rotation_y(obi, 0.9f);
    EXPECT_NE(GVI_obi_local_matrix(obi)[0], 42.0f);
}

TEST_F(Transforms, IdentityFlagFollowsTheValues)
{
    GV_Obi *obi = new_instance();
    EXPECT_EQ(GVI_obi_is_identity(obi), 1);
    float moved[3] = {0, 0, 1e-7f}, zero[3] = {0, 0, 0};
    // Any departure counts: a move of 1e-7 clears the flag, and returning to zero sets it again.
    GV_obi_set_position(obi, moved);
    EXPECT_EQ(GVI_obi_is_identity(obi), 0);
    GV_obi_set_position(obi, zero);
    EXPECT_EQ(GVI_obi_is_identity(obi), 1);
    float scale[3] = {1, 1, 1.0001f};
    GV_obi_set_scaling(obi, scale);
    EXPECT_EQ(GVI_obi_is_identity(obi), 0);

    // A definition with a default transform makes non-identity instances.
    GV_Obd *obd = leaf_definition("TILTED");
    float tilt[3] = {0.5f, 0, 0};
    // A default rotation on the definition is copied into the instance's stored rotation.
    GV_obd_set_rotation(obd, tilt);
    GV_Obi *tilted = nullptr;
    GV_obi_create(obd, &tilted);
    EXPECT_EQ(GVI_obi_is_identity(tilted), 0);
    float r[3];
    GV_obi_inq_rotation(tilted, r);
    EXPECT_EQ(r[0], 0.5f);
}

TEST_F(Transforms, WorldMatrixChainsLocalsAndFollowsChanges)
{
    GV_Obi *parent = new_instance("PARENT");
    GV_Obi *child = new_instance("CHILD");
    float p_pos[3] = {10, 0, 0}, p_rot[3] = {0, kPi / 2, 0}, c_pos[3] = {0, 0, -5};
    GV_obi_set_position(parent, p_pos);
    GV_obi_set_rotation(parent, p_rot);
    GV_obi_set_position(child, c_pos);
    ASSERT_EQ(GV_obi_attach(parent, child), 0);

    // 5 ahead of a parent turned left by a quarter: 5 along -x from it.
    const float *world = GVI_obi_world_matrix(child);
    // Worked: the child's (0, 0, -5), turned a quarter left, becomes (-5, 0, 0). Adding the
    // parent's (10, 0, 0) gives x = 5.
    EXPECT_NEAR(world[12], 5.0f, 1e-5f);
    EXPECT_NEAR(world[13], 0.0f, 1e-5f);
    EXPECT_NEAR(world[14], 0.0f, 1e-5f);

    float up[3] = {10, 3, 0};
    GV_obi_set_position(parent, up);
    // Only the parent moved; the child's world matrix must follow when it is asked for again.
    world = GVI_obi_world_matrix(child);
    EXPECT_NEAR(world[13], 3.0f, 1e-5f);
}

TEST_F(Transforms, DecompositionRoundTrips)
{
    const float cases[][3] = {
        {0, 0, 0}, {0.3f, -0.4f, 1.2f}, {-1.0f, 3.0f, -2.0f}, {1.5f, 0.2f, 0.1f}, {kPi / 2, 0.7f, 0}, {-kPi / 2, -0.3f, 0},
    };
    // Matrices are compared rather than angles, since different angle triples can build the same
    // matrix, as at the ±π/2 pitches in the last two cases. Decomposition returns no scale, so the
    // original scale goes back in.
    for (const auto &rotation : cases) {
        float position[3] = {4, -5, 6}, scale[3] = {2, 0.5f, 3};
        float m[16], back_pos[3], back_rot[3], again[16];
        GVI_mat4_from_transform(position, rotation, scale, m);
        GVI_mat4_decompose(m, back_pos, back_rot);
        GVI_mat4_from_transform(back_pos, back_rot, scale, again);
        expect_matrix_near(again, m, 1e-4f);
    }
}

// The one affine inverse (hit tests, trails): scaled, rotated and moved
// transforms undo exactly; a flattened one is refused with the identity.
TEST_F(Transforms, AffineInverseUndoesScaledTransforms)
{
    const float rotations[][3] = {{0, 0, 0}, {0.3f, -0.4f, 1.2f}, {-1.0f, 3.0f, -2.0f}};
    float identity[16];
    GVI_mat4_identity(identity);
    for (const auto &rotation : rotations) {
        float position[3] = {4, -5, 6}, scale[3] = {2, 0.5f, 3}, m[16], inverse[16], product[16];
        GVI_mat4_from_transform(position, rotation, scale, m);
        ASSERT_EQ(GVI_mat4_affine_inverse(m, inverse), 0);
        GVI_mat4_multiply(m, inverse, product);
        // m times its inverse must be the identity within 1e-5 for each rotation, with the unequal
        // scales 2, 0.5 and 3.
        expect_matrix_near(product, identity, 1e-5f);
    }
    float flat[16], inverse[16];
    // A zero y scale flattens the matrix. The inverse is refused with -1, and the output is
    // exactly the identity, hence tolerance 0.
    const float position[3] = {1, 2, 3}, rotation[3] = {0.2f, 0.1f, 0}, scale[3] = {1, 0, 1};
    GVI_mat4_from_transform(position, rotation, scale, flat);
    EXPECT_EQ(GVI_mat4_affine_inverse(flat, inverse), -1);
    expect_matrix_near(inverse, identity, 0);
}

TEST_F(Transforms, DetachKeepsTheWorldPlacementOfARotatedTranslatedChild)
{
    GV_Obi *parent = new_instance("PARENT");
    GV_Obi *child = new_instance("CHILD");
    float p_pos[3] = {100, 20, -30}, p_rot[3] = {0.4f, 1.1f, -0.3f};
    float c_pos[3] = {3, -2, 7}, c_rot[3] = {-0.2f, 0.6f, 0.9f}, c_scale[3] = {2, 2, 2};
    GV_obi_set_position(parent, p_pos);
    GV_obi_set_rotation(parent, p_rot);
    GV_obi_set_position(child, c_pos);
    GV_obi_set_rotation(child, c_rot);
    GV_obi_set_scaling(child, c_scale);
    GV_obi_attach(parent, child);
    float before[16];
    // Copied so the comparison after detach uses the values from before it.
    memcpy(before, GVI_obi_world_matrix(child), sizeof before);

    ASSERT_EQ(GV_obi_detach(child), 0);
    EXPECT_EQ(GVI_obi_parent(child), nullptr);
    GV_Obi *last = nullptr, *root = nullptr;
    // The detached child must come last among the roots.
    for (GV_obi_inq_first(&root); root; GV_obi_inq_next(root, &root)) last = root;
    EXPECT_EQ(last, child);
    // Its world placement survives within 1e-4, so its local values now carry the parent's
    // transform.
    expect_matrix_near(GVI_obi_world_matrix(child), before, 1e-4f);
    float scale[3];
    GV_obi_inq_scaling(child, scale);
    EXPECT_EQ(scale[0], 2.0f);  // scale is kept, not recomputed

    // Detaching a root changes nothing.
    EXPECT_EQ(GV_obi_detach(child), 0);
    expect_matrix_near(GVI_obi_world_matrix(child), before, 1e-4f);
}

TEST_F(Transforms, VectorAndMatrixHelpers)
{
    float v[3] = {3, 0, 4}, out[3] = {9, 9, 9};
    // Worked: (3, 0, 4) has length 5, giving (0.6, 0, 0.8).
    EXPECT_EQ(GV_vec_normalize(v, out), 0);
    EXPECT_FLOAT_EQ(out[0], 0.6f);
    EXPECT_FLOAT_EQ(out[2], 0.8f);
    float zero[3] = {0, 0, 0}, kept[3] = {7, 8, 9};
    // A zero vector is refused with -1, and the output keeps its old contents.
    EXPECT_EQ(GV_vec_normalize(zero, kept), -1);
    EXPECT_EQ(kept[0], 7.0f);
    EXPECT_EQ(kept[2], 9.0f);

    float p0[3] = {0, 0, 2}, p1[3] = {1, 0, 2}, p2[3] = {0, 1, 2}, plane[4];
    // Three points at z = 2 give the normal (0, 0, 1) and plane[3] = -2, so 1*z - 2 = 0 holds on
    // the plane.
    ASSERT_EQ(GV_vec_plane(plane, p0, p1, p2), 0);
    EXPECT_FLOAT_EQ(plane[2], 1.0f);
    EXPECT_FLOAT_EQ(plane[3], -2.0f);
    float on_line[3] = {2, 0, 2};
    // Collinear points span no plane and are refused.
    EXPECT_EQ(GV_vec_plane(plane, p0, p1, on_line), -1);

    float m9[9], angles[3] = {0, kPi / 2, 0}, fwd[3] = {0, 0, -1}, turned[3];
    GV_mat_from_rotation(angles, m9);
    GV_mat_transform_vector(fwd, m9, turned);
    EXPECT_NEAR(turned[0], -1.0f, 1e-6f);
    EXPECT_NEAR(turned[2], 0.0f, 1e-6f);

    // Arguments outside [-1, 1] give the end values: 1.0000001 gives π/2 and -2 gives -π/2.
    EXPECT_FLOAT_EQ(GV_asin(1.0000001f), kPi / 2);
    EXPECT_FLOAT_EQ(GV_asin(-2.0f), -kPi / 2);
    EXPECT_FLOAT_EQ(GV_atan2(1.0f, 1.0f), kPi / 4);
    EXPECT_FLOAT_EQ(GV_exp(0.0f), 1.0f);

    // Boxes are min x, max x, min y, max y, min z, max z. Turned a quarter left, the z extent ±3
    // becomes an x extent ±3 about 10, giving 7 to 13, and the x extent ±1 becomes a z extent ±1.
    float box[6] = {-1, 1, -2, 2, -3, 3}, moved[6];
    float m[16];
    float pos[3] = {10, 0, 0}, rot[3] = {0, kPi / 2, 0}, one[3] = {1, 1, 1};
    GVI_mat4_from_transform(pos, rot, one, m);
    GVI_box_transform(box, m, moved);  // a quarter turn swaps the x and z extents
    const float expected[6] = {7, 13, -2, 2, -1, 1};
    for (int i = 0; i < 6; i++) EXPECT_NEAR(moved[i], expected[i], 1e-5f);
}

TEST_F(Transforms, BadHandlesAreRefusedAndInquiriesZeroed)
{
    GV_Obd *obd = leaf_definition("D");
    // A definition handle passed as an instance must be refused, not used.
    GV_Obi *as_instance = (GV_Obi *)obd;
    float v[3] = {1, 2, 3};
    EXPECT_EQ(GV_obi_set_position(as_instance, v), -1);
    EXPECT_EQ(GV_obi_set_rotation_x(as_instance, 1.0f), -1);
    EXPECT_EQ(GV_obi_inq_position(as_instance, v), -1);
    // Inquiries zero their output even when they fail.
    EXPECT_EQ(v[0], 0.0f);
    float angle = 5;
    EXPECT_EQ(GV_obi_inq_rotation_x(nullptr, &angle), -1);
    EXPECT_EQ(angle, 0.0f);
    GV_Obi *obi = new_instance();
    EXPECT_EQ(GV_obi_set_position(obi, nullptr), -1);
}

} // namespace
