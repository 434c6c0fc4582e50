// The command language: command lines split into statements, "$"
// substitution, command dispatch, command files and the start-up files.
//
// Defined strings are process environment variables, so everything `define`
// sets is seen by getenv and by the engine's GV_ENV_ variables.
#pragma once
#include <string>
#include <vector>

// Executes a command text (shorter than GV_CMS_TEXT_MAX characters) as one
// command line, then processes every queued import request. Returns 0, or -1
// when a statement or an import failed.
int GV_cms_execute(const char *text);
inline constexpr int GV_CMS_TEXT_MAX = 1024;

// The same; *handle (optional) receives the handle of the last successful
// import, null when none.
int GVI_cms_execute(const char *text, void **handle);

// Executes a command text without processing the queue (start-up files and
// `source`; the requests wait for the engine or the next GV_cms_execute).
int GVI_cms_execute_statements(const char *text);

// Executes a command file (`source`, "@file"). A missing file is passed over
// silently when `silent_if_missing` is set. Returns 0, or -1 when the file
// could not be read or a statement in it failed.
int GVI_cms_execute_file(const char *path, bool silent_if_missing);

// The `init` command: runs "$KRO_CMD_FILE_PRE", "$GV_CMD_FILE" (or the files
// "{.kroinit,kroinit.cmd}" when it is undefined) and "$KRO_CMD_FILE_POST".
// The engine runs it at initialisation, before it reads its own variables.
int GVI_cms_init();

// Verify level: 0 silent, 1 echo command lines of files, 2 also the
// substituted statements.
int GVI_cms_inq_verify();
void GVI_cms_set_verify(int level);

// Name of the command file being executed ($0), null at the top level.
const char *GVI_cms_inq_input_name();

// Arguments of the `mglink` commands in effect, for the OpenFlight reader.
const std::vector<std::string> &GVI_cms_inq_mglinks();

// Requests of the commands `end` (stop the current file), `abort` (stop
// every command file back to the top level or the terminal) and `quit`
// while the engine runs (stop everything).
void GVI_cms_request_end();
void GVI_cms_request_abort();
void GVI_cms_request_quit();

// Forgets verify level, flags, links and queued requests (tests, fuzzing).
void GVI_cms_reset();
