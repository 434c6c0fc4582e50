// gvview: the model viewer. "gvview [--info] [--one] [import options] FILE..."
// imports each model through the command language and shows it with the
// engine's run loop, or shows image files over a checkerboard. It honours
// the engine's off-screen controls (GV_ENV_HEADLESS, GV_ENV_FRAME_LIMIT,
// GV_ENV_SCREENSHOT, GV_ENV_INPUT_SCRIPT ...).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/run/loop.h"
#include "tools/gvview/banks.h"
#include "tools/gvview/image_view.h"
#include "tools/gvview/model_view.h"
#include "tools/gvview/models.h"
#include "tools/gvview/options.h"

namespace {

struct Viewer {
    ViewerOptions options;
    std::vector<ViewerModel> models;
    bool images = false;  // showing images rather than models
    int exit_code = 0;
};
Viewer g_viewer;

int parse_options(int, char **) { return 0; }  // done before the engine starts

void print_info()
{
    bool ok = viewer_import_models(g_viewer.options, g_viewer.models);
    for (const ViewerModel &m : g_viewer.models) viewer_print_info(stdout, m);
    for (const std::string &f : g_viewer.options.files)
        if (viewer_is_image(f) && !image_print_info(stdout, f)) {
            fprintf(stderr, "gvview: cannot read image %s\n", f.c_str());
            ok = false;
        }
    fflush(stdout);
    g_viewer.exit_code = ok ? 0 : 1;
}

void init()
{
    if (g_viewer.options.info) {
        print_info();
        return;
    }
    std::vector<std::string> images;
    size_t banks = 0;
    for (const std::string &f : g_viewer.options.files) {
        if (viewer_is_image(f)) images.push_back(f);
        banks += viewer_is_bank(f);
    }
    if (!images.empty() && images.size() + banks == g_viewer.options.files.size()) {
        g_viewer.images = true;
        if (!image_view_start(images)) {
            g_viewer.exit_code = 1;
            GV_sys_set_run_state(GV_RUN_STOP);
        }
        return;
    }
    if (!viewer_import_models(g_viewer.options, g_viewer.models)) g_viewer.exit_code = 1;
    model_view_start(g_viewer.options, g_viewer.models);
}

void frame()
{
    // --info needs no picture: stop after the first frame.
    if (g_viewer.options.info || (g_viewer.exit_code && g_viewer.models.empty() && !g_viewer.images)) {
        GV_sys_set_run_state(GV_RUN_STOP);
        return;
    }
    if (!g_viewer.images) model_view_frame();
}

void keyboard(int code, int value)
{
    if (g_viewer.options.info) return;
    if (g_viewer.images) image_view_key(code, value);
    else model_view_key(code, value);
}

void shutdown()
{
    if (g_viewer.images) image_view_stop();
}

const GV_Application kViewer = {parse_options, init, frame, shutdown, keyboard};

} // namespace

int main(int argc, char **argv)
{
    g_viewer.options = viewer_parse_options(argc, argv);
    if (g_viewer.options.help) {
        viewer_print_usage(stdout);
        return 0;
    }
    if (!g_viewer.options.error.empty()) {
        fprintf(stderr, "gvview: %s\n", g_viewer.options.error.c_str());
        viewer_print_usage(stderr);
        return 2;
    }
    if (g_viewer.options.info) {
        // Printing needs no window.
        setenv("GV_ENV_HEADLESS", "1", 0);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    GV_sys_set_application(&kViewer);
    GV_sys_run(argc, argv);
    return g_viewer.exit_code;
}
