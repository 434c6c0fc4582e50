/*
 * Runs one tokenized statement: run_command matches the statement's next token against kCommands
 * and calls that command's handler, which reads its arguments by advancing st.next through the
 * tokens. GVI_cmd_dispatch then reports an error if the handler succeeded but left tokens unread,
 * so every handler that takes free text or skips a command moves st.next to the end. `if` calls
 * run_command again on the tokens after its condition, and `@file` and `source` run files through
 * the command-file executor. The only state kept here is the mglink list; `define` and `undefine`
 * change the process environment directly.
 */
#include "engine/cmd/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "engine/cmd/cms.h"
#include "engine/cmd/filespec.h"
#include "engine/cmd/import.h"
#include "engine/core/message.h"
#include "engine/core/sys.h"

// Walked directly so that `undefine` can count matching entries and `show defines` can list names
// and values.
extern char **environ;

namespace {

struct CommandState {
    // Each entry is the raw remaining text of an mglink statement, and unmglink removes entries by
    // exact string equality.
    std::vector<std::string> mglinks;  // arguments of the mglink commands in effect
};
CommandState g_cmd;

// Reads its arguments from st.next onward and returns 0 or -1; the caller has already consumed the
// command word.
typedef int (*Handler)(GVI_Statement &st);
struct Command {
    const char *name;
    Handler handler;
};

// Passed to GVI_lex_match_word so that names sharing a handler, such as def, define and setenv,
// compare equal.
bool same_handler(const Command &a, const Command &b) { return a.handler == b.handler; }

struct Word {
    const char *name;
};

// Gives "" at the top level, where there is no input file, so the result can always be passed to a
// %s format.
const char *input_name()
{
    const char *name = GVI_cms_inq_input_name();
    return name ? name : "";
}

int not_enough_parameters()
{
    G_msg(stderr, G_MSG_SEV_ERROR, 0, "not enough parameters\n");
    return -1;
}

int unrecognized(const std::string &word)
{
    G_msg(stderr, G_MSG_SEV_ERROR, 0, "unrecognized keyword \"%s\" in command \"%s\"\n", word.c_str(), input_name());
    return -1;
}

// Precondition: !st.at_end(); every caller checks that first. It returns the token at st.next and
// moves past it.
const std::string &take(GVI_Statement &st) { return st.tokens[st.next++].text; }

std::vector<std::string> take_rest(GVI_Statement &st)
{
    std::vector<std::string> rest;
    while (!st.at_end()) rest.push_back(take(st));
    return rest;
}

int run_command(GVI_Statement &st);

// Executes every file a specification names.
int source_spec(const std::string &spec, const GVI_Statement &st)
{
    // Reached by `source` with no argument or by a lone "@" as the last token.
    if (spec.empty()) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "cms_source:  null file name illegal:\n    \"%s\"\n", st.text.c_str());
        return -1;
    }
    std::vector<std::string> files;
    if (GVU_efs_expand(spec, GVU_EFS_REPORT, nullptr, files) < 0) return -1;
    int rc = 0;
    // Each expanded file runs even after an earlier one fails; the result is -1 if any of them
    // failed.
    for (const std::string &file : files)
        if (GVI_cms_execute_file(file.c_str(), false) < 0) rc = -1;
    return rc;
}

int cmd_source(GVI_Statement &st)
{
    return source_spec(st.at_end() ? std::string() : GVI_lex_unquote(take(st)), st);
}

int cmd_abort(GVI_Statement &)
{
    GVI_cms_request_abort();
    return 0;
}

int cmd_end(GVI_Statement &)
{
    GVI_cms_request_end();
    return 0;
}

int cmd_define(GVI_Statement &st)
{
    if (st.at_end()) return not_enough_parameters();
    // The name is the longest prefix of name characters in the keyword, and anything after that
    // prefix is dropped. The value comes from "NAME=value", from the next token, or else is the
    // empty string.
    GVI_KeywordValue kv = GVI_lex_split_keyword(take(st));
    size_t n = 0;
    while (n < kv.keyword.size() && GVI_lex_is_name_char(kv.keyword[n])) n++;
    std::string name = kv.keyword.substr(0, n);
    if (name.empty()) return not_enough_parameters();
    std::string value;
    if (kv.has_value) value = GVI_lex_unquote(kv.value);  // "define NAME=value"
    else if (!st.at_end()) value = GVI_lex_unquote(take(st));
    const char *old = getenv(name.c_str());
    // An unchanged value is not set again.
    if (old && value == old) return 0;
    setenv(name.c_str(), value.c_str(), 1);
    return 0;
}

int cmd_undefine(GVI_Statement &st)
{
    if (st.at_end()) return not_enough_parameters();
    std::string name = GVI_lex_unquote(take(st));
    int removed = 0;
    // An empty name, or one containing '=', removes nothing but still prints a total of 0.
    // Otherwise every environ entry with that name is counted before the single unsetenv call.
    if (!name.empty() && name.find('=') == std::string::npos) {
        for (char **e = environ; e && *e; e++) {
            if (strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=') {
                printf("    removing environment variable \"%s\"\n", name.c_str());
                removed++;
            }
        }
        unsetenv(name.c_str());
    }
    printf("removed a total of %d environment variables\n", removed);
    return 0;
}

int cmd_echo(GVI_Statement &st)
{
    // Prints the statement's own text from the first argument on, keeping its quoting and inner
    // spacing, then consumes every token so dispatch finds nothing left over.
    std::string text = st.rest_from(st.next);
    st.next = st.tokens.size();
    printf("%s\n", text.c_str());
    return 0;
}

int cmd_help(GVI_Statement &)
{
    GVI_cmd_print_help();
    return 0;
}

bool is_defined(const std::string &name)
{
    // "0" means $0, as in the command processor's "$" lookup, so it is defined only inside a
    // command file.
    if (name == "0") return GVI_cms_inq_input_name() != nullptr;
    return getenv(name.c_str()) != nullptr;
}

// 1 when a candidate opens, or fails for a reason other than "no such file";
// 0 when none does; -1 when the file specification does not expand.
int exists(const std::string &spec)
{
    std::vector<std::string> files;
    if (GVU_efs_expand(spec, GVU_EFS_UNDEFINED_OK | GVU_EFS_REPORT, nullptr, files) < 0) return -1;
    for (const std::string &file : files) {
        int err = GVU_efs_probe(file.c_str());
        // A path through a non-directory counts as missing, the same as a file that does not
        // exist.
        if (err != ENOENT && err != ENOTDIR) return 1;
    }
    return 0;
}

bool is_negation(const std::string &word)
{
    // "not" in any letter case, or a word made only of '!' characters.
    return strcasecmp(word.c_str(), "not") == 0 || (!word.empty() && word.find_first_not_of('!') == std::string::npos);
}

// if [not|!] [!]defined NAME COMMAND / if [not|!] [!]exists FILE COMMAND
int cmd_if(GVI_Statement &st)
{
    static const Word kConditions[] = {{"defined"}, {"exists"}};
    bool negate = false;
    while (!st.at_end() && is_negation(st.tokens[st.next].text)) {
        const std::string &word = take(st);
        // A run of '!' flips the test once per character, so "!" and "!!!" negate and "!!" does
        // not.
        if (word[0] == '!') negate ^= word.size() % 2 == 1;
        else negate = !negate;
    }
    if (st.at_end()) return not_enough_parameters();
    std::string condition = take(st);
    // Leading '!' on the condition word flips the test as well. For example, "if not !defined X
    // echo hi" flips twice and so echoes when X is defined.
    while (!condition.empty() && condition[0] == '!') {
        negate = !negate;
        condition.erase(0, 1);
    }
    int which = GVI_lex_match_word(kConditions, std::size(kConditions), condition);
    if (which < 0) return unrecognized(condition);
    if (st.at_end()) return not_enough_parameters();
    std::string argument = GVI_lex_unquote(take(st));
    // A command must follow the argument; "if defined X" alone is an error.
    if (st.at_end()) return not_enough_parameters();
    // is_defined gives 0 or 1, while exists can also give -1 for a specification that does not
    // expand.
    int holds = which == 0 ? is_defined(argument) : exists(argument);
    if (holds < 0) return -1;
    // The trailing command runs on the same statement, so tokens it leaves unread are reported by
    // the outer dispatch.
    if ((holds == 1) != negate) return run_command(st);
    // Consuming the skipped command keeps dispatch from reporting it as garbage.
    st.next = st.tokens.size();  // the command is skipped
    return 0;
}

int cmd_import(GVI_Statement &st)
{
    std::vector<std::string> keywords = take_rest(st);
    return GVI_imp_command_import(keywords, st.text);
}

int cmd_init(GVI_Statement &) { return GVI_cms_init(); }

int cmd_mglink(GVI_Statement &st)
{
    // A bare mglink stores nothing.
    if (!st.at_end()) g_cmd.mglinks.push_back(st.rest_from(st.next));
    st.next = st.tokens.size();
    return 0;
}

int cmd_unmglink(GVI_Statement &st)
{
    if (st.at_end()) {
        g_cmd.mglinks.clear();
        return 0;
    }
    // Removes every stored entry equal to the remaining text; a bare unmglink clears them all.
    std::erase(g_cmd.mglinks, st.rest_from(st.next));
    st.next = st.tokens.size();
    return 0;
}

// While the engine runs, quit stops it through the run state so that the
// frame and the shutdown (which saves the hall of fame) complete; before
// that, nothing is open and the program ends at once.
int cmd_quit(GVI_Statement &)
{
    int state = 0;
    GV_sys_inq_run_state(&state);
    // exit(0) below runs only when the engine is not running, so a `quit` in a start-up file ends
    // the process at once.
    if (state == GV_RUN_RUNNING) {
        GV_sys_set_run_state(GV_RUN_STOP);
        GVI_cms_request_quit();
        return 0;
    }
    fflush(stdout);
    fflush(stderr);
    exit(0);
}

int cmd_set(GVI_Statement &st)
{
    static const Word kSettings[] = {{"verify"}, {"noverify"}};
    if (st.at_end()) return not_enough_parameters();
    GVI_KeywordValue kv = GVI_lex_split_keyword(take(st));
    int which = GVI_lex_match_word(kSettings, std::size(kSettings), kv.keyword);
    if (which < 0) return unrecognized(kv.keyword);
    std::string value;
    // Only verify takes a value from a following token. "set noverify=1" fails the check below,
    // while "set noverify 1" passes here and the leftover 1 is then reported by dispatch.
    if (kv.has_value) value = kv.value;
    else if (which == 0 && !st.at_end()) value = take(st);
    int level = which == 0 ? 1 : 0;
    bool ok = which == 0 || value.empty();
    if (which == 0 && !value.empty()) {
        char *end;
        // "set verify 2" gives level 2, and "set verify" gives level 1. "set verify=3" and "set
        // verify x" fail, the first by range and the second because strtol stops at 'x'.
        long v = strtol(value.c_str(), &end, 10);
        ok = *end == '\0' && v >= 0 && v <= 2;
        level = (int)v;
    }
    if (!ok) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "cmd_cmx_set: syntax error in \"%s=%s\" in command \"%s\"\n",
              kv.keyword.c_str(), value.c_str(), input_name());
        return -1;
    }
    GVI_cms_set_verify(level);
    return 0;
}

// "NAME", "NAME*" or everything.
void show_defines(const std::string &pattern)
{
    // "GV_*" lists every name that begins with GV_, "GV" lists only the name GV itself, and an
    // empty pattern lists everything.
    bool prefix = !pattern.empty() && pattern.back() == '*';
    std::string stem = prefix ? pattern.substr(0, pattern.size() - 1) : pattern;
    if (pattern.empty()) printf("List of environment variables:\n");
    else printf("List of environment variables matching \"%s\":\n", pattern.c_str());
    printf("    name                            equivalence\n");
    printf("    ------------------------------- -------------------------------\n");
    int shown = 0;
    for (char **e = environ; e && *e; e++) {
        const char *equals = strchr(*e, '=');
        if (!equals) continue;
        // Only the part before the first '=' is compared, so a value that happens to start with
        // the pattern does not match.
        size_t length = (size_t)(equals - *e);
        bool match = pattern.empty() || (prefix ? length >= stem.size() && strncmp(*e, stem.c_str(), stem.size()) == 0
                                                : length == stem.size() && strncmp(*e, stem.c_str(), length) == 0);
        if (!match) continue;
        // Names are padded to 31 columns but not cut, so a longer name pushes its value to the
        // right.
        printf("    %-31.*s %s\n", (int)length, *e, equals + 1);
        shown++;
    }
    // A single exact name prints no total.
    if (pattern.empty() || prefix) printf("[ showed a total of %d environment variables ]\n", shown);
}

int cmd_show(GVI_Statement &st)
{
    struct Topic {
        const char *name;
        int topic;
    };
    // The topic numbers group aliases: defines and setenvs share topic 0, and the comparator
    // treats them as one entry.
    static const Topic kTopics[] = {{"defines", 0}, {"setenvs", 0}, {"import", 1}, {"mglink", 2}};
    if (st.at_end()) return not_enough_parameters();
    const std::string &word = take(st);
    int which = GVI_lex_match_word(kTopics, std::size(kTopics), word,
                                   [](const Topic &a, const Topic &b) { return a.topic == b.topic; });
    if (which < 0) return unrecognized(word);
    switch (kTopics[which].topic) {
    case 0:
        show_defines(st.at_end() ? std::string() : take(st));
        return 0;
    case 1: {
        std::vector<std::string> filters = take_rest(st);
        return GVI_imp_command_show(filters);
    }
    default:
        printf("List of mglink links:\n");
        for (const std::string &link : g_cmd.mglinks) printf("    %s\n", link.c_str());
        return 0;
    }
}

int cmd_unimport(GVI_Statement &st)
{
    std::vector<std::string> filters = take_rest(st);
    return GVI_imp_command_unimport(filters);
}

int cmd_version(GVI_Statement &st)
{
    printf("version: arg = %s\n", st.at_end() ? "" : take(st).c_str());
    return 0;
}

// Aliases share a handler: continue, end and exit; def, define and setenv; undefine and unsetenv.
const Command kCommands[] = {
    {"abort", cmd_abort},       {"continue", cmd_end},       {"def", cmd_define},     {"define", cmd_define},
    {"echo", cmd_echo},         {"end", cmd_end},            {"exit", cmd_end},       {"help", cmd_help},
    {"if", cmd_if},             {"import", cmd_import},      {"init", cmd_init},      {"mglink", cmd_mglink},
    {"quit", cmd_quit},         {"set", cmd_set},            {"setenv", cmd_define},  {"show", cmd_show},
    {"source", cmd_source},     {"undefine", cmd_undefine},  {"unimport", cmd_unimport},
    {"unmglink", cmd_unmglink}, {"unsetenv", cmd_undefine},  {"version", cmd_version},
};

// Looks up and runs the command at the statement's next token.
int run_command(GVI_Statement &st)
{
    const std::string &word = st.tokens[st.next].text;
    // "@file" takes the name from the same token, and "@ file" from the next token. A lone "@"
    // leaves the name empty, which source_spec rejects.
    if (word[0] == '@') {  // "@file" or "@ file"
        st.next++;
        std::string file = word.substr(1);
        if (file.empty() && !st.at_end()) file = take(st);
        return source_spec(GVI_lex_unquote(file), st);
    }
    int i = GVI_lex_match_word(kCommands, std::size(kCommands), word, same_handler);
    if (i < 0) return unrecognized(word);
    // The command word is consumed before the handler runs, so handlers see only their arguments.
    st.next++;
    return kCommands[i].handler(st);
}

// Only commands and keywords the tables accept are listed.
struct HelpLine {
    // An entry with a null description prints as a line of its own, used for headings, blank lines
    // and notes.
    const char *syntax;
    const char *description;
};

const HelpLine kHelp[] = {
    {"Commands:", nullptr},
    {"@<file>", "Execute the commands in <file>"},
    {"abort", "Abort command file processing back to the top level"},
    {"continue", "End processing of the current command file"},
    {"def <name> [<value>]", "Same as define"},
    {"define <name> [<value>]", "Define a KRO define string (<value> a word or a quoted string)"},
    {"echo <text>", "Print <text>"},
    {"end", "End processing of the current command file"},
    {"exit", "End processing of the current command file"},
    {"help", "Print this summary"},
    {"if [not|!] [!]defined <name> <command>", "Execute <command> when <name> is defined"},
    {"if [not|!] [!]exists <file> <command>", "Execute <command> when <file> exists"},
    {"import <import_kw>=<value> ...", "Queue the import of a database file (keywords below)"},
    {"init", "Execute the start-up command files"},
    {"mglink <args>", "Set link controls of the OpenFlight reader"},
    {"quit", "Exit from kro"},
    {"set verify [0|1|2]", "Echo command lines (2: also after substitution)"},
    {"set noverify", "Do not echo command lines"},
    {"setenv <name> [<value>]", "Same as define"},
    {"show defines [<name>[*]]", "List define strings (all, one, or all beginning with <name>)"},
    {"show setenvs [<name>[*]]", "Same as show defines"},
    {"show import [name=<n>] [file=<f>]", "List queued import requests"},
    {"show mglink", "List link controls of the OpenFlight reader"},
    {"source <file>", "Execute the commands in <file>"},
    {"undefine <name>", "Remove a KRO define string"},
    {"unimport [name=<n>[*]] [file=<f>[*]]", "Remove queued import requests (all without arguments)"},
    {"unmglink [<args>]", "Remove link controls of the OpenFlight reader"},
    {"unsetenv <name>", "Same as undefine"},
    {"version [<arg>]", "Print version information"},
    {"", nullptr},
    {"Import keywords:", nullptr},
    {"alpha_method=<method>", "One of unset, none, af, bf, af_bf, msalpha, af_msalpha"},
    {"alpha_threshold=<float>", "Alpha threshold (default: inherited, or 0)"},
    {"attitude=(<x>,<y>,<z>)", "Pitch, roll and heading in degrees"},
    {"auto_hierarchy=<control_kw>", "Build a hierarchy automatically"},
    {"collidable=<control_kw>", "Accepted for compatibility"},
    {"collision_detect=<control_kw>", "Accepted for compatibility"},
    {"color=<control_kw>", "Use the colours of the model (colour also accepted)"},
    {"cull_by_group=<control_kw>", "Same as structure"},
    {"drawing_order=<int>", "Drawing order (default 100); sort_class also accepted"},
    {"file=<file_spec>", "File to import (required)"},
    {"geometry=<control_kw>", "Build a terrain surface from the model"},
    {"geometry_name=<name>", "Name of that surface (default: the name); surface also accepted"},
    {"hlhsr=<control_kw>", "Hidden line and hidden surface removal"},
    {"ignore_color=<control_kw>", "Ignore the colours of the model"},
    {"lighting=<control_kw>", "Light the model"},
    {"mtl_retain=<control_kw>", "Keep the named materials of the model"},
    {"name=<name>", "Name of the imported object definition"},
    {"origin_offset_state=<control_kw>", "Offset the model by its origin"},
    {"position=(<x>,<y>,<z>)", "Position of the model"},
    {"purge=<control_kw>", "Remove empty nodes"},
    {"report_ids", "Report the identifiers of the model; report_mask also accepted"},
    {"retain_comments=<control_kw>", "Keep the comments of the model"},
    {"scale=(<x>,<y>,<z>)", "Scale of the model (default 1,1,1); scaling also accepted"},
    {"shading=<control_kw>", "Use the vertex colours of the model"},
    {"smooth_line=<control_kw>", "Antialias lines"},
    {"smooth_point=<control_kw>", "Antialias points"},
    {"smooth_polygon=<control_kw>", "Antialias polygons"},
    {"structure=<control_kw>", "Keep the named groups of the model as definitions"},
    {"structure_depth=<int>", "Deepest level of structure kept"},
    {"surface_description=<control_kw>", "Same as geometry"},
    {"texture=<control_kw>", "Texture the model"},
    {"tmesh=<control_kw>", "Build triangle meshes (default from GV_IMPORT_TMESH)"},
    {"verbose=<control_kw>", "Report while importing"},
    {"", nullptr},
    {"<control_kw> is generally one of OFF, ON, OFF_ALWAYS, or ON_ALWAYS.", nullptr},
    {"A control keyword alone means ON; no<keyword> means OFF.", nullptr},
    {"", nullptr},
    {"The substitution name space consists of:", nullptr},
    {"1.  The special symbol $0 which represents the name of the current input file.", nullptr},
    {"2.  The KRO define strings.", nullptr},
    {"3.  Environment variables.", nullptr},
    {"Comment lines start with #.", nullptr},
    {"Embedded comments are surrounded by /*comment */ delimiters as in c.", nullptr},
};

} // namespace

std::string GVI_Statement::rest_from(size_t i) const
{
    // An index past the last token gives an empty string.
    if (i >= tokens.size()) return std::string();
    // Cuts the text at the token's start offset, so the result keeps the statement's original
    // spacing and quotes, and only trailing blanks are trimmed.
    std::string rest = text.substr(tokens[i].start);
    while (!rest.empty() && GVI_lex_is_blank(rest.back())) rest.pop_back();
    return rest;
}

int GVI_cmd_dispatch(GVI_Statement &st)
{
    int rc = run_command(st);
    // A command that succeeded but left arguments unread fails as a whole, so "end now" returns -1
    // even though the end request was made.
    if (rc == 0 && !st.at_end()) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "garbage at end of command\n");
        rc = -1;
    }
    return rc;
}

void GVI_cmd_print_help()
{
    // Descriptions start in column 32.
    for (const HelpLine &line : kHelp) {
        // Syntax shorter than 31 characters is padded to that width with the description after it.
        // Longer syntax gets its own line, and the description goes on the next line after 31
        // spaces.
        if (!line.description) printf("%s\n", line.syntax);
        else if (strlen(line.syntax) < 31) printf("%-31s%s\n", line.syntax, line.description);
        else printf("%s\n%31s%s\n", line.syntax, "", line.description);
    }
}

// The list is the one the mglink and unmglink commands edit; it is cleared only by GVI_cmd_reset.
const std::vector<std::string> &GVI_cms_inq_mglinks() { return g_cmd.mglinks; }

// Called from the command processor's reset; the environment set by `define` is left as it is.
void GVI_cmd_reset() { g_cmd.mglinks.clear(); }
