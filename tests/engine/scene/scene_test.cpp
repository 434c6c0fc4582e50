// Scenes, channels, cameras, fog and lights: ordering, matrices, clipping
// distances and segment hits.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/gvmath.h"
#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/run/loop.h"
#include "engine/scene/camera.h"
#include "engine/scene/channel.h"
#include "engine/scene/fog.h"
#include "engine/scene/light.h"
#include "engine/scene/scene.h"
#include "tests/support/scene_fixture.h"

namespace {

// Colour shared by every box definition in these tests.
const float kGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};

// p x m for a row vector (x, y, z, 1); returns (x, y, z, w).
void transform4(const float p[3], const float m[16], float out[4])
{
    // Row-vector convention: element (row, col) is m[4*row + col], and the translation sits in
    // m[12..14]. The input's w is taken as 1.
    for (int c = 0; c < 4; c++) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

} // namespace

TEST(Scene, DrawingOrderByPriorityThenSlot)
{
    GV_Scn *scn;
    GV_scn_create(&scn);
    GV_Obd *obd = test_box_definition("ORDER_BOX", 1.0f, kGrey);
    GV_Obi *late = test_instance(obd, 0, 0, 0), *a = test_instance(obd, 0, 0, 0), *b = test_instance(obd, 0, 0, 0);
    GV_Obi *overlay = test_instance(obd, 0, 0, 0);
    GV_obi_set_priority(late, 100000);
    GV_obi_set_priority(a, 1000);
    GV_obi_set_priority(b, 1000);
    GV_obi_set_priority(overlay, 1000);
    GV_obi_set_view_slot(overlay, GV_VIEW_SCREEN);
    // Instances are added as late, overlay, a, b, and the expected order is a, b, overlay, late.
    // Lower priority comes first, and a lower view slot breaks a priority tie. a and b share both
    // keys and stay in the order they were added.
    ASSERT_EQ(GV_scn_add_object(scn, late), 0);
    ASSERT_EQ(GV_scn_add_object(scn, overlay), 0);
    ASSERT_EQ(GV_scn_add_object(scn, a), 0);
    ASSERT_EQ(GV_scn_add_object(scn, b), 0);
    // Adding an instance a second time to the same scene is refused with -1.
    EXPECT_EQ(GV_scn_add_object(scn, a), -1);  // already there
    GV_Obi *order[4] = {};
    GV_scn_inq_first_object(scn, &order[0]);
    for (int i = 1; i < 4; i++) GV_scn_inq_next_object(scn, order[i - 1], &order[i]);
    EXPECT_EQ(order[0], a);
    EXPECT_EQ(order[1], b);
    EXPECT_EQ(order[2], overlay);  // same priority, later view slot
    EXPECT_EQ(order[3], late);

    // One instance in two scenes; freeing it takes it out of both.
    GV_Scn *other;
    GV_scn_create(&other);
    GV_scn_add_object(other, b);
    // After b is freed, a's successor in scn is overlay, and other is left empty.
    GV_obi_free(b);
    GV_Obi *next = nullptr;
    GV_scn_inq_next_object(scn, a, &next);
    EXPECT_EQ(next, overlay);
    GV_Obi *first = nullptr;
    GV_scn_inq_first_object(other, &first);
    EXPECT_EQ(first, nullptr);
    // b is no longer in scn, so removing it fails.
    EXPECT_EQ(GV_scn_remove_object(scn, b), -1);
    // Attaching a scene's instance under another takes it out as well.
    GV_obi_attach(late, a);
    GV_scn_inq_first_object(scn, &first);
    EXPECT_EQ(first, overlay);
}

TEST(Scene, FogLimitsTheFarDistance)
{
    GV_Scn *scn;
    GV_scn_create(&scn);
    GV_Fog *fog;
    GV_fog_create(&fog);
    GV_fog_set_far(fog, 12000.0f);
    GV_scn_set_fog(scn, fog);
    GV_Chn *chn;
    GV_chn_create(&chn);
    GV_chn_set_scene(chn, scn);
    GV_chn_set_far(chn, 800000.0f);
    // The fog state is global: the fog's far caps the channel's 800000 only while it is on.
    GV_sys_set_state(GV_STATE_FOG, 1);
    float far = 0;
    GV_chn_inq_effective_far(chn, &far);
    EXPECT_FLOAT_EQ(far, 12000.0f);
    GVI_chn_invalidate_all();
    float proj[16];
    // The projection is read after GVI_chn_invalidate_all, following the far change, so it is
    // built with the effective far of 12000.
    GV_chn_inq_projection_matrix(chn, 0, proj);
    // A point just beyond 12000 in front of the eye is beyond the far plane.
    float beyond[3] = {0, 0, -12100.0f}, within[3] = {0, 0, -11900.0f}, clip[4];
    // In clip space, a point lies beyond the far plane when z > w. 12100 must fall outside and
    // 11900 inside.
    transform4(beyond, proj, clip);
    EXPECT_GT(clip[2], clip[3]);
    transform4(within, proj, clip);
    EXPECT_LT(clip[2], clip[3]);

    GV_sys_set_state(GV_STATE_FOG, 0);  // fog switched off globally: the channel's far
    GV_chn_inq_effective_far(chn, &far);
    EXPECT_FLOAT_EQ(far, 800000.0f);
    // The global fog state is restored for later tests.
    GV_sys_set_state(GV_STATE_FOG, 1);
}

TEST(Scene, FogSettings)
{
    GV_Fog *fog;
    GV_fog_create(&fog);
    float near = 0, far = 0;
    GV_fog_inq_near(fog, &near);
    GV_fog_inq_far(fog, &far);
    // These are the defaults of a new fog.
    EXPECT_FLOAT_EQ(near, 250.0f);
    EXPECT_FLOAT_EQ(far, 75000.0f);
    struct Case {
        int in, stored, result;
    } types[] = {{0, 0, 0}, {2, 2, 0}, {9729, 0, 0}, {2048, 1, 0}, {2049, 2, 0}, {3, 2, -1}};
    for (const Case &c : types) {
        int t = -1;
        EXPECT_EQ(GV_fog_set_type(fog, c.in), c.result) << c.in;
        GV_fog_inq_type(fog, &t);
        EXPECT_EQ(t, c.stored) << c.in;
    }
    GV_fog_set_far(fog, 100.0f);  // nearer than the ramp's near: near moves below
    GV_fog_inq_near(fog, &near);
    GV_fog_inq_far(fog, &far);
    EXPECT_FLOAT_EQ(far, 100.0f);
    EXPECT_LT(near, far);
    // A negative far is clamped to 0.0001.
    GV_fog_set_far(fog, -5.0f);
    GV_fog_inq_far(fog, &far);
    EXPECT_FLOAT_EQ(far, 0.0001f);
    // With a null fog the call fails and writes -1 into its output.
    EXPECT_EQ(GV_fog_inq_far(nullptr, &far), -1);
    EXPECT_FLOAT_EQ(far, -1.0f);
    GV_Fog *found = nullptr;
    // Looking up the name returns the same handle.
    GV_fog_set_name(fog, "HAZE");
    GV_fog_inq_by_name("HAZE", &found);
    EXPECT_EQ(found, fog);
}

TEST(Scene, CameraFieldOfViewAndChain)
{
    GV_Cam *cam;
    GV_cam_create(&cam);
    GV_cam_set_field_of_view_limits(cam, 0.1f, 2.0f);
    // The field of view is clamped into the limits: 3.0 becomes 2.0 and, below, 0.01 becomes 0.1.
    GV_cam_set_field_of_view(cam, 3.0f);
    float fov = 0;
    GV_cam_inq_field_of_view(cam, &fov);
    EXPECT_FLOAT_EQ(fov, 2.0f);
    GV_cam_set_field_of_view(cam, 0.01f);
    GV_cam_inq_field_of_view(cam, &fov);
    EXPECT_FLOAT_EQ(fov, 0.1f);

    // Node 1 turned 90 degrees about y on top of node 0 at (100, 0, 0).
    GV_cam_add_transform(cam);
    float p0[3] = {100, 0, 0}, r0[3] = {0, 0, 0}, p1[3] = {0, 0, -10}, r1[3] = {0, (float)M_PI / 2, 0};
    GV_cam_set_position_rotation(cam, 0, p0, r0);
    // After GV_cam_add_transform, GV_CAM_LAST_NODE addresses node 1.
    GV_cam_set_position_rotation(cam, GV_CAM_LAST_NODE, p1, r1);
    float pos[3], rot[3];
    GV_cam_inq_position_rotation(cam, 0, pos, rot);
    EXPECT_FLOAT_EQ(pos[0], 100.0f);
    // Node 1 is inquired in world terms. Node 0 has no rotation, so its (0, 0, -10) is added to
    // (100, 0, 0), giving (100, 0, -10). The turn of π/2 carries through.
    GV_cam_inq_position_rotation(cam, GV_CAM_LAST_NODE, pos, rot);
    EXPECT_NEAR(pos[0], 100.0f, 1e-4);
    EXPECT_NEAR(pos[2], -10.0f, 1e-4);
    EXPECT_NEAR(rot[1], M_PI / 2, 1e-5);
    // The chain holds only nodes 0 and 1, so index 5 is refused.
    EXPECT_EQ(GV_cam_inq_position_rotation(cam, 5, pos, rot), -1);
}

TEST(Scene, SlotMatrices)
{
    GV_Chn *chn;
    GV_chn_create(&chn);
    GV_Cam *cam;
    GV_cam_create(&cam);
    GV_chn_set_camera(chn, cam);
    GV_chn_set_near(chn, 1.0f);
    GV_chn_set_far(chn, 100.0f);
    GV_cam_set_field_of_view(cam, (float)M_PI / 2);  // 90 degrees across
    float cpos[3] = {5, 0, 0}, crot[3] = {0, (float)M_PI / 2, 0};
    GV_cam_set_position_rotation(cam, 0, cpos, crot);
    // Matrices are read only after the camera change, following GVI_chn_invalidate_all.
    GVI_chn_invalidate_all();

    // Heading 90 degrees looks along -x: a point 10 ahead is at eye (0, 0, -10).
    float view[16], out[4];
    // The camera stands at (5, 0, 0). The point (-5, 0, 0) lies 10 units along -x from it.
    GV_chn_inq_view_matrix(chn, 0, view);
    float ahead[3] = {-5, 0, 0};
    transform4(ahead, view, out);
    EXPECT_NEAR(out[0], 0.0f, 1e-5);
    EXPECT_NEAR(out[1], 0.0f, 1e-5);
    EXPECT_NEAR(out[2], -10.0f, 1e-5);

    float proj[16];
    GV_chn_inq_projection_matrix(chn, 0, proj);
    EXPECT_NEAR(proj[0], 1.0f, 1e-5);          // cot(45 degrees)
    EXPECT_NEAR(proj[5], 4.0f / 3.0f, 1e-5);   // 640 x 480 viewport
    // With near 1 and far 100, -(f + n) / (f - n) gives -101/99.
    EXPECT_NEAR(proj[10], -101.0f / 99.0f, 1e-5);
    EXPECT_FLOAT_EQ(proj[11], -1.0f);
    // -2fn / (f - n) gives -200/99. proj[11] of -1 makes clip w equal to the eye distance -z.
    EXPECT_NEAR(proj[14], -200.0f / 99.0f, 1e-5);

    // Slot 1 sees through the view offset only.
    float offset[3] = {0, 0.6981317f, 0};
    GV_chn_set_view_offset(chn, offset);
    float r[9];
    GV_mat_from_rotation(offset, r);
    GV_chn_inq_view_matrix(chn, 1, view);
    // The rotation part of slot 1's view is the transpose of r, and its translation is zero, so
    // the camera's position does not enter it.
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++) EXPECT_NEAR(view[row * 4 + col], r[col * 3 + row], 1e-6);
    EXPECT_FLOAT_EQ(view[12], 0.0f);

    // Slot 2: identity view; x and y unchanged, z doubled, w 1.
    GV_chn_inq_view_matrix(chn, 2, view);
    GV_chn_inq_projection_matrix(chn, 2, proj);
    float p[3] = {0.25f, -0.5f, 0.75f};
    float v[4];
    transform4(p, view, v);
    // The identity view leaves p unchanged, and the slot 2 projection doubles z: 0.75 becomes 1.5.
    transform4(v, proj, out);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], -0.5f);
    EXPECT_FLOAT_EQ(out[2], 1.5f);
    EXPECT_FLOAT_EQ(out[3], 1.0f);
    // There is no slot 5.
    EXPECT_EQ(GV_chn_inq_view_matrix(chn, 5, view), -1);
}

TEST(Scene, LightsAndRefusals)
{
    GV_Lsr *lsr;
    ASSERT_EQ(GV_lsr_create(&lsr), 0);
    float pos[4];
    // A new light has y = 1 and w = 0 (w checked as 0, meaning a direction).
    GV_lsr_inq_position(lsr, pos);
    EXPECT_FLOAT_EQ(pos[1], 1.0f);
    EXPECT_FLOAT_EQ(pos[3], 0.0f);
    float dir[3] = {1, 2, 3}, white[4] = {1, 1, 1, 1};
    GV_lsr_set_direction(lsr, dir);
    GV_lsr_inq_position(lsr, pos);
    // The direction (1, 2, 3) is stored as given, not normalised, and w stays 0.
    EXPECT_FLOAT_EQ(pos[2], 3.0f);
    EXPECT_FLOAT_EQ(pos[3], 0.0f);
    GV_lsr_set_color(lsr, white);
    float a[4], d[4], s[4];
    GV_lsr_inq_colors(lsr, a, d, s);
    // White sets ambient, diffuse and specular to 1 in the channels checked, so they sum to 3.
    EXPECT_FLOAT_EQ(a[0] + d[1] + s[2], 3.0f);
    GV_Scn *scn;
    GV_scn_create(&scn);
    EXPECT_EQ(GV_scn_add_light(scn, lsr), 0);
    // A light already in the scene is refused.
    EXPECT_EQ(GV_scn_add_light(scn, lsr), -1);
    // Handles of the wrong kind are refused with -1, whatever they point to.
    EXPECT_EQ(GV_scn_add_light(scn, (GV_Lsr *)scn), -1);
    EXPECT_EQ(GV_chn_set_scene((GV_Chn *)scn, scn), -1);
    EXPECT_EQ(GV_fog_set_color((GV_Fog *)lsr, white), -1);
    // The table fills up.
    GVI_lsr_init(2);
    GV_Lsr *l1, *l2, *l3;
    EXPECT_EQ(GV_lsr_create(&l1), 0);
    EXPECT_EQ(GV_lsr_create(&l2), 0);
    EXPECT_EQ(GV_lsr_create(&l3), -1);
    EXPECT_EQ(l3, nullptr);
}

TEST(Scene, SegmentHits)
{
    GV_Scn *scn;
    GV_scn_create(&scn);
    GV_Obd *box = test_box_definition("HIT_BOX", 1.0f, kGrey);
    GV_Obi *shooter = test_instance(box, 0, 0, 0);
    GV_Obi *near_box = test_instance(box, 0, 0, -10);
    GV_Obi *far_box = test_instance(box, 0, 0, -20);
    GV_Obi *long_box = test_instance(box, 0, 0, -40);
    // Scaled 5 along x and then turned π/2 about y, the box's long axis lies along z.
    float scale[3] = {5, 1, 1}, turn[3] = {0, (float)M_PI / 2, 0};
    GV_obi_set_scaling(long_box, scale);
    GV_obi_set_rotation(long_box, turn);
    // With mask 1, matching this isect mask, the shooter is passed over. With mask 0 it is hit
    // from inside at its own face, z = -1.
    GV_obi_set_isect_mask(shooter, 1);
    GV_Obd *empty = nullptr;
    GV_obd_open("HOLDER", &empty);
    GV_obd_close(empty);
    // Holder has an empty definition, so only the attached part, placed at holder's origin, can be
    // hit.
    GV_Obi *holder = test_instance(empty, 0, 0, -60), *part = test_instance(box, 0, 0, 0);
    GV_obi_attach(holder, part);
    for (GV_Obi *o : {shooter, near_box, far_box, long_box, holder}) GV_scn_add_object(scn, o);

    // Flags 4 treat p1 as the segment's end point. Flags 0 treat it as a direction with no end, as
    // the "ahead" case shows. short_end at -5 stops before near_box's face at -9.
    const float origin[3] = {0, 0, 0}, ahead[3] = {0, 0, -1}, end[3] = {0, 0, -100}, short_end[3] = {0, 0, -5};
    struct Case {
        const char *what;
        const float *p1;
        int flags, mask;
        GV_Obi *disabled;
        bool hit;
        float distance;
        GV_Obi *top;
    } cases[] = {
        {"shooter hit without its mask", end, 4, 0, nullptr, true, 1.0f, shooter},
        {"nearest of several", end, 4, 1, nullptr, true, 9.0f, near_box},
        {"ray without end point", ahead, 0, 1, nullptr, true, 9.0f, near_box},
        {"segment too short", short_end, 4, 1, nullptr, false, 0.0f, nullptr},
        {"inactive skipped", end, 4, 1, near_box, true, 19.0f, far_box},
    };
    for (const Case &c : cases) {
        // The instance disabled for a case is re-enabled at its end, so later cases see every box
        // active.
        if (c.disabled) GV_obi_set_active(c.disabled, 0);
        GV_IsectResult r;
        ASSERT_EQ(GV_scn_isect_segment(scn, origin, c.p1, c.flags, c.mask, &r), 0);
        EXPECT_EQ(r.hit, c.hit ? 1 : 0) << c.what;
        if (c.hit) {
            EXPECT_NEAR(r.distance, c.distance, 1e-3) << c.what;
            EXPECT_EQ(r.top, c.top) << c.what;
        }
        if (c.disabled) GV_obi_set_active(c.disabled, 1);
    }

    // Invisible boxes are skipped too; then the rotated, scaled box: its
    // 5-unit half length lies along z after the turn.
    GV_obi_set_visible(near_box, 0);
    GV_obi_set_visible(far_box, 0);
    GV_IsectResult r;
    GV_scn_isect_segment(scn, origin, end, 4, 1, &r);
    ASSERT_EQ(r.hit, 1);
    // The long box's face lies at -40 + 5 = -35. The plane's normal is along z, with offset ±35.
    EXPECT_NEAR(r.distance, 35.0f, 1e-3);
    EXPECT_EQ(r.top, long_box);
    EXPECT_NEAR(std::fabs(r.plane[2]), 1.0f, 1e-5);  // the face hit faces along z
    EXPECT_NEAR(std::fabs(r.plane[3]), 35.0f, 1e-3);

    // Innermost instance: a part under a holder.
    GV_obi_set_active(long_box, 0);
    GV_scn_isect_segment(scn, origin, end, 4, 1, &r);
    ASSERT_EQ(r.hit, 1);
    EXPECT_EQ(r.top, holder);
    EXPECT_EQ(r.inner, part);
    // The part's face lies one unit in front of the holder at -60, which gives 59.
    EXPECT_NEAR(r.distance, 59.0f, 1e-3);
    // A null scene fails and clears r.hit.
    EXPECT_EQ(GV_scn_isect_segment(nullptr, origin, end, 4, 1, &r), -1);
    EXPECT_EQ(r.hit, 0);
}
