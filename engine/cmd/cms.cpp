#include "engine/cmd/cms.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/cmd/commands.h"
#include "engine/cmd/filespec.h"
#include "engine/cmd/import.h"
#include "engine/cmd/lexer.h"
#include "engine/core/message.h"
#include "formats/file.h"

namespace {

// Command files may source each other this deep (a file that sources itself
// stops here instead of exhausting the stack).
constexpr int kMaxFileDepth = 32;
// Longest command line of a file, continuation lines included.
constexpr size_t kMaxLine = 1 << 20;
// Statements one execution (a command line, a start-up sequence or a file
// given by the application, with everything they source) may run. Files that
// source each other several times would otherwise run exponentially many
// within the nesting limit.
constexpr long kMaxStatements = 1 << 20;

struct CmsState {
    std::string input_name;  // $0
    bool has_input = false;
    int verify = 0;
    bool abort = false;      // stop every command file back to the top level (or the terminal)
    bool end = false;        // stop the current file
    bool quit = false;       // stop everything: the engine is shutting down
    int file_depth = 0;
    // Identity (device, inode) of each file being executed, outermost first.
    std::vector<std::pair<dev_t, ino_t>> open_files;
    int executions = 0;      // public calls in progress (init and source nest)
    long statements = 0;     // run by the outermost execution so far
    bool budget_spent = false;
};
CmsState g_cms;

// "$" lookup: $0 is the current input file, anything else the environment.
const char *cms_lookup(const char *name)
{
    if (strcmp(name, "0") == 0) return g_cms.has_input ? g_cms.input_name.c_str() : nullptr;
    return getenv(name);
}

bool stop_requested() { return g_cms.end || g_cms.abort || g_cms.quit || g_cms.budget_spent; }

// Counts a statement against the budget of the outermost execution; once it
// is spent everything stops back to that execution's caller.
bool within_budget()
{
    if (g_cms.budget_spent) return false;
    if (++g_cms.statements <= kMaxStatements) return true;
    const char *name = g_cms.has_input ? g_cms.input_name.c_str() : "the command line";
    G_msg(stderr, G_MSG_SEV_ERROR, 0,
          "command execution stopped in %s: more than %ld statements in one execution (files sourcing each other "
          "repeatedly?)\n",
          name, kMaxStatements);
    g_cms.budget_spent = true;
    return false;
}

// Brackets every public entry: the outermost one starts a fresh budget.
struct Execution {
    Execution()
    {
        if (g_cms.executions++ == 0) {
            g_cms.statements = 0;
            g_cms.budget_spent = false;
        }
    }
    ~Execution() { g_cms.executions--; }
    Execution(const Execution &) = delete;
    Execution &operator=(const Execution &) = delete;
};

int execute_statement(const std::string &raw)
{
    if (!within_budget()) return -1;
    try {
        std::string collapsed = GVI_lex_collapse_blanks(raw);
        if (collapsed.empty()) return 0;
        GVI_Statement st;
        if (GVU_efs_substitute(collapsed, GVU_EFS_REPORT, cms_lookup, st.text) < 0) return -1;
        if (g_cms.verify >= 2) printf("%s\n", st.text.c_str());
        if (GVI_lex_tokenize(st.text, st.tokens) < 0) return -1;
        if (st.tokens.empty()) return 0;
        return GVI_cmd_dispatch(st);
    } catch (const std::bad_alloc &) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "unable to allocate memory\n");
        return -1;
    }
}

int execute_text(std::string_view text)
{
    int rc = 0;
    for (const std::string &statement : GVI_lex_split_statements(text)) {
        if (stop_requested()) break;
        if (execute_statement(statement) < 0) rc = -1;
    }
    return rc;
}

// Reads one physical line without its newline. Returns false at end of file
// when nothing was read; *too_long when the line has more than `limit`
// characters.
bool read_line(FILE *f, std::string &line, size_t limit, bool *too_long)
{
    int c;
    bool any = false;
    while ((c = getc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (line.size() >= limit) {
            *too_long = true;
            return true;
        }
        line += (char)c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

// Where a file is being read: its command line and physical line numbers.
struct Reading {
    FILE *f;
    bool terminal;
    int line_no = 0;      // of the last physical line read
    int command_line = 0; // of the first line of the command
};

// Reads one command: a line and its continuation lines (a last character "\"
// outside comments, or an open "/*" comment), kMaxLine characters at most
// with the newlines between them. Returns false at end of file.
bool read_command(Reading &in, std::string &command, bool *too_long)
{
    command.clear();
    bool any = false, in_block = false;
    std::string line;
    for (;;) {
        if (in.terminal) {
            fputs(any ? "cmd- " : "cmd> ", stdout);
            fflush(stdout);
        }
        line.clear();
        if (!any) in.command_line = in.line_no + 1;
        bool got = read_line(in.f, line, kMaxLine - std::min(command.size(), kMaxLine), too_long);
        if (got) in.line_no++;
        if (*too_long) return true;
        if (!got) return any;
        any = true;
        size_t backslash;
        bool continues = GVI_lex_line_continues(line, &in_block, &backslash);
        if (backslash != std::string::npos) line.erase(backslash, 1);
        command += line;
        if (!continues) return true;
        if (command.size() >= kMaxLine) {
            *too_long = true;
            return true;
        }
        command += '\n';
    }
}

int process_lines(FILE *f, bool terminal, const char *path)
{
    int rc = 0;
    std::string command;
    Reading in{f, terminal};
    for (;;) {
        bool too_long = false;
        try {
            if (!read_command(in, command, &too_long)) break;
        } catch (const std::bad_alloc &) {
            G_msg(stderr, G_MSG_SEV_ERROR, 0, "unable to allocate dynamic memory for command line\n");
            rc = -1;
            break;
        }
        if (too_long) {
            G_msg(stderr, G_MSG_SEV_ERROR, 0,
                  "process_file:  %s: the command from line %d is longer than %zu characters\n", path,
                  in.command_line, kMaxLine);
            rc = -1;
            break;
        }
        if (g_cms.verify >= 1) {
            if (g_cms.verify >= 2) printf("Command:\n");
            printf("%s\n", command.c_str());
        }
        if (execute_text(command) < 0) rc = -1;
        if (g_cms.end) {
            g_cms.end = false;
            break;
        }
        if (g_cms.abort && terminal) g_cms.abort = false;  // back to the prompt
        if (g_cms.abort || g_cms.quit || g_cms.budget_spent) break;
    }
    if (ferror(f)) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "process_file:  error reading input file %s: %s\n", path,
              strerror(errno ? errno : EIO));
        rc = -1;
    }
    return rc;
}

// Top-level calls start and end with no stop request pending.
void clear_stop_requests()
{
    if (g_cms.file_depth == 0) g_cms.end = g_cms.abort = g_cms.quit = false;
}

} // namespace

int GVI_cms_execute(const char *text, void **handle)
{
    if (handle) *handle = nullptr;
    if (!text) return -1;
    size_t length = strlen(text);
    if (length >= (size_t)GV_CMS_TEXT_MAX) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "GV_cms_execute: command text of %zu characters is too long (at most %d)\n",
              length, GV_CMS_TEXT_MAX - 1);
        return -1;
    }
    Execution execution;
    clear_stop_requests();
    int rc = execute_text(text);
    clear_stop_requests();
    if (GVI_imp_process_queue(handle) < 0) rc = -1;
    return rc;
}

int GV_cms_execute(const char *text) { return GVI_cms_execute(text, nullptr); }

int GVI_cms_execute_statements(const char *text)
{
    if (!text) return -1;
    Execution execution;
    clear_stop_requests();
    int rc = execute_text(text);
    clear_stop_requests();
    return rc;
}

int GVI_cms_execute_file(const char *path, bool silent_if_missing)
{
    if (g_cms.file_depth >= kMaxFileDepth) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "process_file:  command files nested more than %d deep at %s\n",
              kMaxFileDepth, path);
        return -1;
    }
    Execution execution;
    // Regular files and terminals only: a FIFO would wait for ever, a device
    // might never end.
    int fd = -1;
    int err = fmt_open_file(GVU_efs_native_path(path).c_str(), FMT_OPEN_TERMINALS, &fd);
    FILE *f = err ? nullptr : fdopen(fd, "r");
    struct stat st = {};
    if (!err && (!f || fstat(fd, &st) != 0)) {
        err = errno;
        if (f) fclose(f);
        else close(fd);
        f = nullptr;
    }
    if (!f) {
        if (silent_if_missing && err == ENOENT) return 0;
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "process_file:  error opening input file %s: %s\n", path,
              fmt_file_error(err));
        return -1;
    }
    // A file that sources itself, directly or through others, would never end
    // (and twice per level, would take exponential time): refused.
    std::pair<dev_t, ino_t> identity(st.st_dev, st.st_ino);
    for (const auto &open : g_cms.open_files) {
        if (open == identity) {
            fclose(f);
            G_msg(stderr, G_MSG_SEV_ERROR, 0, "process_file:  %s is already being executed\n", path);
            return -1;
        }
    }
    g_cms.open_files.push_back(identity);
    std::string saved_name = std::move(g_cms.input_name);
    bool saved_has = g_cms.has_input;
    g_cms.input_name = path;
    g_cms.has_input = true;
    g_cms.abort = false;
    g_cms.file_depth++;
    if (g_cms.verify >= 1) G_msg(stderr, G_MSG_SEV_INFO, 0, "[ processing file %s ]\n", path);

    int rc = process_lines(f, isatty(fd), path);

    if (g_cms.verify >= 1) {
        if (g_cms.abort) G_msg(stderr, G_MSG_SEV_INFO, 0, "[ file %s processing aborted ]\n\n", path);
        else G_msg(stderr, G_MSG_SEV_INFO, 0, "[ end of file for %s ]\n\n", path);
    }
    g_cms.file_depth--;
    g_cms.open_files.pop_back();
    g_cms.input_name = std::move(saved_name);
    g_cms.has_input = saved_has;
    fclose(f);
    return rc;
}

int GVI_cms_init()
{
    static const char *const kVariables[] = {"KRO_CMD_FILE_PRE", "GV_CMD_FILE", "KRO_CMD_FILE_POST"};
    Execution execution;
    g_cms.abort = false;
    int rc = 0;
    for (const char *variable : kVariables) {
        std::string spec;
        bool silent = false;
        if (getenv(variable)) {
            spec = std::string("$") + variable;
        } else if (strcmp(variable, "GV_CMD_FILE") == 0) {
            spec = "{.kroinit,kroinit.cmd}";
            silent = true;  // the default files are optional
        } else {
            continue;
        }
        std::vector<std::string> files;
        if (GVU_efs_expand(spec, GVU_EFS_REPORT, cms_lookup, files) < 0) {
            rc = -1;
            continue;
        }
        for (const std::string &file : files) {
            if (GVI_cms_execute_file(file.c_str(), silent) < 0) rc = -1;
            if (g_cms.abort || g_cms.quit || g_cms.budget_spent) break;
        }
        if (g_cms.abort || g_cms.quit || g_cms.budget_spent) break;
    }
    clear_stop_requests();
    return rc;
}

int GVI_cms_inq_verify() { return g_cms.verify; }
void GVI_cms_set_verify(int level) { g_cms.verify = level; }

const char *GVI_cms_inq_input_name() { return g_cms.has_input ? g_cms.input_name.c_str() : nullptr; }

void GVI_cms_request_end() { g_cms.end = true; }
void GVI_cms_request_abort() { g_cms.abort = true; }
void GVI_cms_request_quit() { g_cms.quit = true; }

void GVI_cms_reset()
{
    g_cms.verify = 0;
    g_cms.abort = g_cms.end = g_cms.quit = false;
    g_cms.statements = 0;
    g_cms.budget_spent = false;
    GVI_cmd_reset();
    GVI_imp_clear_queue();
}
