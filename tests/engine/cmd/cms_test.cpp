// The command language: statements, substitution, dispatch and every
// command's output, command files, the start-up files and GV_cms_execute.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/cmd/cms.h"
#include "engine/cmd/import.h"
#include "engine/run/loop.h"
#include "tests/engine/cmd/cmd_support.h"

namespace {

// One command line for the table-driven test: the environment to set first (a null value unsets
// the name), the line itself, and the exact standard output, error stream and return code expected
// from running it.
struct LineCase {
    const char *name;
    std::vector<std::pair<const char *, const char *>> env;
    const char *line;
    const char *out;
    const char *err;
    int rc;
};

// Each entry runs as one whole line, so a line fails with -1 when any of its statements fails,
// even if later statements still ran: "undefined variable fails the statement only" prints "after"
// yet expects -1. An empty expected string means nothing at all may be written to that stream.
const LineCase kLines[] = {
    {"echo trims and collapses", {}, "echo   hello \t world  ", "hello world\n", "", 0},
    {"statements and line comment", {}, "echo a;echo b # c; echo d", "a\nb\n", "", 0},
    {"embedded comment", {}, "echo a /* x; echo y */ b", "a b\n", "", 0},
    {"newline comment ends at the line", {}, "echo a # note\n b", "a b\n", "", 0},
    {"empty statements", {}, " ; ;; ", "", "", 0},
    {"define then use", {}, "define CT_X 5; echo $CT_X ${CT_X} $(CT_X); define CT_X; echo [$CT_X]",
     "5 5 5\n[]\n", "", 0},
    {"define keyword form", {}, "define CT_K = 7; echo $CT_K", "7\n", "", 0},
    {"quoted value becomes a list", {}, "def CT_Q \"a b\"; echo $CT_Q", "{a,b}\n", "", 0},
    {"setenv alias", {}, "setenv CT_S on; echo $CT_S", "on\n", "", 0},
    {"define without name", {}, "define", "", "GV: Error: not enough parameters\n", -1},
    {"undefined variable fails the statement only", {}, "echo $CT_NONE; echo after", "after\n",
     "GV: Error: efs: env variable \"CT_NONE\" had no translation during expansion of echo $CT_NONE\n", -1},
    {"self reference", {{"CT_SELF", "$CT_SELF"}}, "echo $CT_SELF", "",
     "GV: Error: efs: maximum recursion depth exceeded\n", -1},
    {"modifiers in substitution", {{"CT_M", "/a/b/c.flt"}}, "echo ${CT_M:t:r} $CT_M:h ${CT_M:e}", "c /a/b flt\n",
     "", 0},
    {"$0 is undefined at the top level", {}, "if defined 0 echo yes; if !defined 0 echo no", "no\n", "", 0},
    {"imp is import", {}, "imp file=tank.flt name=T", "", "", 0},
    {"s is ambiguous", {}, "s", "", "GV: Error: unrecognized keyword \"s\" in command \"\"\n", -1},
    {"se is ambiguous, set is exact", {}, "se verify", "", "GV: Error: unrecognized keyword \"se\" in command \"\"\n",
     -1},
    {"unknown command", {}, "fly away", "", "GV: Error: unrecognized keyword \"fly\" in command \"\"\n", -1},
    {"shell is not a command", {}, "shell ls", "", "GV: Error: unrecognized keyword \"shell\" in command \"\"\n", -1},
    {"case and prefix", {}, "ECH upper; Ver 2", "upper\nversion: arg = 2\n", "", 0},
    {"version without argument", {}, "version", "version: arg = \n", "", 0},
    {"garbage after a command", {}, "version 2 extra", "version: arg = 2\n", "GV: Error: garbage at end of command\n",
     -1},
    {"if not exists", {}, "if !exists nothing.flt echo absent; if !exists tank.flt echo absent2", "absent\n", "", 0},
    {"two negations cancel", {}, "if not !exists tank.flt echo both; if ! exists tank.flt echo no", "both\n", "", 0},
    {"exists with braces", {}, "if exists {none,tank}.flt echo found", "found\n", "", 0},
    {"if defined", {{"CT_D", ""}}, "if defined CT_D echo d; if not defined CT_D echo n; if NOT DEF CT_NO echo u",
     "d\nu\n", "", 0},
    {"if missing parts", {}, "if defined", "", "GV: Error: not enough parameters\n", -1},
    {"if without command", {}, "if exists tank.flt", "", "GV: Error: not enough parameters\n", -1},
    {"if unknown condition", {}, "if maybe X echo", "", "GV: Error: unrecognized keyword \"maybe\" in command \"\"\n",
     -1},
    {"if exists with a bad specification", {}, "if exists ~bob/x echo y", "",
     "GV: Error: efs: No support for ~ followed by name while expanding file spec ~bob/x\n", -1},
    {"if with garbage in the command", {}, "if exists tank.flt version 1 2", "version: arg = 1\n",
     "GV: Error: garbage at end of command\n", -1},
    {"undefine", {{"CT_U", "1"}}, "undefine CT_U; unsetenv CT_U; echo done",
     "    removing environment variable \"CT_U\"\nremoved a total of 1 environment variables\n"
     "removed a total of 0 environment variables\ndone\n",
     "", 0},
    {"show defines with a pattern", {{"CT_LA", "1"}, {"CT_LB", "two words"}}, "show defines CT_L*",
     "List of environment variables matching \"CT_L*\":\n"
     "    name                            equivalence\n"
     "    ------------------------------- -------------------------------\n"
     "    CT_LA                           1\n"
     "    CT_LB                           two words\n"
     "[ showed a total of 2 environment variables ]\n",
     "", 0},
    {"show one define", {{"CT_ONE", "x"}}, "show setenvs CT_ONE",
     "List of environment variables matching \"CT_ONE\":\n"
     "    name                            equivalence\n"
     "    ------------------------------- -------------------------------\n"
     "    CT_ONE                          x\n",
     "", 0},
    {"show needs a topic", {}, "show", "", "GV: Error: not enough parameters\n", -1},
    {"show unknown topic", {}, "show all", "", "GV: Error: unrecognized keyword \"all\" in command \"\"\n", -1},
    {"end stops the line", {}, "echo a; end; echo b", "a\n", "", 0},
    {"abort stops the line", {}, "abort; echo b", "", "", 0},
    {"lone at sign", {}, "@", "", "GV: Error: cms_source:  null file name illegal:\nGV:     \"@\"\n", -1},
    {"missing source file", {}, "source none.cmd",
     "", "GV: Error: process_file:  error opening input file none.cmd: No such file or directory\n", -1},
    {"verify 2 echoes substituted statements", {{"CT_V", "v"}}, "set verify 2; echo $CT_V; set noverify",
     "echo v\nv\nset noverify\n", "", 0},
    {"verify value out of range", {}, "SET VERIFY 3", "",
     "GV: Error: cmd_cmx_set: syntax error in \"VERIFY=3\" in command \"\"\n", -1},
    {"set needs a setting", {}, "set", "", "GV: Error: not enough parameters\n", -1},
    {"mglink list", {}, "mglink one  two; mglink three; unmglink three; show mglink",
     "List of mglink links:\n    one two\n", "", 0},
    {"nesting of brackets is limited", {},
     "version (((((((((((((((((((((((((((((((((x)))))))))))))))))))))))))))))))))", "",
     "GV: Error: more than 32 levels of brackets and quotes in command\n", -1},
    {"import without file", {}, "import name=X",
     "", "GV: Error: null file name illegal in command:\nGV:     \"import name=X\"\n", -1},
    {"scale with two numbers", {}, "import file=tank.flt scale=(1, 2)", "",
     "GV: Error: cms_import_major: syntax error in \"scale=(1, 2)\" in command \"\"\n", -1},
    {"no form with a value", {}, "import file=tank.flt nostructure=on", "",
     "GV: Error: error -- value not allowed with \"no\" form\nGV: in command \"\"\n", -1},
    {"keyword requires a value", {}, "import file=tank.flt retain_comments", "",
     "GV: Error: error -- keyword requires value\n", -1},
    {"unknown import keyword", {}, "import file=tank.flt format=multigen", "",
     "GV: Error: unrecognized keyword \"format\" in command \"\"\n", -1},
    {"ambiguous import keyword", {}, "import file=tank.flt s=on", "",
     "GV: Error: unrecognized keyword \"s\" in command \"\"\n", -1},
    {"drawing order through an undefined name", {}, "import file=tank.flt drawing_order=CT_NOPE", "",
     "GV: Error: cms_import_major: syntax error in \"drawing_order=CT_NOPE\" in command \"\"\n", -1},
    {"import of a missing file", {}, "import file=nothere.flt", "",
     "GV: Error: unable to open file: nothere.flt\nGV:     no matching file was found\n", -1},
};

// Lets googletest print a case as its command text in failure messages instead of the bytes of the
// struct.
void PrintTo(const LineCase &c, std::ostream *os) { *os << c.line; }

// Each case gets a fresh CmdTest: scratch working directory, HOME inside it, start-up variables
// unset and the command state reset.
class CmsLineTest : public CmdTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CmsLineTest, OutputAndResult)
{
    const LineCase &c = GetParam();
    // Set through the fixture's guard, so each variable gets back its earlier value, or goes away,
    // when the case ends.
    for (auto &[name, value] : c.env) env.set(name, value);
    // The names that the cases define themselves are unset through the guard too, so a value left
    // by another case cannot show through. The guard then also removes at teardown whatever a
    // define put in the environment.
    for (const char *name : {"CT_X", "CT_K", "CT_Q", "CT_S"}) env.unset(name);
    int rc = 0;
    // The two streams are captured apart, so an error message cannot be mistaken for output and
    // their order does not matter.
    CapturedOutput o = capture([&] { rc = GVI_cms_execute_statements(c.line); });
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(rc, c.rc);
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_':
// "$0 is undefined at the top level" becomes "_0_is_undefined_at_the_top_level". The table's names
// are distinct, which keeps the generated names unique.
INSTANTIATE_TEST_SUITE_P(Lines, CmsLineTest, ::testing::ValuesIn(kLines), [](const auto &info) {
    std::string name = info.param.name;
    for (char &ch : name)
        if (!isalnum((unsigned char)ch)) ch = '_';
    return name;
});

using CmsTest = CmdTest;

// A statement run on its own only queues the import: the request stays on the queue, with its
// name, for a later step to process.
TEST_F(CmsTest, ImportAbbreviationQueuesARequest)
{
    EXPECT_EQ(GVI_cms_execute_statements("imp file=tank.flt name=T"), 0);
    ASSERT_EQ(GVI_imp_queue_length(), 1);
    EXPECT_STREQ(GVI_imp_queue_head()->name, "T");
}

// "~" expands through HOME, which the fixture points at the scratch directory, so the expected
// expansion is built from that path.
TEST_F(CmsTest, ImportFileSpecificationMessageShowsTheExpansion)
{
    CapturedOutput o = capture([] { GVI_cms_execute_statements("import file=~/nothere.flt"); });
    EXPECT_EQ(o.err, "GV: Error: unable to open file: ~/nothere.flt\n"
                     "GV:     expanded file specification was: " +
                         dir.path().string() + "/nothere.flt\n"
                                               "GV:     no matching file was found\n");
}

// Checks exact lines of the help text. The rfind at position 0 tests that the text begins with
// "Commands:"; "quit" is padded with spaces to 31 characters so that its description starts in
// column 32.
TEST_F(CmsTest, HelpListsCommandsKeywordsAndRules)
{
    CapturedOutput o = capture([] { GVI_cms_execute_statements("help"); });
    EXPECT_EQ(o.err, "");
    const std::string &h = o.out;
    EXPECT_EQ(h.rfind("Commands:\n", 0), 0u);
    // Descriptions start in column 32.
    EXPECT_NE(h.find("\nquit                           Exit from kro\n"), std::string::npos);
    EXPECT_NE(h.find("\nfile=<file_spec>               File to import (required)\n"), std::string::npos);
    // These paragraphs may stand anywhere in the text; each is looked for on its own, with the
    // text named in the failure message.
    for (const char *text : {"\nThe substitution name space consists of:\n",
                             "\n1.  The special symbol $0 which represents the name of the current input file.\n",
                             "\n2.  The KRO define strings.\n", "\n3.  Environment variables.\n",
                             "\nComment lines start with #.\n",
                             "\nEmbedded comments are surrounded by /*comment */ delimiters as in c.\n",
                             "\n<control_kw> is generally one of OFF, ON, OFF_ALWAYS, or ON_ALWAYS.\n"})
        EXPECT_NE(h.find(text), std::string::npos) << text;
    // A long syntax puts its description on the next line, in the same column.
    EXPECT_NE(h.find("\nif [not|!] [!]defined <name> <command>\n" + std::string(31, ' ') + "Execute <command> when"),
              std::string::npos);
}

// Every command and import keyword the summary lists is one the tables accept.
TEST_F(CmsTest, HelpListsOnlyWhatIsAccepted)
{
    std::string help = capture([] { GVI_cms_execute_statements("help"); }).out;
    // Collects the entry words of one help section: the lines after its title up to the first
    // empty line. Indented lines, the descriptions moved under a long syntax, are skipped, and
    // each word ends at the first space or '=', so "file=<file_spec>   File to import" gives
    // "file".
    auto section = [&](const char *title) {
        std::vector<std::string> words;
        size_t at = help.find(std::string(title) + "\n");
        EXPECT_NE(at, std::string::npos) << title;
        std::istringstream lines(help.substr(at + strlen(title) + 1));
        for (std::string line; std::getline(lines, line) && !line.empty();)
            if (line[0] != ' ') words.push_back(line.substr(0, line.find_first_of(" =")));
        return words;
    };
    GV_sys_set_run_state(1);  // so that quit only asks the engine to stop
    // Each listed command is run bare, without arguments.
    for (const std::string &command : section("Commands:")) {
        // The entry starting with '@' is the file-sourcing form, not a keyword; run bare it would
        // be taken as a file name (see the "lone at sign" case).
        if (command[0] == '@') continue;
        CapturedOutput o = capture([&] { GVI_cms_execute_statements(command.c_str()); });
        // Only an unrecognized keyword counts against the help: missing parameters and other
        // errors of a bare command are allowed.
        EXPECT_EQ(o.err.find("unrecognized keyword"), std::string::npos) << command << ": " << o.err;
    }
    // Back to 0, the state in which quit ends the whole process.
    GV_sys_set_run_state(0);
    std::vector<std::string> keywords = section("Import keywords:");
    // Guards against the section parse finding almost nothing, which would let the loop pass
    // without testing anything.
    EXPECT_GT(keywords.size(), 30u);
    for (const std::string &keyword : keywords) {
        // A keyword given without its value may fail in other ways, such as "keyword requires
        // value"; only being unrecognized is a failure here.
        CapturedOutput o = capture([&] { GVI_cms_execute_statements(("import " + keyword + " file=tank.flt").c_str()); });
        EXPECT_EQ(o.err.find("unrecognized keyword"), std::string::npos) << keyword << ": " << o.err;
    }
}

// GV_cms_execute goes on to process the queue: with no reader registered for .flt the import
// fails, the call returns -1 and the request is still taken off the queue.
TEST_F(CmsTest, ExecuteProcessesTheQueueAndRejectsLongText)
{
    CapturedOutput o = capture([] { EXPECT_EQ(GV_cms_execute("import file=tank.flt name=T"), -1); });
    EXPECT_EQ(o.err, "GV: Error: no db importer for file: tank.flt: \n");
    EXPECT_EQ(GVI_imp_queue_length(), 0);

    // 5 characters of "echo " plus 1019 gives 1024, one over the limit of 1023.
    std::string text = "echo " + std::string(1019, 'x');
    ASSERT_EQ(text.size(), 1024u);
    o = capture([&] { EXPECT_EQ(GV_cms_execute(text.c_str()), -1); });
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "GV: Error: GV_cms_execute: command text of 1024 characters is too long (at most 1023)\n");
    // Now 1023 characters, the longest text accepted: "echo " is followed by 1018 x's, and those
    // are echoed back.
    text.pop_back();
    o = capture([&] { EXPECT_EQ(GV_cms_execute(text.c_str()), 0); });
    EXPECT_EQ(o.out, std::string(1018, 'x') + "\n");
}

// A stand-in model reader that records what it was given.
struct FakeReader {
    // Static members, because the reader is registered as a plain function and has nowhere else to
    // record what it was given.
    static inline std::vector<std::string> names;
    static inline int definition = 0;
    // Records every request's name, an empty string for none. The name "BAD" fails with
    // GV_IMP_FAILURE and -1; any other succeeds, with the address of definition as its handle.
    static int import(const GV_ImportRequest *r, GV_ImportResult *result)
    {
        names.push_back(r->name ? r->name : "");
        if (r->name && strcmp(r->name, "BAD") == 0) {
            result->status = GV_IMP_FAILURE;
            return -1;
        }
        result->status = GV_IMP_SUCCESS;
        result->handle = &definition;
        return 0;
    }
};

// The requests of one execution are processed in the order they were queued, and the handle given
// back is the one from the last of them.
TEST_F(CmsTest, ExecuteReturnsTheLastHandleAfterProcessingInOrder)
{
    GV_imp_register_db_importer(".flt", FakeReader::import);
    FakeReader::names.clear();
    void *handle = nullptr;
    EXPECT_EQ(GVI_cms_execute("import file=tank.flt name=A; import file=tank.flt name=B", &handle), 0);
    EXPECT_EQ(handle, &FakeReader::definition);
    EXPECT_EQ(FakeReader::names, (std::vector<std::string>{"A", "B"}));

    // The handle is made non-null first, so the check below shows that a failing execution writes
    // nullptr rather than leaving it as it was.
    handle = &handle;
    CapturedOutput o = capture([&] { EXPECT_EQ(GVI_cms_execute("import file=tank.flt name=BAD", &handle), -1); });
    EXPECT_EQ(handle, nullptr);
    // Registering nullptr removes the reader, so other tests again find no importer for .flt
    // files.
    GV_imp_register_db_importer(".flt", nullptr);
}

// EXPECT_EXIT runs the block in a child process. With the engine not running, quit ends that
// process with code 0 before "echo after"; the _exit(3) is reached only if quit returned, and then
// the exit code check fails.
TEST_F(CmsTest, QuitBeforeTheEngineRunsExitsAtOnce)
{
    EXPECT_EXIT(
        {
            GVI_cms_execute_statements("echo before; quit; echo after");
            _exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

// While the engine runs, quit only asks it to stop. It also abandons the sourced file and the rest
// of the line, so neither "two" nor "three" is echoed.
TEST_F(CmsTest, QuitWhileRunningStopsTheEngineAndTheFiles)
{
    write_file("q.cmd", "echo one\nquit\necho two\n");
    GV_sys_set_run_state(GV_RUN_RUNNING);
    CapturedOutput o = capture([] { GVI_cms_execute_statements("source q.cmd; echo three"); });
    int state = 0;
    GV_sys_inq_run_state(&state);
    // The run state is put back before the expectations, so that a failing one cannot leave the
    // engine marked as running for the tests that follow.
    GV_sys_set_run_state(GV_RUN_INITIALISING);
    EXPECT_EQ(state, GV_RUN_STOP);
    EXPECT_EQ(o.out, "one\n");
    // The next command line runs again.
    o = capture([] { GVI_cms_execute_statements("echo four"); });
    EXPECT_EQ(o.out, "four\n");
}

// ---- command files ----

TEST_F(CmsTest, FileKnowsItsNameAndJoinsContinuationLines)
{
    write_file("a.cmd", "# comment line\n"
                        "echo $0\r\n"
                        "echo one \\\n"
                        "   two # a comment \\\n"
                        "echo three /* spans\n"
                        "lines */ four\n"
                        "echo last");  // no newline at the end
    CapturedOutput o = capture([] { EXPECT_EQ(GVI_cms_execute_file("a.cmd", false), 0); });
    EXPECT_EQ(o.out, "a.cmd\none two\nthree four\nlast\n");
    EXPECT_EQ(o.err, "");
    // Once the file has ended, no input name is current.
    EXPECT_EQ(GVI_cms_inq_input_name(), nullptr);
}

// At level 1 each raw line is echoed to standard output before it runs, and the file is bracketed
// by messages on the error stream. Level 2 adds a "Command:" header and also echoes the statement
// after substitution, with $0 replaced by v.cmd.
TEST_F(CmsTest, VerifyLevelsEchoLinesAndBrackets)
{
    write_file("v.cmd", "echo $0 x\n");
    GVI_cms_set_verify(1);
    CapturedOutput o = capture([] { GVI_cms_execute_file("v.cmd", false); });
    EXPECT_EQ(o.out, "echo $0 x\nv.cmd x\n");
    EXPECT_EQ(o.err, "GV: [ processing file v.cmd ]\nGV: [ end of file for v.cmd ]\nGV: \n");
    GVI_cms_set_verify(2);
    o = capture([] { GVI_cms_execute_file("v.cmd", false); });
    EXPECT_EQ(o.out, "Command:\necho $0 x\necho v.cmd x\nv.cmd x\n");
}

// A failing statement is reported with the file's name in the message, and the file goes on; the
// file's result is still -1.
TEST_F(CmsTest, FailingStatementsDoNotStopTheFile)
{
    write_file("f.cmd", "bogus\necho still\n");
    CapturedOutput o = capture([] { EXPECT_EQ(GVI_cms_execute_file("f.cmd", false), -1); });
    EXPECT_EQ(o.out, "still\n");
    EXPECT_EQ(o.err, "GV: Error: unrecognized keyword \"bogus\" in command \"f.cmd\"\n");
}

// exit ends only the file it appears in, so outer1.cmd goes on to "after".
TEST_F(CmsTest, ExitEndsOnlyTheCurrentFileAndAbortEndsAll)
{
    write_file("inner_exit.cmd", "echo in\nexit\necho not\n");
    write_file("inner_abort.cmd", "echo in\nabort\necho not\n");
    write_file("outer1.cmd", "source inner_exit.cmd\necho after\n");
    write_file("outer2.cmd", "@inner_abort.cmd\necho after\n");
    CapturedOutput o = capture([] { GVI_cms_execute_file("outer1.cmd", false); });
    EXPECT_EQ(o.out, "in\nafter\n");
    GVI_cms_set_verify(1);
    o = capture([] { GVI_cms_execute_statements("source outer2.cmd; set noverify; echo top"); });
    // At level 1 every file line is echoed before it runs, the "@inner_abort.cmd" and "abort"
    // lines included. The abort ends both files and the rest of the command line, so "set
    // noverify" never ran and verify is still on.
    EXPECT_EQ(o.out, "@inner_abort.cmd\necho in\nin\nabort\n");
    EXPECT_EQ(o.err, "GV: [ processing file outer2.cmd ]\n"
                     "GV: [ processing file inner_abort.cmd ]\n"
                     "GV: [ file inner_abort.cmd processing aborted ]\nGV: \n"
                     "GV: [ file outer2.cmd processing aborted ]\nGV: \n");
    // The abort ended the command line too; the next one runs.
    o = capture([] { GVI_cms_execute_statements("set noverify; echo next"); });
    // The line starts with "set noverify" because verify is still at 1 after the aborted line.
    EXPECT_EQ(o.out, "next\n");
}

// loop.cmd sources itself twice, and each attempt is refused while it runs, giving two errors.
TEST_F(CmsTest, FilesThatSourceThemselvesAreRefused)
{
    // Twice per level, the recursion would take exponential time before any depth limit.
    write_file("loop.cmd", "echo loop\nsource $0\nsource $0\n");
    // ping and pong source each other, and pong names ping as "./ping.cmd", a different spelling
    // of the same file.
    write_file("ping.cmd", "echo ping\n@pong.cmd\n");
    write_file("pong.cmd", "echo pong\nsource ./ping.cmd\n");
    CapturedOutput o = capture([] { EXPECT_EQ(GVI_cms_execute_file("loop.cmd", false), -1); });
    EXPECT_EQ(o.out, "loop\n");
    EXPECT_EQ(o.err, "GV: Error: process_file:  loop.cmd is already being executed\n"
                     "GV: Error: process_file:  loop.cmd is already being executed\n");
    o = capture([] { EXPECT_EQ(GVI_cms_execute_file("ping.cmd", false), -1); });
    EXPECT_EQ(o.out, "ping\npong\n");
    // The refusal caught "./ping.cmd" as the file already running, even though it was first opened
    // as "ping.cmd".
    EXPECT_EQ(o.err, "GV: Error: process_file:  ./ping.cmd is already being executed\n");
    // A file may run again once it has ended.
    o = capture([] { EXPECT_EQ(GVI_cms_execute_statements("@pong.cmd; @pong.cmd"), -1); });
    // Each @pong.cmd runs pong, then ping, whose own @pong.cmd is refused, so the pair is printed
    // twice and the line ends with -1.
    EXPECT_EQ(o.out, "pong\nping\npong\nping\n");
}

// 40 files, each sourcing the next. The limit is 32 levels, so n32.cmd is the first file refused.
TEST_F(CmsTest, NestingOfDistinctFilesIsLimited)
{
    for (int i = 0; i < 40; i++) write_file("n" + std::to_string(i) + ".cmd", "@n" + std::to_string(i + 1) + ".cmd\n");
    CapturedOutput o = capture([] { EXPECT_EQ(GVI_cms_execute_file("n0.cmd", false), -1); });
    EXPECT_NE(o.err.find("process_file:  command files nested more than 32 deep at n32.cmd\n"), std::string::npos);
}

TEST_F(CmsTest, OverlongLineStopsTheFile)
{
    write_file("long.cmd", "echo first\necho " + std::string(1 << 20, 'x') + "\necho never\n");
    CapturedOutput o = capture([] { EXPECT_EQ(GVI_cms_execute_file("long.cmd", false), -1); });
    EXPECT_EQ(o.out, "first\n");
    EXPECT_EQ(o.err, "GV: Error: process_file:  long.cmd: the command from line 2 is longer than 1048576 characters\n");
    // A first line of exactly the limit that opens a comment leaves no room
    // for the lines that continue it.
    write_file("comment.cmd", "/*" + std::string((1 << 20) - 2, 'c') + "\n" + std::string(3 << 20, 'x') + "\n");
    o = capture([] { EXPECT_EQ(GVI_cms_execute_file("comment.cmd", false), -1); });
    EXPECT_EQ(o.err,
              "GV: Error: process_file:  comment.cmd: the command from line 1 is longer than 1048576 characters\n");
    // Nor do empty lines inside an open comment grow a command without end.
    write_file("empty.cmd", "/*" + std::string((1 << 20) - 10, 'c') + std::string(20, '\n'));
    o = capture([] { EXPECT_EQ(GVI_cms_execute_file("empty.cmd", false), -1); });
    EXPECT_NE(o.err.find("is longer than 1048576 characters"), std::string::npos) << o.err;
}

// Each physical line is scanned once: many continuation lines are joined in
// linear time (160,000 took 16 s when every line rescanned the command).
TEST_F(CmsTest, ManyContinuationLinesJoinIntoOneCommand)
{
    // 160000 continued lines and then a comment over 1000 lines; after comments and continuations
    // the whole file is a single command, "echo a b c".
    std::string text = "echo a";
    for (int i = 0; i < 160000; i++) text += " \\\n";
    text += "b /* open\n";
    for (int i = 0; i < 1000; i++) text += "still a comment\n";
    text += "*/ c\n";
    write_file("many.cmd", text);
    CapturedOutput o = capture([] { EXPECT_EQ(GVI_cms_execute_file("many.cmd", false), 0); });
    EXPECT_EQ(o.out, "a b c\n");
    EXPECT_EQ(o.err, "");
}

// Command files are regular files or terminals: a FIFO would block for ever
// and a device might never end; a read that fails is reported.
TEST_F(CmsTest, CommandFilesAreRegularFilesOrTerminals)
{
    // Made in the scratch directory. The expected message shows that the FIFO is refused at open,
    // before any read, so the test cannot hang on it.
    ASSERT_EQ(mkfifo("pipe.cmd", 0600), 0);
    struct Case {
        const char *file, *err;
    } cases[] = {
        {"pipe.cmd", "GV: Error: process_file:  error opening input file pipe.cmd: not a regular file\n"},
        {"/dev/zero", "GV: Error: process_file:  error opening input file /dev/zero: not a regular file\n"},
        {"/proc/self/mem", "GV: Error: process_file:  error reading input file /proc/self/mem: Input/output error\n"},
    };
    // /dev/zero, a device, is refused at open. /proc/self/mem passes the open check, so its
    // failure comes from the read.
    for (const Case &c : cases) {
        CapturedOutput o = capture([&] { EXPECT_EQ(GVI_cms_execute_statements(("source " + std::string(c.file)).c_str()), -1); });
        EXPECT_EQ(o.err, c.err);
    }
}

// Files that source the next one twice, 24 deep, would run 2^24 statements:
// one execution runs at most 2^20 and then stops back to its caller.
TEST_F(CmsTest, StatementsOfOneExecutionAreLimited)
{
    // c0 to c23 each source the next file twice, so the leaf c24.cmd is reached 2^24 times.
    for (int i = 0; i < 24; i++) {
        std::string next = "c" + std::to_string(i + 1) + ".cmd";
        write_file("c" + std::to_string(i) + ".cmd", "source " + next + "\nsource " + next + "\n");
    }
    std::string leaf;
    // The leaf holds 256 defines on one line, so the budget of 1048576 (2^20) runs out inside
    // c24.cmd, the file the error names, and nothing is printed on the way.
    for (int i = 0; i < 256; i++) leaf += "define CT_CHAIN " + std::to_string(i) + ";";
    write_file("c24.cmd", leaf + "\n");
    // Through the guard, so the value the defines leave in CT_CHAIN is removed when the test ends.
    env.unset("CT_CHAIN");
    CapturedOutput o = capture([] { EXPECT_EQ(GVI_cms_execute_statements("source c0.cmd; echo after"), -1); });
    // The stop ends the whole line, so "echo after" never runs.
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "GV: Error: command execution stopped in c24.cmd: more than 1048576 statements in one execution "
                     "(files sourcing each other repeatedly?)\n");
    // The next execution has its own budget.
    o = capture([] { EXPECT_EQ(GVI_cms_execute_statements("echo next"), 0); });
    EXPECT_EQ(o.out, "next\n");
}

TEST_F(CmsTest, DirectoryIsNoCommandFile)
{
    // A directory is refused with the system's error text.
    std::filesystem::create_directory("d.cmd");
    CapturedOutput o = capture([] { EXPECT_EQ(GVI_cms_execute_file("d.cmd", false), -1); });
    EXPECT_EQ(o.err, "GV: Error: process_file:  error opening input file d.cmd: Is a directory\n");
}

// Backslashes in file specifications are turned into '/', as the queued path "./sub/m.flt" shows.
TEST_F(CmsTest, BackslashPathsWork)
{
    write_file("sub/b.cmd", "echo sub\n");
    write_file("sub/m.flt", "");
    CapturedOutput o = capture([] { GVI_cms_execute_statements("source sub\\b.cmd; import file=.\\sub\\m.flt"); });
    EXPECT_EQ(o.out, "sub\n");
    ASSERT_EQ(GVI_imp_queue_length(), 1);
    EXPECT_STREQ(GVI_imp_queue_head()->file, "./sub/m.flt");
}

TEST_F(CmsTest, TerminalInputShowsPrompts)
{
    // A pseudo-terminal: input is written to the master side, and the slave's path is read as the
    // command file.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string slave = ptsname(master);
    // Two commands, the second continued on the next line, then end of input.
    const char input[] = "echo hi\necho a \\\nb\n\x04";
    ASSERT_EQ(write(master, input, sizeof input - 1), (ssize_t)(sizeof input - 1));
    CapturedOutput o = capture([&] { EXPECT_EQ(GVI_cms_execute_file(slave.c_str(), false), 0); });
    close(master);
    // A terminal gets "cmd> " before each command and "cmd- " before a continued line; the last
    // prompt is printed before the end of input is read.
    EXPECT_EQ(o.out, "cmd> hi\ncmd> cmd- a b\ncmd> ");
}

// ---- start-up files ----

TEST_F(CmsTest, InitWithoutStartUpFilesSaysNothing)
{
    // With HOME and the working directory both the empty scratch directory and every start-up
    // variable unset, there is nothing to run and nothing is said.
    CapturedOutput o = capture([] { EXPECT_EQ(GVI_cms_init(), 0); });
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
}

// The order is KRO_CMD_FILE_PRE, then .kroinit, then kroinit.cmd (whose $0 is its own name), then
// KRO_CMD_FILE_POST. The import in kroinit.cmd is only queued.
TEST_F(CmsTest, InitRunsPreDefaultFilesAndPostInOrder)
{
    write_file("pre.cmd", "echo pre\n");
    write_file(".kroinit", "echo dot\n");
    write_file("kroinit.cmd", "echo cmd $0\nimport file=tank.flt name=T\n");
    write_file("post.cmd", "echo post\n");
    env.set("KRO_CMD_FILE_PRE", "pre.cmd");
    env.set("KRO_CMD_FILE_POST", "post.cmd");
    CapturedOutput o = capture([] { EXPECT_EQ(GVI_cms_init(), 0); });
    EXPECT_EQ(o.out, "pre\ndot\ncmd kroinit.cmd\npost\n");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(GVI_imp_queue_length(), 1);  // queued, not processed
}

// GV_CMD_FILE holds names separated by spaces. The missing first file is reported and the second
// still runs, while the default kroinit.cmd does not run at all; the result is -1.
TEST_F(CmsTest, InitReportsANamedFileThatIsMissing)
{
    env.set("GV_CMD_FILE", "mine.cmd other.cmd");
    write_file("other.cmd", "echo other\n");
    write_file("kroinit.cmd", "echo default\n");
    CapturedOutput o = capture([] { EXPECT_EQ(GVI_cms_init(), -1); });
    EXPECT_EQ(o.out, "other\n");
    EXPECT_EQ(o.err, "GV: Error: process_file:  error opening input file mine.cmd: No such file or directory\n");
}

// An abort in the first file ends the whole start-up sequence, so kroinit.cmd never runs.
TEST_F(CmsTest, AbortStopsTheStartUpSequence)
{
    write_file("pre.cmd", "echo pre\nabort\n");
    write_file("kroinit.cmd", "echo default\n");
    env.set("KRO_CMD_FILE_PRE", "pre.cmd");
    CapturedOutput o = capture([] { GVI_cms_init(); });
    EXPECT_EQ(o.out, "pre\n");
}

} // namespace
