// Diagnostics: instance trees one line per instance, and full paths.
#include <cinttypes>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/objects_internal.h"

namespace {

// Longest path GVI_obi_print_path prints.
constexpr size_t PRINT_PATH_MAX = 1024;

// True when a link around obi disagrees with its neighbours.
bool bad_links(const GV_Obi *obi)
{
    const GV_Obi *parent = obi->parent;
    // Siblings must point back at obi and share its parent; a child without prev or next must be
    // its parent's first or last child, and must not be in the root list.
    if (obi->next && (obi->next->prev != obi || obi->next->parent != parent)) return true;
    if (obi->prev && (obi->prev->next != obi || obi->prev->parent != parent)) return true;
    if (parent) {
        if (!obi->prev && parent->first_child != obi) return true;
        if (!obi->next && parent->last_child != obi) return true;
        if (obi->in_root_list) return true;
    } else {
        // Roots are chained through the root list rather than next and prev, so a root with
        // sibling links is flagged.
        if (!obi->in_root_list || obi->next || obi->prev) return true;
    }
    return false;
}

void print_line(FILE *out, GV_Obi *obi, int depth)
{
    float lod_near = 0.0f, lod_far = 0.0f;
    if (GVI_obd_is_valid(obi->obd)) GVI_obd_inq_lod(obi->obd, &lod_near, &lod_far);
    // Each depth level indents two spaces; the handle prints as hex of at least eight digits, and
    // an invalid definition shows level-of-detail distances of 0.
    fprintf(out, "%*s%s 0x%8.8" PRIxPTR " pos=(%g,%g,%g) rot=(%g,%g,%g) lod_near/far=(%g,%g)", depth * 2, "",
            obi->name_len ? obi->name : "<null>", (uintptr_t)obi, obi->position[0], obi->position[1],
            obi->position[2], obi->rotation[0], obi->rotation[1], obi->rotation[2], lod_near, lod_far);
    if (obi->sim_routine) fprintf(out, " (sim routine at %p)", (void *)obi->sim_routine);
    if (bad_links(obi)) fprintf(out, " BADLINKS");
    fputc('\n', out);
}

void print_tree(FILE *out, GV_Obi *obi, int depth)
{
    print_line(out, obi, depth);
    for (GV_Obi *c = obi->first_child; c; c = c->next) print_tree(out, c, depth + 1);
}

} // namespace

void GVI_obi_print_tree(FILE *out, GV_Obi *obi)
{
    if (!out) out = stderr;
    if (obi) {
        if (GVI_obi_is_valid(obi)) print_tree(out, obi, 0);
        return;
    }
    GV_Obi *root = nullptr;
    // A null obi walks every root from the first through root_next.
    for (GV_obi_inq_first(&root); root; root = root->root_next) print_tree(out, root, 0);
}

int GVI_obi_get_path(GV_Obi *obi, char *buf, size_t size, int *truncated)
{
    if (truncated) *truncated = 0;
    if (buf && size) buf[0] = '\0';
    std::vector<const GV_Obi *> chain;
    // The chain runs leaf to root; a null obi or any invalid instance on the way gives -1 with buf
    // already emptied.
    for (const GV_Obi *n = obi; n; n = n->parent) {
        if (!GVI_obi_is_valid(n)) return -1;
        chain.push_back(n);
    }
    if (chain.empty()) return -1;
    std::string path;
    for (size_t i = chain.size(); i-- > 0;) {
        path.append(chain[i]->name, chain[i]->name_len);
        if (i) path += '/';
    }
    // Without a buffer only the full length returns, so callers can size one.
    if (!buf || !size) return (int)path.size();
    size_t n = path.size();
    // Example: size 5 and path "ROOT/child" copy "ROOT", set *truncated and return 4.
    if (n > size - 1) {
        n = size - 1;
        if (truncated) *truncated = 1;
    }
    memcpy(buf, path.data(), n);
    buf[n] = '\0';
    return (int)n;
}

int GVI_obi_print_path(FILE *out, GV_Obi *obi)
{
    // Room for PRINT_PATH_MAX characters and the zero; a longer path prints cut, after a warning.
    char path[PRINT_PATH_MAX + 1];
    int truncated = 0;
    int n = GVI_obi_get_path(obi, path, sizeof path, &truncated);
    if (n < 0) {
        fprintf(stderr, "GVI_obi_print_path: error getting name\n");
        return -1;
    }
    if (truncated) fprintf(stderr, "GVI_obi_print_path: name truncated\n");
    fprintf(out ? out : stderr, "%.*s\n", n, path);
    return 0;
}
