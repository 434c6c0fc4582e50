/*
 * Parses the command line into ViewerOptions and tells image files apart by suffix. Each word is
 * tried in order: known -- flags, --eye=, any other --word (an error), words holding = that are
 * not existing files (import options, with name= and file= taken out), bare import keywords that
 * are not existing files, and finally files. A word that names an existing file is therefore taken
 * as a file even when it reads like an import option.
 */
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "tools/gvview/options.h"

namespace {

// Import keywords that may stand alone (on), or with "no" in front (off).
const char *const kControlWords[] = {
    "auto_hierarchy", "hlhsr", "geometry", "surface_description", "structure", "cull_by_group", "ignore_color",
    "lighting", "mtl_retain", "purge", "shading", "texture", "tmesh", "verbose", "origin_offset_state", "color",
    "colour", "collidable", "collision_detect", "report_ids", "report_mask",
};

bool is_control_word(const char *word)
{
    // Case-insensitive, and matched both with a leading no removed and as written, so "nolighting"
    // matches through "lighting".
    const char *w = strncasecmp(word, "no", 2) == 0 ? word + 2 : word;
    for (const char *c : kControlWords)
        if (!strcasecmp(w, c) || !strcasecmp(word, c)) return true;
    return false;
}

bool exists(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

} // namespace

bool viewer_is_image(const std::string &file)
{
    static const char *const suffixes[] = {".rgb", ".rgba", ".int", ".inta", ".3df", ".bw"};
    for (const char *s : suffixes) {
        size_t n = strlen(s);
        // Case-insensitive suffix match, and the name must be longer than the suffix, so ".rgb" on
        // its own is not an image.
        if (file.size() > n && !strcasecmp(file.c_str() + file.size() - n, s)) return true;
    }
    return false;
}

ViewerOptions viewer_parse_options(int argc, char **argv)
{
    ViewerOptions o;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (!strcmp(a, "--info")) o.info = true;
        else if (!strcmp(a, "--one")) o.one_at_a_time = true;
        else if (!strcmp(a, "--help") || !strcmp(a, "-h")) o.help = true;
        else if (!strncmp(a, "--eye=", 6)) {
            int used = 0;
            float *e = o.eye;
            // %n records where the six numbers ended; the word is accepted only if nothing follows
            // them, so "--eye=1,2,3,4,5,6x" is an error.
            if (sscanf(a + 6, "%f,%f,%f,%f,%f,%f%n", &e[0], &e[1], &e[2], &e[3], &e[4], &e[5], &used) == 6 &&
                a[6 + used] == '\0')
                o.eye_set = true;
            else
                o.error = a;
        }
        else if (a[0] == '-' && a[1] == '-') o.error = a;
        else if (strchr(a, '=') && !exists(a)) {
            if (!strncasecmp(a, "name=", 5)) o.name = a + 5;
            else if (!strncasecmp(a, "file=", 5)) o.files.push_back(a + 5);
            else o.import_options += std::string(" ") + a;
        } else if (is_control_word(a) && !exists(a)) {
            o.import_options += std::string(" ") + a;
        } else {
            o.files.push_back(a);
        }
    }
    // Having no file is an error unless help was asked for or an error is already recorded; a
    // later bad word replaces an earlier one in error.
    if (o.files.empty() && !o.help && o.error.empty()) o.error = "no file given";
    return o;
}

void viewer_print_usage(FILE *out)
{
    fprintf(out,
            "usage: gvview [--info] [--one] [--eye=X,Y,Z,P,H,R] [import options] [BANK.t97...] FILE...\n"
            "  Imports each model file (.flt, .gvm, .obj, .3ds) through the import command, with the\n"
            "  import options given (e.g. structure=on geometry=on scale=(2,2,2) nolighting), and shows\n"
            "  the models side by side (--one: one at a time). An image file (.rgb, .rgba, .int, .inta,\n"
            "  .3df) is shown over a checkerboard. Texture banks (.t97) given are loaded first, so that\n"
            "  models whose texture palettes name bank textures show them.\n"
            "  --info   print each model's definition tree (name triangles=N, two spaces per depth) and\n"
            "           \"triangles N bounds XMIN XMAX YMIN YMAX ZMIN ZMAX\", then exit (1 if an import fails)\n"
            "  --eye=X,Y,Z,P,H,R  look from a fixed point in engine coordinates with the angles\n"
            "           (pitch, heading, roll in radians) a craft would have there\n"
            "  Off-screen: GV_ENV_HEADLESS=1 GV_ENV_FRAME_LIMIT=n GV_ENV_SCREENSHOT=file.png gvview FILE\n"
            "Keys: arrows or left-drag orbit, +/- or PageUp/PageDown zoom, w wireframe, t textures,\n"
            "  f fog, l lighting, n/b next/previous model, o one at a time or side by side,\n"
            "  [ ] walk the parts, i show the selected part alone, p print the tree with paths,\n"
            "  r reset the view, h this help, Escape quit.\n");
}
