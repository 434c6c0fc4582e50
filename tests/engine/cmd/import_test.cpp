// Import requests: keywords and defaults, the listing, unimport, and the
// importer registries for models and images.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/cmd/cms.h"
#include "engine/cmd/import.h"
#include "tests/engine/cmd/cmd_support.h"

namespace {

using R = GV_ImportRequest;

// Fixture that runs one import statement on an empty queue, so the queued request, if any, is the
// one just parsed.
class ImportTest : public CmdTest {
protected:
    // Queues one import of tank.flt with the given keywords; the request.
    const R *import(const std::string &keywords)
    {
        // The queue is cleared first; otherwise the head would be a request queued by an earlier
        // call.
        GVI_imp_clear_queue();
        CapturedOutput o = capture([&] { rc = GVI_cms_execute_statements(("import file=tank.flt " + keywords).c_str()); });
        err = o.err;
        // The head is null when the statement was rejected; rc and err keep the status and message
        // for the caller to check.
        return GVI_imp_queue_head();
    }
    int rc = 0;
    std::string err;
};

TEST_F(ImportTest, DefaultsOfAPlainImport)
{
    const R *r = import("");
    ASSERT_NE(r, nullptr);
    // record_size holds the structure size, letting a reader check which layout it received.
    EXPECT_EQ(r->record_size, (int)sizeof(R));
    EXPECT_STREQ(r->file, "tank.flt");
    EXPECT_EQ(r->name, nullptr);
    EXPECT_EQ(r->geometry_name, nullptr);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(r->scale[k], 1.0f);
        EXPECT_EQ(r->position[k], 0.0f);
        EXPECT_EQ(r->attitude[k], 0.0f);
    }
    EXPECT_EQ(r->drawing_order, 100);
    EXPECT_EQ(r->alpha_method, GV_IMP_ALPHA_UNSET);
    EXPECT_EQ(r->alpha_threshold, -1.0f);
    EXPECT_EQ(r->structure_depth, -1);
    EXPECT_EQ(r->report_mask, 0);
    // Pointer-to-member pairs let one loop check every on/off control against its default.
    const std::pair<int R::*, int> controls[] = {
        {&R::auto_hierarchy, GV_IMP_OFF}, {&R::hlhsr, GV_IMP_ON},          {&R::geometry, GV_IMP_OFF},
        {&R::structure, GV_IMP_OFF},      {&R::ignore_color, GV_IMP_OFF},  {&R::lighting, GV_IMP_ON},
        {&R::mtl_retain, GV_IMP_OFF},     {&R::purge, GV_IMP_ON},          {&R::shading, GV_IMP_OFF},
        {&R::texture, GV_IMP_ON},         {&R::tmesh, GV_IMP_OFF},         {&R::verbose, GV_IMP_OFF},
        {&R::origin_offset_state, GV_IMP_OFF}, {&R::retain_comments, GV_IMP_OFF},
        {&R::smooth_polygon, GV_IMP_OFF}, {&R::smooth_line, GV_IMP_OFF},   {&R::smooth_point, GV_IMP_OFF},
    };
    for (auto [field, value] : controls) EXPECT_EQ(r->*field, value);
}

// One keyword string and one int field to check; a string listed twice checks two fields it sets.
struct FieldCase {
    const char *keywords;
    int R::*field;
    int expected;
};

// Keywords and values are case-insensitive, and values may be abbreviated (On_A). color is stored
// inverted in ignore_color, so colour=off turns it on. structure_depth leaves structure off, and
// negative depths clamp to 0. IT_CHAIN resolves through IT_CHAIN2 to " 42", and the leading blank
// is accepted. alpha_method accepts 3 but not 7. report_mask=anything gives the same mask as
// report_ids. collidable and nocollision_detect are accepted without touching drawing_order.
const FieldCase kFields[] = {
    {"nostructure", &R::structure, GV_IMP_OFF},
    {"structure", &R::structure, GV_IMP_ON},
    {"STRUCTURE=On_A", &R::structure, GV_IMP_ON_ALWAYS},
    {"structure=off_always", &R::structure, GV_IMP_OFF_ALWAYS},
    {"cull_by_group", &R::structure, GV_IMP_ON},
    {"nocull", &R::structure, GV_IMP_OFF},
    {"structure_depth=3", &R::structure, GV_IMP_OFF},
    {"structure_depth=3", &R::structure_depth, 3},
    {"structure=on structure_depth=0", &R::structure, GV_IMP_ON},
    {"structure_depth=-5", &R::structure_depth, 0},
    {"colour=off", &R::ignore_color, GV_IMP_ON},
    {"nocolor", &R::ignore_color, GV_IMP_ON},
    {"color=on_always", &R::ignore_color, GV_IMP_OFF_ALWAYS},
    {"ignore_color", &R::ignore_color, GV_IMP_ON},
    {"geometry=on", &R::geometry, GV_IMP_ON},
    {"surface_description", &R::geometry, GV_IMP_ON},
    {"nohlhsr", &R::hlhsr, GV_IMP_OFF},
    {"lighting=off shading=on", &R::lighting, GV_IMP_OFF},
    {"lighting=off shading=on", &R::shading, GV_IMP_ON},
    {"notex", &R::texture, GV_IMP_OFF},
    {"tmesh", &R::tmesh, GV_IMP_ON},
    {"purge=off", &R::purge, GV_IMP_OFF},
    {"mtl=on", &R::mtl_retain, GV_IMP_ON},
    {"retain_comments=on", &R::retain_comments, GV_IMP_ON},
    {"smooth_line=on smooth_point=off_always", &R::smooth_line, GV_IMP_ON},
    {"smooth_line=on smooth_point=off_always", &R::smooth_point, GV_IMP_OFF_ALWAYS},
    {"smooth_polygon=on", &R::smooth_polygon, GV_IMP_ON},
    {"origin_offset_state", &R::origin_offset_state, GV_IMP_ON},
    {"auto_hierarchy=on verbose", &R::verbose, GV_IMP_ON},
    {"auto_hierarchy=on verbose", &R::auto_hierarchy, GV_IMP_ON},
    {"collidable=on nocollision_detect", &R::drawing_order, 100},
    {"drawing_order=-7", &R::drawing_order, -7},
    {"sort_class = 12", &R::drawing_order, 12},
    {"drawing_order=IT_CHAIN", &R::drawing_order, 42},
    {"alpha_method=af_bf", &R::alpha_method, GV_IMP_ALPHA_AF_BF},
    {"alpha_method=3", &R::alpha_method, 3},
    {"report_ids", &R::report_mask, 15},
    {"report_mask=anything", &R::report_mask, 15},
};

// Shows a case by its keywords in gtest output.
void PrintTo(const FieldCase &c, std::ostream *os) { *os << c.keywords; }

// Derives from both the fixture and the parameter interface, so each case can use env and
// import().
class ImportFieldTest : public ImportTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(ImportFieldTest, KeywordSetsField)
{
    // This chain serves drawing_order=IT_CHAIN; it is set for every case and is unused by the
    // rest.
    env.set("IT_CHAIN", "IT_CHAIN2");
    env.set("IT_CHAIN2", " 42");
    const R *r = import(GetParam().keywords);
    ASSERT_NE(r, nullptr) << err;
    EXPECT_EQ(r->*GetParam().field, GetParam().expected);
    // Every case must parse with no message.
    EXPECT_EQ(err, "");
}

INSTANTIATE_TEST_SUITE_P(Keywords, ImportFieldTest, ::testing::ValuesIn(kFields));

TEST_F(ImportTest, DefinedNameForDrawingOrder)
{
    // define makes X usable as a value for drawing_order. It is removed with unsetenv afterwards
    // so later tests do not see it.
    GVI_cms_execute_statements("define X 5");
    const R *r = import("drawing_order=X");
    unsetenv("X");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->drawing_order, 5);
}

TEST_F(ImportTest, VectorsTextsAndFloats)
{
    // Quotes keep the blank in the name, blanks are allowed inside vectors and around "=", and
    // surface= sets geometry_name.
    const R *r = import("name = \"A B\" scale=( 0.9,0.8 , 0.7 ) position=(1e3, -2, 3) attitude=(90,0,-180) "
                        "alpha_threshold=0.25 surface=GROUND");
    ASSERT_NE(r, nullptr) << err;
    EXPECT_STREQ(r->name, "A B");
    EXPECT_STREQ(r->geometry_name, "GROUND");
    EXPECT_EQ(r->scale[0], 0.9f);
    EXPECT_EQ(r->scale[2], 0.7f);
    EXPECT_EQ(r->position[0], 1000.0f);
    // Attitude is given in degrees and stored in radians: 90 becomes π/2 and -180 becomes -π.
    EXPECT_NEAR(r->attitude[0], M_PI / 2, 1e-6);
    EXPECT_NEAR(r->attitude[2], -M_PI, 1e-6);
    EXPECT_EQ(r->alpha_threshold, 0.25f);
}

TEST_F(ImportTest, MalformedValuesAreRejected)
{
    // Each value breaks one rule: two components, text after ")", no parentheses, a missing ")",
    // an empty component, a NaN, non-numbers, an alpha_method out of range, a fractional drawing
    // order, an unknown on/off word, or an empty value.
    for (const char *bad : {"scale=(1,2)", "scale=(1,2,3)x", "scale=1,2,3", "scale=(1,2,3", "scale=(1,,3)",
                            "position=(nan,0,0)", "alpha_threshold=x", "alpha_method=bogus", "alpha_method=7",
                            "drawing_order=1.5", "structure=maybe", "structure_depth=", "name="}) {
        // A rejected statement queues nothing, returns -1 and prints a message.
        EXPECT_EQ(import(bad), nullptr) << bad;
        EXPECT_EQ(rc, -1) << bad;
        EXPECT_NE(err, "") << bad;
    }
}

TEST_F(ImportTest, FileIsTheFirstExistingCandidate)
{
    write_file("models/heli.flt", "");
    // The file value is expanded and the first existing candidate is stored; none.flt does not
    // exist.
    GVI_cms_execute_statements("import file={none,models/heli}.flt");
    ASSERT_EQ(GVI_imp_queue_length(), 1);
    EXPECT_STREQ(GVI_imp_queue_head()->file, "models/heli.flt");
}

// A null value makes env.set unset the variable.
struct TmeshCase {
    const char *value;  // null: unset
    int expected;
    const char *err;
};

TEST_F(ImportTest, TmeshDefaultFromTheEnvironment)
{
    // An empty value counts as on and 0 as off. An unknown word is reported, but the default stays
    // off and the request is still queued.
    const TmeshCase cases[] = {
        {nullptr, GV_IMP_OFF, ""}, {"0", GV_IMP_OFF, ""}, {"", GV_IMP_ON, ""}, {"1", GV_IMP_ON, ""},
        {"on_always", GV_IMP_ON_ALWAYS, ""},
        {"bogus", GV_IMP_OFF, "GV: Error: unrecognized translation for \"GV_IMPORT_TMESH\" == \"bogus\"\n"},
    };
    for (const TmeshCase &c : cases) {
        env.set("GV_IMPORT_TMESH", c.value);
        const R *r = import("");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->tmesh, c.expected) << (c.value ? c.value : "unset");
        EXPECT_EQ(err, c.err);
        // An explicit notmesh overrides whatever default the environment gives.
        EXPECT_EQ(import("notmesh")->tmesh, GV_IMP_OFF);
    }
}

TEST_F(ImportTest, ListingFormat)
{
    write_file("b.obj", "");
    GVI_cms_execute_statements("import file=tank.flt name=TANK geometry=on structure=on scale=(0.9, 0.9, 0.9 ) "
                               "alpha_method=af report_ids; import file=b.obj structure_depth=2 nolighting");
    // The listing prints every request in queue order, with the fields in a fixed order whatever
    // keywords were given. Floats use six decimals, and "shading=off " keeps its trailing blank.
    CapturedOutput o = capture([] { GVI_cms_execute_statements("show import"); });
    EXPECT_EQ(o.err, "");
    // report_mask is listed only for the request that set it.
    EXPECT_EQ(o.out, "List of data importation requests:\n"
                     "\n"
                     "import file=tank.flt\n"
                     "    name=TANK\n"
                     "    structure=on structure_depth=-1 auto_hierarchy=off\n"
                     "    retain_comments=off\n"
                     "    smooth_line=off smooth_point=off smooth_polygon=off\n"
                     "    scaling=(0.900000,0.900000,0.900000)\n"
                     "    position=(0.000000,0.000000,0.000000)\n"
                     "    attitude=(0.000000,0.000000,0.000000)\n"
                     "    origin_offset_state=off, tmesh=off\n"
                     "    purge=on texture=on\n"
                     "    ignore_color=off shading=off \n"
                     "    alpha_method=af, alpha_threshold=-1\n"
                     "    lighting=on mtl_retain=off\n"
                     "    hlhsr=on\n"
                     "    geometry=on\n"
                     "    geometry_name=<null>\n"
                     "    drawing_order=100\n"
                     "    report_mask\n"
                     "\n"
                     "import file=b.obj\n"
                     "    name=<null>\n"
                     "    structure=off structure_depth=2 auto_hierarchy=off\n"
                     "    retain_comments=off\n"
                     "    smooth_line=off smooth_point=off smooth_polygon=off\n"
                     "    scaling=(1.000000,1.000000,1.000000)\n"
                     "    position=(0.000000,0.000000,0.000000)\n"
                     "    attitude=(0.000000,0.000000,0.000000)\n"
                     "    origin_offset_state=off, tmesh=off\n"
                     "    purge=on texture=on\n"
                     "    ignore_color=off shading=off \n"
                     "    alpha_method=unset, alpha_threshold=-1\n"
                     "    lighting=off mtl_retain=off\n"
                     "    hlhsr=on\n"
                     "    geometry=off\n"
                     "    geometry_name=<null>\n"
                     "    drawing_order=100\n");
}

// Number of "import file=" entries and the header of a listing.
std::pair<std::string, int> listing(const char *command)
{
    CapturedOutput o = capture([&] { GVI_cms_execute_statements(command); });
    int count = 0;
    // Each entry is preceded by a blank line, so counting "\nimport file=" counts entries.
    // Searching from at + 1 avoids finding the same entry again.
    for (size_t at = o.out.find("\nimport file="); at != std::string::npos; at = o.out.find("\nimport file=", at + 1))
        count++;
    // The header is the first line, including its newline.
    return {o.out.substr(0, o.out.find('\n') + 1), count};
}

// show import picks requests whose name or file matches, with * as a wildcard and n= as a short
// form of name=. So name=TANK with file=heli* gives 1 + 2 = 3.
TEST_F(ImportTest, ListingFiltersAndUnimport)
{
    write_file("heli.flt", "");
    GVI_cms_execute_statements("import file=tank.flt name=TANK; import file=tank.flt name=TANK2; "
                               "import file=heli.flt name=HELI; import file=heli.flt");
    EXPECT_EQ(listing("show import name=TANK"),
              (std::pair<std::string, int>{"List of data importation requests for name TANK:\n", 1}));
    EXPECT_EQ(listing("show import n=TANK*"),
              (std::pair<std::string, int>{"List of data importation requests for name TANK*:\n", 2}));
    EXPECT_EQ(listing("show import file=heli.flt"),
              (std::pair<std::string, int>{"List of data importation requests for file heli.flt:\n", 2}));
    // Name or file.
    EXPECT_EQ(listing("show import name=TANK file=heli*"),
              (std::pair<std::string, int>{"List of data importation requests for name TANK or file heli*:\n", 3}));
    // An unknown keyword fails the statement with -1.
    CapturedOutput o = capture([] { EXPECT_EQ(GVI_cms_execute_statements("show import size=1"), -1); });
    EXPECT_EQ(o.err, "GV: Error: unrecognized keyword \"size\" in command \"\"\n");

    // Unimport needs name and file to match.
    o = capture([] { GVI_cms_execute_statements("unimport name=TANK* file=heli.flt"); });
    EXPECT_EQ(o.out, "");
    o = capture([] { GVI_cms_execute_statements("unimport name=TANK* file=tank*"); });
    EXPECT_EQ(o.out, "removing request for name TANK, file tank.flt\nremoving request for name TANK2, file tank.flt\n");
    EXPECT_EQ(GVI_imp_queue_length(), 2);
    EXPECT_STREQ(GVI_imp_queue_head()->name, "HELI");
    // With no filter, every remaining request is removed in queue order; an unnamed one prints as
    // <null>.
    o = capture([] { GVI_cms_execute_statements("unimport"); });
    EXPECT_EQ(o.out, "removing request for name HELI, file heli.flt\nremoving request for name <null>, file heli.flt\n");
    EXPECT_EQ(GVI_imp_queue_length(), 0);
    // The queue works on after emptying.
    GVI_cms_execute_statements("import file=tank.flt name=AGAIN");
    EXPECT_EQ(GVI_imp_queue_length(), 1);
}

// ---- registries ----

struct Calls {
    // Records each importer call in order; it is static so the plain function pointers can reach
    // it.
    static inline std::vector<std::string> log;
    // Sets a success status and returns 0.
    static int flt(const R *r, GV_ImportResult *res)
    {
        log.push_back(std::string("flt:") + r->file);
        res->status = GV_IMP_SUCCESS;
        return 0;
    }
    // Registered for the empty suffix; it returns -1 without setting res->status.
    static int other(const R *r, GV_ImportResult *res)
    {
        log.push_back(std::string("default:") + r->file);
        return -1;  // failure reported only by the return value
    }
    // Marks its result with width 2 so the test can tell which importer ran.
    static int sgi(const GV_ImageRequest *q, GV_Image *img)
    {
        log.push_back(std::string("sgi:") + q->file);
        img->width = 2;
        img->status = 0;
        return 0;
    }
    static int glide(const GV_ImageRequest *q, GV_Image *img)
    {
        log.push_back(std::string("3df:") + q->file);
        img->status = 0;
        return 0;
    }
};

// Importers are chosen by file suffix, ignoring case: the .flt importer takes UPPER.FLT.
TEST_F(ImportTest, ModelImportersBySuffix)
{
    Calls::log.clear();
    GV_imp_register_db_importer(".flt", Calls::flt);
    write_file("UPPER.FLT", "");
    write_file("x.dxf", "");
    CapturedOutput o = capture([] {
        EXPECT_EQ(GV_cms_execute("import file=UPPER.FLT"), 0);
        // No importer matches .dxf, so the statement fails with a message.
        EXPECT_EQ(GV_cms_execute("import file=x.dxf"), -1);
    });
    EXPECT_EQ(o.err, "GV: Error: no db importer for file: x.dxf: \n");
    GV_imp_register_db_importer("", Calls::other);  // a default for any other suffix
    // The failing x.dxf import makes the whole execute return -1, yet the tank.flt statement after
    // it still runs, as the log shows.
    EXPECT_EQ(GV_cms_execute("import file=x.dxf; import file=tank.flt"), -1);
    EXPECT_EQ(Calls::log, (std::vector<std::string>{"flt:UPPER.FLT", "default:x.dxf", "flt:tank.flt"}));
    GV_imp_register_db_importer(".FLT", nullptr);  // removal, whatever the case
    Calls::log.clear();
    // With .flt removed, the default importer takes tank.flt.
    GV_cms_execute("import file=tank.flt");
    EXPECT_EQ(Calls::log, (std::vector<std::string>{"default:tank.flt"}));
    // Remove the default so that later tests start with no model importers.
    GV_imp_register_db_importer("", nullptr);

    GV_ImportResult result;
    R request{};
    request.file = (char *)"a.3ds";
    // No importer is registered now, so processing fails with GV_IMP_NO_IMPORTER, and the result's
    // record_size is still filled in.
    o = capture([&] { EXPECT_EQ(GVI_imp_process_request(&request, &result), -1); });
    EXPECT_EQ(result.status, GV_IMP_NO_IMPORTER);
    EXPECT_EQ(result.record_size, (int)sizeof result);
}

TEST_F(ImportTest, ImageImportersBySuffixWithADefault)
{
    Calls::log.clear();
    GV_ImageRequest q{sizeof(GV_ImageRequest), "a.rgb", 0};
    GV_Image img;
    // Before any registration, the import fails, reports the failure and sets img.status to -1.
    CapturedOutput o = capture([&] { EXPECT_EQ(GV_imp_import_image(&q, &img), -1); });
    EXPECT_EQ(o.err, "GV: Error: no image importer for file: a.rgb\n");
    EXPECT_EQ(img.status, -1);
    // The empty suffix registers the default, used for any suffix without its own importer, such
    // as .rgb and .rgba_e.
    GV_imp_register_image_importer("", Calls::sgi);
    GV_imp_register_image_importer(".3df", Calls::glide);
    EXPECT_EQ(GV_imp_import_image(&q, &img), 0);
    EXPECT_EQ(img.width, 2);
    EXPECT_EQ(img.record_size, (int)sizeof img);
    q.file = "DIG000.3DF";
    // .3df matches DIG000.3DF regardless of case.
    EXPECT_EQ(GV_imp_import_image(&q, &img), 0);
    q.file = "x.rgba_e";
    EXPECT_EQ(GV_imp_import_image(&q, &img), 0);
    EXPECT_EQ(Calls::log, (std::vector<std::string>{"sgi:a.rgb", "3df:DIG000.3DF", "sgi:x.rgba_e"}));
    // Unregister both so the image registry is empty for later tests.
    GV_imp_register_image_importer("", nullptr);
    GV_imp_register_image_importer(".3df", nullptr);
}

} // namespace
