/*
 * Imports each model file through the command language into a definition, measures it and prints
 * definition trees. viewer_import_models loads banks first, then builds an import command with a
 * unique name for each model file, takes the returned definition and measures it through a
 * temporary instance. The print functions walk the definition tree depth-first.
 */
#include "tools/gvview/models.h"

#include <set>

#include "engine/cmd/cms.h"
#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/readers/model.h"
#include "engine/readers/readers.h"
#include "engine/scene/geometry.h"
#include "tools/gvview/banks.h"

namespace {

// Names stay unique so that each file is a definition of its own.
std::string unique_name(std::string name, std::set<std::string> &taken)
{
    // Appends _2, _3 and so on until the name is unused: two files both rooted TANK become TANK
    // and TANK_2.
    std::string candidate = name;
    for (int n = 2; taken.count(candidate); n++) candidate = name + "_" + std::to_string(n);
    taken.insert(candidate);
    return candidate;
}

void measure(ViewerModel &m)
{
    GV_obd_inq_statistic(m.obd, GV_RDR_STAT_TRIANGLES, &m.triangles);
    GV_Obi *obi = nullptr;
    // Bounds need an instance; if none can be made, the bounds keep their zeros and has_bounds
    // stays false.
    if (GV_obi_create(m.obd, &obi) != 0) return;
    int status = -1;
    GV_obi_inq_bounding_box(obi, m.bounds, &status);
    m.has_bounds = status == 0;
    // An unreadable box is zeroed, so placement works from zeros and --info prints zeros.
    if (!m.has_bounds)
        for (float &b : m.bounds) b = 0;
    GV_obi_free(obi);
}

void print_tree(FILE *out, GV_Obd *obd, int depth)
{
    fprintf(out, "%*s%s triangles=%d\n", depth * 2, "", GVI_obd_name(obd), viewer_own_triangles(obd));
    for (GV_Obd *c = GVI_obd_first_child(obd); c; c = GVI_obd_next_sibling(c)) print_tree(out, c, depth + 1);
}

void print_paths(FILE *out, GV_Obd *obd, const std::string &prefix)
{
    // Joins definition names with /, giving TANK and then TANK/trt.
    std::string path = prefix.empty() ? GVI_obd_name(obd) : prefix + "/" + GVI_obd_name(obd);
    int total = 0;
    GV_obd_inq_statistic(obd, GV_RDR_STAT_TRIANGLES, &total);
    fprintf(out, "%s triangles=%d (with parts %d)\n", path.c_str(), viewer_own_triangles(obd), total);
    for (GV_Obd *c = GVI_obd_first_child(obd); c; c = GVI_obd_next_sibling(c)) print_paths(out, c, path);
}

} // namespace

int viewer_own_triangles(GV_Obd *obd)
{
    GV_Geometry *g = GVI_obd_geometry(obd);
    return g ? g->triangle_count : 0;
}

bool viewer_import_models(const ViewerOptions &options, std::vector<ViewerModel> &models)
{
    bool ok = true;
    std::set<std::string> taken;
    // Banks first: the models' texture palettes may name their textures.
    for (const std::string &file : options.files)
        if (viewer_is_bank(file) && viewer_load_bank(file) < 0) ok = false;
    for (const std::string &file : options.files) {
        if (viewer_is_image(file) || viewer_is_bank(file)) continue;
        ViewerModel m;
        m.file = file;
        // name= goes only to the model added while the list is still empty; the others use the
        // file root, and an empty result falls back to MODEL.
        std::string wanted = models.empty() && !options.name.empty() ? options.name : rdr_file_root(file);
        m.name = unique_name(wanted.empty() ? "MODEL" : wanted, taken);
        std::string command = "import file=" + file + " name=" + m.name + options.import_options;
        void *handle = nullptr;
        // A nonzero status or a missing handle counts as failure: the file is reported and
        // skipped, and the other files still import.
        if (GVI_cms_execute(command.c_str(), &handle) != 0 || !handle) {
            fprintf(stderr, "gvview: cannot import %s\n", file.c_str());
            ok = false;
            continue;
        }
        m.obd = static_cast<GV_Obd *>(handle);
        measure(m);
        models.push_back(m);
    }
    return ok;
}

void viewer_print_info(FILE *out, const ViewerModel &m)
{
    print_tree(out, m.obd, 0);
    fprintf(out, "triangles %d bounds %g %g %g %g %g %g\n", m.triangles, m.bounds[0], m.bounds[1], m.bounds[2],
            m.bounds[3], m.bounds[4], m.bounds[5]);
}

void viewer_print_paths(FILE *out, const ViewerModel &m) { print_paths(out, m.obd, ""); }
