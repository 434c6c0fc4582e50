// Materials: the list in creation order, names, descriptions, the current
// material in the render layer and the list emptied at initialisation.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstring>
#include <string>

#include "engine/media/material.h"
#include "engine/render/hw.h"
#include "engine/render/sgl.h"

namespace {

GV_MtlDesc desc_with(float r, float shininess)
{
    GV_MtlDesc d{};
    for (int i = 0; i < 4; i++) {
        d.ambient[i] = d.specular[i] = d.emission[i] = i == 3 ? 1.0f : 0.1f;
        d.diffuse[i] = i == 0 ? r : i == 3 ? 1.0f : 0.0f;
    }
    d.shininess = shininess;
    d.alpha = 0.5f;
    return d;
}

} // namespace

TEST(Materials, ListNamesAndDescriptions)
{
    GVI_mtl_init();
    GV_Mtl *a, *b, *c;
    GV_MtlDesc da = desc_with(0.9f, 10), db = desc_with(0.2f, 64);
    ASSERT_EQ(GV_mtl_define("steel", &da, &a), 0);
    ASSERT_EQ(GV_mtl_define(std::string(300, 'm').c_str(), &db, &b), 0);
    ASSERT_EQ(GV_mtl_define("steel", &db, &c), 0);  // a second material of that name
    EXPECT_EQ(GV_mtl_define("x", nullptr, &c), -1);
    EXPECT_EQ(c, nullptr);

    std::vector<GV_Mtl *> walked;
    GV_Mtl *m = nullptr;
    for (GV_mtl_inq_first(&m); m; GV_mtl_inq_next(m, &m)) walked.push_back(m);
    ASSERT_EQ(walked.size(), 3u);
    EXPECT_EQ(walked[0], a);
    EXPECT_EQ(walked[1], b);
    char name[256];
    GV_mtl_inq_name(b, name);
    EXPECT_EQ(strlen(name), 255u);

    GV_Mtl *found = nullptr;
    GV_mtl_inq_by_name("steel", &found);
    EXPECT_EQ(found, a);  // the first of that name
    EXPECT_EQ(GV_mtl_inq_by_name("STEEL", &found), 0);
    EXPECT_EQ(found, nullptr);
    GV_MtlDesc got;
    GV_mtl_inq_desc(walked[2], &got);
    EXPECT_EQ(got.shininess, 64);

    // Initialisation empties the list; old handles are refused.
    GVI_mtl_init();
    GV_mtl_inq_first(&m);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(GV_mtl_inq_name(a, name), -1);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(GV_mtl_inq_desc(a, &got), -1);
    EXPECT_EQ(got.shininess, 0);
    EXPECT_EQ(GV_mtl_set_current(a), -1);
}

TEST(Materials, CurrentMaterialReachesTheRenderLayer)
{
    ASSERT_EQ(GVL_hw_open_context(), 0);
    GVI_mtl_init();
    GV_Mtl *m;
    GV_MtlDesc d = desc_with(0.8f, 32);
    GV_mtl_define("paint", &d, &m);
    ASSERT_EQ(GV_mtl_set_current(m), 0);
    sgl::glFinish();
    float diffuse[4], shininess;
    ::glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    ::glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(diffuse[0], 0.8f);
    EXPECT_FLOAT_EQ(diffuse[3], 0.5f);  // alpha scales the diffuse alpha
    EXPECT_FLOAT_EQ(shininess, 32);
    EXPECT_FALSE(sgl::glIsEnabled(GL_COLOR_MATERIAL));
    // No material: vertex colours again.
    ASSERT_EQ(GV_mtl_set_current(nullptr), 0);
    EXPECT_TRUE(sgl::glIsEnabled(GL_COLOR_MATERIAL));
    GVL_hw_shutdown();
}
