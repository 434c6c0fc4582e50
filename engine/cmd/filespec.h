// File specifications: every file name the engine receives may hold
// variable references ($NAME, ${NAME}, $(NAME), with colon modifiers :h :t
// :r :e :s/old/new/ :gs/old/new/), a leading "~" for HOME and brace
// alternatives ({a,b}/f), and so names several candidate files. The expander
// turns one into its list of candidates, optionally keeping only those that
// exist and stopping at the first. The texture and model searches build
// specifications from a search path and a name.
//
// Paths may use "\" as separator: it is mapped to "/" wherever a candidate
// touches the file system, and found paths are returned with "/".
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Expansion options (flag word).
enum GVU_EfsOption {
    GVU_EFS_EXISTS = 1,        // keep only candidates that open for reading
    GVU_EFS_FIRST = 2,         // stop at the first candidate kept
    GVU_EFS_UNDEFINED_OK = 4,  // an undefined variable drops its brace alternative
    GVU_EFS_REPORT = 8,        // print error messages on the error stream
    GVU_EFS_ALL = 15,          // what the texture and import searches use
};

// Results below zero.
enum GVU_EfsError {
    GVU_EFS_ERR_MEMORY = -2,   // memory exhausted (also: expansion larger than the limits below)
    GVU_EFS_ERR_SYNTAX = -3,   // syntax error or undefined variable
    GVU_EFS_ERR_BUFFER = -7,   // a caller's buffer is too small
};

// Limits: variable references nest at most 100 levels (brace groups 256);
// one expansion produces at most 1 MiB of text and 65536 candidates.
inline constexpr int GVU_EFS_MAX_DEPTH = 100;
inline constexpr size_t GVU_EFS_MAX_TEXT = 1 << 20;
inline constexpr size_t GVU_EFS_MAX_CANDIDATES = 65536;

// Replaces the environment lookup: returns the value of a variable or null.
// The result is copied at once, so it may point into a reused buffer.
typedef const char *(*GVU_EfsLookup)(const char *name);

// Expands a specification into a null-terminated list of candidate strings
// (G_malloc memory, free with GVU_efs_free_list). Returns the number of
// candidates (0 or more) or an error; on error *list is null and nothing
// remains allocated.
int GVU_efs_expand(const char *spec, int options, GVU_EfsLookup lookup, char ***list);
void GVU_efs_free_list(char **list);

// First-match form: copies the first kept candidate into found. Returns 1
// when one was found, 0 when none ("" in found), or an error; -7 with
// "efs: buffer too small\n" when found cannot hold it.
int GVU_efs_expand_first(const char *spec, int options, GVU_EfsLookup lookup, char *found, size_t size);

// Expands the tilde and the variables only (braces stay as written) into a
// caller's buffer; an undefined variable expands to nothing with option 4.
// Returns the length, or an error; -7 with "efs: buffer length exceeded\n".
int GVU_efs_expand_variables(const char *text, int options, GVU_EfsLookup lookup, char *out, size_t size);

// The same for engine modules, into growing strings.
int GVU_efs_expand(std::string_view spec, int options, GVU_EfsLookup lookup, std::vector<std::string> &out);
int GVU_efs_expand_variables(std::string_view text, int options, GVU_EfsLookup lookup, std::string &out);
// Variables only, no tilde: the command language's "$" substitution.
int GVU_efs_substitute(std::string_view text, int options, GVU_EfsLookup lookup, std::string &out);

// File-system side: the path with "\" mapped to "/" (files are opened
// through formats/file.h, which reads regular files only).
std::string GVU_efs_native_path(std::string_view path);
// Probes a path for reading without blocking: 0 when it opens (a directory
// gives EISDIR), else the errno of the failure.
int GVU_efs_probe(const char *path);

// Search paths. The default texture list, the OpenFlight reader's external
// reference and texture lists, and the Wavefront material directory.
inline constexpr const char *GVU_EFS_TEXTURE_PATH =
    "{.,$GV_ROOT/txr,$GV_ROOT/txr_e,$GV_ROOT/txrmg,/usr/mg/Flt/Txt}/";
inline constexpr const char *GVU_EFS_OPENFLIGHT_EXTREF_PATH =
    "{$GV_PATH_MODEL_DIR_CUR,$GV_PATH_MODEL_DIR_TOP,$GV_ROOT/flt,$GV_ROOT/gvm,.}/";
inline constexpr const char *GVU_EFS_OPENFLIGHT_TEXTURE_PATH =
    "{.,$GV_ROOT/txr,$GV_ROOT/txrmg,/usr/mg/Flt/Txt,$GV_ROOT/txr_e}/";
inline constexpr const char *GVU_EFS_WAVEFRONT_MATERIAL_PATH = ",$GV_ROOT/wvf/";
// Largest expanded texture search path.
inline constexpr size_t GVU_EFS_TEXTURE_PATH_MAX = 2048;

// Builds the texture search specification of a name: with `path` null, the
// directories of TXTPATH when set and not empty, else GVU_EFS_TEXTURE_PATH.
// Leading "./" parts are dropped; an absolute name is used unchanged; a name
// with directory parts is tried unchanged and then by its last component in
// each directory; the extension is offered as written and with "_e" appended.
// Returns 0, or -7 with "expansion of file path too long: %s from %s\n".
int GVU_efs_texture_spec(const char *path, const char *name, std::string &spec);

// Texture search: 1 with the found path, 0 when nothing exists, or an error.
// (Not finding is reported by the caller, which knows what it looked for.)
int GVU_efs_find_texture(const char *name, char *found, size_t size);
int GVU_efs_find_texture_in(const char *path, const char *name, char *found, size_t size);

// Model search: the name in each directory of `path` (one of the lists above,
// or any "dir/" text, with a leading "," meaning "the name as given"); an
// absolute name is used unchanged. 1 found, 0 none, or an error.
int GVU_efs_find_in_path(const char *path, const char *name, char *found, size_t size);
