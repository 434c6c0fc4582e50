// File specification expansion: variables and modifiers, tilde, braces,
// existence and first match, limits and messages; the texture and model
// searches.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/cmd/filespec.h"
#include "tests/engine/cmd/cmd_support.h"

namespace {

// Variables of the expansion cases, through the lookup routine.
std::map<std::string, std::string> g_vars;
// Lookup handed to the expander. An unknown name gives nullptr, which the expander treats as
// undefined. The returned pointer stays valid only while g_vars is unchanged during the call.
const char *table_lookup(const char *name)
{
    auto it = g_vars.find(name);
    return it == g_vars.end() ? nullptr : it->second.c_str();
}

// One expansion case. The spec and option bits go to GVU_efs_expand, and the return code, the
// candidate list and the captured error text must all match.
struct ExpandCase {
    const char *name;
    const char *spec;
    // In these cases bit 8 turns on error messages: the same spec with 0 fails silently. Bit 4
    // drops undefined names instead of failing. Bits 1 and 2, used further down, test for
    // existence and keep only the first hit.
    int options;
    std::vector<std::string> expected;  // candidates, when the result is not negative
    // Number of candidates on success, 0 when everything was dropped, -2 when a size limit is hit,
    // and -3 for syntax errors or undefined names.
    int result;
    // Exact standard-error text expected, empty when nothing is reported.
    const char *err;
};

// DIRS has an empty part and a trailing blank that must not become words. SELF and LOOP_A/LOOP_B
// refer to themselves to reach the recursion limit. NEST and R hold references, and BR holds a
// brace group that is expanded after substitution.
const std::map<std::string, std::string> kVars = {
    {"HOME", "/h"},          {"F", "/a/b/c.flt"}, {"W", "a\\b\\c.d.e"}, {"G", "aXa"},      {"N", "noext"},
    {"TWO", "a b"},          {"DIRS", "x;y;;z "},  {"SELF", "$SELF"},    {"LOOP_A", "$LOOP_B"}, {"LOOP_B", "$LOOP_A"},
    {"NEST", "${F:h}/more"}, {"EMPTY", ""},       {"R", "$ROOT/txr"},   {"BR", "{p,q}"},
};

// Candidates keep the leftmost brace group varying slowest, so {a,b}{1,2} gives a1, a2, b1, b2.
// The last case has 17 groups of two, giving 2^17 = 131072 names against the 65536 limit. In
// ${R:t} the tail alone would be txr, yet the alternative is dropped, so an undefined name deep in
// a value counts before modifiers apply. :h, :t, :r and :e split at both / and \, and :r/:e use
// the last dot of the tail.
const ExpandCase kCases[] = {
    {"nested braces in order", "{a,{b,c}}/f", 8, {"a/f", "b/f", "c/f"}, 3, ""},
    {"leftmost group slowest", "{a,b}{1,2}", 8, {"a1", "a2", "b1", "b2"}, 4, ""},
    {"empty alternatives", "{,x}y{}", 8, {"y", "xy"}, 2, ""},
    {"unmatched closer is text", "a}b", 8, {"a}b"}, 1, ""},
    {"unbalanced group", "{a,b", 8, {}, -3, "GV: Error: \"{\" without matching \"}\"\n"},
    {"tail then root", "${F:t:r}", 8, {"c"}, 1, ""},
    {"unbraced modifiers", "$F:h/x $F:t", 8, {"/a/b/x c.flt"}, 1, ""},
    {"root and extension", "${F:r}.${F:e}|${N:e}|${N:r}", 8, {"/a/b/c.flt||noext"}, 1, ""},
    {"backslash separators", "${W:h}|${W:t}|${W:r}|${W:e}", 8, {"a\\b|c.d.e|a\\b\\c.d|e"}, 1, ""},
    {"substitute first and all", "${F:s/b/x/}|${G:gs/a/zz/}|${G:s,X,-,}", 8, {"/a/x/c.flt|zzXzz|a-a"}, 1, ""},
    {"colon without letter stays", "$F:/x", 8, {"/a/b/c.flt:/x"}, 1, ""},
    {"parenthesised reference", "$(F)", 8, {"/a/b/c.flt"}, 1, ""},
    {"invalid modifier", "${F:q}", 8, {}, -3,
     "GV: Error: invalid colon modifier syntax: \":q\" which follows \"F\" within \"${F:q}\"\n"},
    {"incomplete substitution", "${F:s/a/b}", 8, {}, -3,
     "GV: Error: invalid colon modifier syntax: \":s/a/b\" which follows \"F\" within \"${F:s/a/b}\"\n"},
    {"missing closer", "x${F", 8, {}, -3, "GV: Error: efs: missing \"}\" following name F of x${F\n"},
    {"missing parenthesis", "$(F:t", 8, {}, -3, "GV: Error: efs: missing \")\" following name F of $(F:t\n"},
    {"lone dollar signs", "$ a$ $$ $-", 8, {"$ a$ $$ $-"}, 1, ""},
    {"value with blanks is a list", "$TWO/f", 8, {"a/f", "b/f"}, 2, ""},
    {"value with semicolons is a list", "$DIRS/f", 8, {"x/f", "y/f", "z/f"}, 3, ""},
    {"modifiers apply per word", "${TWO:s/a/c/}", 8, {"c", "b"}, 2, ""},
    {"value expanded recursively", "$NEST", 8, {"/a/b/more"}, 1, ""},
    {"value with braces", "$BR.x", 8, {"p.x", "q.x"}, 2, ""},
    {"empty value", "[$EMPTY]", 8, {"[]"}, 1, ""},
    {"undefined is an error", "$UNDEF/x", 8, {}, -3,
     "GV: Error: efs: env variable \"UNDEF\" had no translation during expansion of $UNDEF/x\n"},
    {"undefined without report", "$UNDEF/x", 0, {}, -3, ""},
    {"undefined drops the whole spec", "$UNDEF/x", 4 | 8, {}, 0, ""},
    {"undefined drops its alternative", "{a,$UNDEF/b,c}/f", 4 | 8, {"a/f", "c/f"}, 2, ""},
    {"undefined deep in a value", "{$R,d}", 4 | 8, {"d"}, 1, ""},
    {"undefined cut away by a modifier", "{${R:t},d}", 4 | 8, {"d"}, 1, ""},
    {"self reference", "$SELF", 8, {}, -3, "GV: Error: efs: maximum recursion depth exceeded\n"},
    {"mutual reference", "x$LOOP_A", 8, {}, -3, "GV: Error: efs: maximum recursion depth exceeded\n"},
    {"tilde alone", "~", 8, {"/h"}, 1, ""},
    {"tilde slash", "~/f", 8, {"/h/f"}, 1, ""},
    {"tilde backslash", "~\\f", 8, {"/h\\f"}, 1, ""},
    {"tilde user", "~bob/x", 8, {}, -3, "GV: Error: efs: No support for ~ followed by name while expanding file spec ~bob/x\n"},
    {"tilde garbage", "~$x/y", 8, {}, -3, "GV: Error: efs: invalid syntax in tilde string: \"~$x\"\n"},
    {"tilde only at the start", "a~/b", 8, {"a~/b"}, 1, ""},
    {"default texture list without GV_ROOT", GVU_EFS_TEXTURE_PATH, 4 | 8, {"./", "/usr/mg/Flt/Txt/"}, 2, ""},
    {"too many candidates", "{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}", 8, {}, -2,
     "GV: Error: efs: expansion of {,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a}{,a} gives more than 65536 file names\n"},
};

// gtest calls this overload to show a case in failure messages; printing only the spec keeps them
// short.
void PrintTo(const ExpandCase &c, std::ostream *os) { *os << c.spec; }

class ExpandTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandTest, Candidates)
{
    const ExpandCase &c = GetParam();
    // Reset the table for every case so that no case sees another case's changes.
    g_vars = kVars;
    std::vector<std::string> got;
    int rc = 0;
    // capture collects standard error during the call so the exact message can be compared.
    CapturedOutput o = capture([&] { rc = GVU_efs_expand(c.spec, c.options, table_lookup, got); });
    EXPECT_EQ(rc, c.result);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(o.err, c.err);
}

// gtest parameter names may hold only letters, digits and underscores, so every other character of
// the case name becomes '_'. The names in kCases must stay distinct after this mapping.
INSTANTIATE_TEST_SUITE_P(Specs, ExpandTest, ::testing::ValuesIn(kCases), [](const auto &info) {
    std::string name = info.param.name;
    for (char &ch : name)
        if (!isalnum((unsigned char)ch)) ch = '_';
    return name;
});

using FilespecTest = CmdTest;

// With a null lookup, names are read from the process environment; the semicolon-separated value
// becomes two candidates.
TEST_F(FilespecTest, VariablesComeFromTheEnvironmentWithoutALookup)
{
    env.set("FS_DIR", "/d1;/d2");
    std::vector<std::string> got;
    EXPECT_EQ(GVU_efs_expand("$FS_DIR/x", 8, nullptr, got), 2);
    EXPECT_EQ(got, (std::vector<std::string>{"/d1/x", "/d2/x"}));
}

// Bit 1 keeps only candidates that exist as files, in spec order. Adding bit 2 stops at the first
// one, so swapping b and c in the spec changes the answer. got is replaced, not appended to, on
// each call.
TEST_F(FilespecTest, ExistenceAndFirstMatch)
{
    write_file("b.txt", "");
    write_file("c.txt", "");
    write_file("sub/f.txt", "");
    std::filesystem::create_directory("d.txt");
    std::vector<std::string> got;
    EXPECT_EQ(GVU_efs_expand("{none,b,c}.txt", 1 | 8, nullptr, got), 2);
    EXPECT_EQ(got, (std::vector<std::string>{"b.txt", "c.txt"}));
    EXPECT_EQ(GVU_efs_expand("{none,c,b}.txt", 1 | 2 | 8, nullptr, got), 1);
    EXPECT_EQ(got, (std::vector<std::string>{"c.txt"}));
    // A missing directory on the way is "no such file" too.
    EXPECT_EQ(GVU_efs_expand("b.txt/x", 1 | 8, nullptr, got), 0);
    // Backslashes are separators; the found path is given with "/".
    EXPECT_EQ(GVU_efs_expand("sub\\f.txt", 1 | 8, nullptr, got), 1);
    EXPECT_EQ(got, (std::vector<std::string>{"sub/f.txt"}));
    // Without the existence test the text stays as written.
    EXPECT_EQ(GVU_efs_expand("sub\\f.txt", 8, nullptr, got), 1);
    EXPECT_EQ(got, (std::vector<std::string>{"sub\\f.txt"}));
    // A directory opens but is no file: reported, not kept.
    CapturedOutput o = capture([&] { EXPECT_EQ(GVU_efs_expand("{d,b}.txt", 1 | 8, nullptr, got), 1); });
    EXPECT_EQ(got, (std::vector<std::string>{"b.txt"}));
    EXPECT_EQ(o.err, "GV: Error: efs: file d.txt: Is a directory\n");
}

// Option 15 combines all four bits. The fixed-buffer forms return -7 when the result does not fit:
// "found.txt" needs 10 bytes with its terminator, and small has 6.
TEST_F(FilespecTest, CallerBuffersAndLists)
{
    write_file("found.txt", "");
    char small[6], big[64];
    CapturedOutput o = capture([&] {
        EXPECT_EQ(GVU_efs_expand_first("{x,found}.txt", 15, nullptr, small, sizeof small), -7);
        EXPECT_EQ(GVU_efs_expand_first("{x,found}.txt", 15, nullptr, big, sizeof big), 1);
        // No candidate exists, so 0 is returned and nothing is reported.
        EXPECT_EQ(GVU_efs_expand_first("{x,y}.txt", 15, nullptr, big, sizeof big), 0);
        EXPECT_EQ(GVU_efs_expand_variables("~/abc", 8, nullptr, small, sizeof small), -7);
    });
    // The two -7 calls give the two messages in order, and the buffer is left holding an empty
    // string after the failure.
    EXPECT_STREQ(small, "");
    EXPECT_EQ(o.err, "GV: Error: efs: buffer too small\nGV: Error: efs: buffer length exceeded\n");
    EXPECT_EQ(GVU_efs_expand_first("{x,found}.txt", 15, nullptr, big, sizeof big), 1);
    EXPECT_STREQ(big, "found.txt");
    env.set("FS_V", "v");
    // Bit 4 makes the undefined FS_NONE empty instead of failing. expand_variables only
    // substitutes, leaving the braces as text, and returns the result's length: 4 for "{v,}".
    EXPECT_EQ(GVU_efs_expand_variables("{$FS_V,$FS_NONE}", 4, nullptr, big, sizeof big), 4);
    EXPECT_STREQ(big, "{v,}");

    char **list = nullptr;
    // The char** form hands back a heap list ending in a null entry, to be released with
    // GVU_efs_free_list.
    ASSERT_EQ(GVU_efs_expand("{a,b,c}", 0, nullptr, &list), 3);
    EXPECT_STREQ(list[0], "a");
    EXPECT_STREQ(list[2], "c");
    EXPECT_EQ(list[3], nullptr);
    GVU_efs_free_list(list);
    // On failure the list pointer is set to null, so there is nothing to free.
    EXPECT_EQ(GVU_efs_expand("{a", 0, nullptr, &list), -3);
    EXPECT_EQ(list, nullptr);
}

// Each level refers ten times to the one below, so FS_X5 grows to 1000 × 10^5 = 10^8 characters.
// That is far past the 1048576 limit, so expansion fails with -2.
TEST_F(FilespecTest, ValueExplosionHitsTheLimit)
{
    env.set("FS_X0", std::string(1000, 'x').c_str());
    for (int i = 1; i < 6; i++) {
        std::string ref = "$FS_X" + std::to_string(i - 1);
        std::string value;
        for (int k = 0; k < 10; k++) value += ref;
        env.set("FS_X" + std::to_string(i), value.c_str());
    }
    std::vector<std::string> got;
    CapturedOutput o = capture([&] { EXPECT_EQ(GVU_efs_expand("$FS_X5", 8, nullptr, got), -2); });
    EXPECT_EQ(o.err, "GV: Error: efs: expansion of $FS_X5 gives more than 1048576 characters\n");
    // A global substitution is measured before it is made (this one would
    // take 1 GB).
    env.set("FS_A", std::string(20000, 'a').c_str());
    std::string spec = "${FS_A:gs/a/" + std::string(50000, 'x') + "/}";
    std::string text;
    o = capture([&] { EXPECT_EQ(GVU_efs_substitute(spec, 8, nullptr, text), -2); });
    // The message quotes only the first 200 characters of the spec, followed by "...".
    EXPECT_EQ(o.err, "GV: Error: efs: expansion of " + spec.substr(0, 200) + "... gives more than 1048576 characters\n");
    // Just below the limit it is made.
    std::string fits = "${FS_A:gs/a/" + std::string(52, 'x') + "/}";
    // 20000 × 52 = 1040000 characters, which is under 1048576; 53 copies would give 1060000 and
    // fail.
    EXPECT_EQ(GVU_efs_substitute(fits, 8, nullptr, text), 20000 * 52);
}

// ---- texture and model searches ----

TEST_F(FilespecTest, TextureSpecificationForms)
{
    std::string spec;
    // A bare name gets the default texture path as prefix, and both the plain and the _e extension
    // are tried, plain first.
    ASSERT_EQ(GVU_efs_texture_spec(nullptr, "dig000.3df", spec), 0);
    EXPECT_EQ(spec, std::string(GVU_EFS_TEXTURE_PATH) + "dig000.{3df,3df_e}");
    // Leading ./ parts and repeated slashes are dropped before the prefix is added.
    ASSERT_EQ(GVU_efs_texture_spec(nullptr, "././/tex.rgb", spec), 0);
    EXPECT_EQ(spec, std::string(GVU_EFS_TEXTURE_PATH) + "tex.{rgb,rgb_e}");
    // Absolute names, with a leading slash or a drive letter, are kept; only the extension is
    // braced.
    ASSERT_EQ(GVU_efs_texture_spec(nullptr, "/abs/x.rgb", spec), 0);
    EXPECT_EQ(spec, "/abs/x.{rgb,rgb_e}");
    ASSERT_EQ(GVU_efs_texture_spec(nullptr, "C:\\t\\x.rgb", spec), 0);
    EXPECT_EQ(spec, "C:\\t\\x.{rgb,rgb_e}");
    // A name with a relative directory is tried as written first; then its base name is searched
    // in the given path.
    ASSERT_EQ(GVU_efs_texture_spec("{a,b}/", "..\\junk\\gv.rgb", spec), 0);
    EXPECT_EQ(spec, "{..\\junk\\gv.{rgb,rgb_e},{a,b}/gv.{rgb,rgb_e}}");
    // Without an extension, no brace group is added.
    ASSERT_EQ(GVU_efs_texture_spec("d/", "noext", spec), 0);
    EXPECT_EQ(spec, "d/noext");
    env.set("TXTPATH", "t1;t2");
    // When TXTPATH is set, a reference to it replaces the default path; the reference is expanded
    // later.
    ASSERT_EQ(GVU_efs_texture_spec(nullptr, "x.rgb", spec), 0);
    EXPECT_EQ(spec, "${TXTPATH}/x.{rgb,rgb_e}");
}

TEST_F(FilespecTest, TextureSearchTriesThePlainExtensionFirstInEachDirectory)
{
    env.set("GV_ROOT", "/r");
    std::string spec;
    GVU_efs_texture_spec(nullptr, "dig000.3df", spec);
    std::vector<std::string> got;
    // Each directory contributes its plain and _e names, plain first, giving 10 candidates with
    // GV_ROOT set. The first four show the order.
    ASSERT_EQ(GVU_efs_expand(spec, 8, nullptr, got), 10);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4),
              (std::vector<std::string>{"./dig000.3df", "./dig000.3df_e", "/r/txr/dig000.3df", "/r/txr/dig000.3df_e"}));

    write_file("root/txr/dig000.3df_e", "");
    write_file("root/txr_e/dig000.3df", "");
    env.set("GV_ROOT", (dir.path() / "root").c_str());
    char found[512];
    // The _e file in txr wins over the plain file in txr_e, so directory order ranks above
    // extension order.
    EXPECT_EQ(GVU_efs_find_texture("dig000.3df", found, sizeof found), 1);
    EXPECT_EQ(std::string(found), (dir.path() / "root/txr/dig000.3df_e").string());
    write_file("dig000.3df", "");
    // A name given with ./ is found as written in the current directory.
    EXPECT_EQ(GVU_efs_find_texture("./dig000.3df", found, sizeof found), 1);
    EXPECT_STREQ(found, "./dig000.3df");
    // When nothing matches, 0 is returned and the buffer holds an empty string.
    EXPECT_EQ(GVU_efs_find_texture("none.rgb", found, sizeof found), 0);
    EXPECT_STREQ(found, "");
}

TEST_F(FilespecTest, TextureNamesWithDirectoriesAndTxtpath)
{
    write_file("junk/gv_trail.rgb", "");
    write_file("t2/only.rgb", "");
    std::filesystem::create_directory("world");
    // The search runs from world, so the relative TXTPATH entries point back into the test
    // directory.
    std::filesystem::current_path("world");
    env.set("TXTPATH", "../t1;../t2");
    char found[512];
    // The written path is tried first and reported with forward slashes.
    EXPECT_EQ(GVU_efs_find_texture("..\\junk\\gv_trail.rgb", found, sizeof found), 1);
    EXPECT_STREQ(found, "../junk/gv_trail.rgb");
    // ../elsewhere does not exist, so the base name is looked up in TXTPATH: ../t1 lacks it, and
    // ../t2 has it.
    EXPECT_EQ(GVU_efs_find_texture("..\\elsewhere\\only.rgb", found, sizeof found), 1);
    EXPECT_STREQ(found, "../t2/only.rgb");
    // Restore the working directory so that later tests start from the fixture directory.
    std::filesystem::current_path(dir.path());
}

TEST_F(FilespecTest, OverlongTexturePath)
{
    env.set("TXTPATH", std::string(3000, 'p').c_str());
    char found[64];
    // The 3000-character TXTPATH makes the expansion too long, giving -7. The message shows the
    // unexpanded prefix.
    CapturedOutput o = capture([&] { EXPECT_EQ(GVU_efs_find_texture("x.rgb", found, sizeof found), -7); });
    EXPECT_EQ(o.err, "GV: Error: expansion of file path too long: ${TXTPATH}/ from x.rgb\n");
}

TEST_F(FilespecTest, ModelSearchPaths)
{
    write_file("root/wvf/m.mtl", "");
    write_file("root/flt/ext.flt", "");
    write_file("here.mtl", "");
    // Both are unset so that their references drop out of the model search lists.
    env.unset("GV_PATH_MODEL_DIR_CUR");
    env.unset("GV_PATH_MODEL_DIR_TOP");
    env.set("GV_ROOT", (dir.path() / "root").c_str());
    char found[512];
    // The current directory comes before GV_ROOT in the material path: here.mtl is found relative,
    // and m.mtl only under root/wvf.
    EXPECT_EQ(GVU_efs_find_in_path(GVU_EFS_WAVEFRONT_MATERIAL_PATH, "here.mtl", found, sizeof found), 1);
    EXPECT_STREQ(found, "here.mtl");
    EXPECT_EQ(GVU_efs_find_in_path(GVU_EFS_WAVEFRONT_MATERIAL_PATH, "m.mtl", found, sizeof found), 1);
    EXPECT_EQ(std::string(found), (dir.path() / "root/wvf/m.mtl").string());
    // Undefined model directories drop out of the list.
    EXPECT_EQ(GVU_efs_find_in_path(GVU_EFS_OPENFLIGHT_EXTREF_PATH, "ext.flt", found, sizeof found), 1);
    EXPECT_EQ(std::string(found), (dir.path() / "root/flt/ext.flt").string());
    // A name found nowhere returns 0.
    EXPECT_EQ(GVU_efs_find_in_path(GVU_EFS_OPENFLIGHT_EXTREF_PATH, "none.flt", found, sizeof found), 0);
}

} // namespace
