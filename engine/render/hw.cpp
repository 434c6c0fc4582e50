/*
 * Owns the single GL window and context through one global HwState. GVL_hw_open_context opens the
 * window, fetches optional GL entry points, records implementation limits, then applies the
 * hardware settings. Each frame ends with GVL_hw_finish_picture, which applies gamma once, then
 * GVL_hw_swap, which paces swaps by refresh rate and by GPU fences. GVL_hw_shutdown clears all
 * state except the generation counter, so the context can be opened again.
 */
#include "engine/render/hw.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>
#include <thread>

#include "engine/core/settings.h"
#include "engine/render/mesh.h"
#include "engine/render/sgl.h"
#include "engine/render/texmem.h"
#include "engine/render/trace.h"
#include "platform/window.h"

namespace {

// GL 2.0 and sync entry points, fetched at run time.
struct GlExtra {
    // Any entry point the driver lacks stays null. Gamma needs CreateShader and UseProgram, and
    // fence pacing needs all four sync functions.
    PFNGLCREATESHADERPROC CreateShader;
    PFNGLSHADERSOURCEPROC ShaderSource;
    PFNGLCOMPILESHADERPROC CompileShader;
    PFNGLCREATEPROGRAMPROC CreateProgram;
    PFNGLATTACHSHADERPROC AttachShader;
    PFNGLLINKPROGRAMPROC LinkProgram;
    PFNGLUSEPROGRAMPROC UseProgram;
    PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
    PFNGLUNIFORM1FPROC Uniform1f;
    PFNGLUNIFORM1IPROC Uniform1i;
    PFNGLFENCESYNCPROC FenceSync;
    PFNGLCLIENTWAITSYNCPROC ClientWaitSync;
    PFNGLGETSYNCIVPROC GetSynciv;
    PFNGLDELETESYNCPROC DeleteSync;
};

struct HwState {
    bool open = false;
    GVL_HwInfo info = {};
    GlExtra gl = {};
    bool single_buffer = false;
    int refresh = 0;                    // swaps per second at most, 0 = unpaced
    std::chrono::steady_clock::time_point last_swap;
    std::deque<GLsync> pending;         // one fence per swap not yet finished
    float gamma = 1.0f;
    GLuint gamma_program = 0;
    GLuint gamma_texture = 0;
    int gamma_tex_w = 0, gamma_tex_h = 0;
    // Set by GVL_hw_open_board; stays -1 until a board is opened.
    int board_opened = -1;
    // True between the gamma pass and the next swap; prevents applying gamma twice to one frame.
    bool picture_finished = false;
    int generation = 0;                 // contexts opened so far
};
HwState g_hw;

template <typename T> void load(T &fn, const char *name) { fn = (T)SDL_GL_GetProcAddress(name); }

void load_extra()
{
    GlExtra &g = g_hw.gl;
    load(g.CreateShader, "glCreateShader");
    load(g.ShaderSource, "glShaderSource");
    load(g.CompileShader, "glCompileShader");
    load(g.CreateProgram, "glCreateProgram");
    load(g.AttachShader, "glAttachShader");
    load(g.LinkProgram, "glLinkProgram");
    load(g.UseProgram, "glUseProgram");
    load(g.GetUniformLocation, "glGetUniformLocation");
    load(g.Uniform1f, "glUniform1f");
    load(g.Uniform1i, "glUniform1i");
    load(g.FenceSync, "glFenceSync");
    load(g.ClientWaitSync, "glClientWaitSync");
    load(g.GetSynciv, "glGetSynciv");
    load(g.DeleteSync, "glDeleteSync");
}

void copy_string(char *dst, size_t n, const GLubyte *src)
{
    snprintf(dst, n, "%s", src ? (const char *)src : "");
}

void read_info()
{
    GVL_HwInfo &i = g_hw.info;
    copy_string(i.vendor, sizeof i.vendor, ::glGetString(GL_VENDOR));
    copy_string(i.renderer, sizeof i.renderer, ::glGetString(GL_RENDERER));
    copy_string(i.version, sizeof i.version, ::glGetString(GL_VERSION));
    GLint v = 0;
    ::glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
    i.max_texture_size = v;
    ::glGetIntegerv(GL_MAX_LIGHTS, &v);
    i.max_lights = v;
    ::glGetIntegerv(GL_MAX_TEXTURE_UNITS, &v);
    // Reports at least one texture unit even when the query gives 0.
    i.texture_units = v > 0 ? v : 1;
    GLuint probe = 0;
    ::glGenTextures(1, &probe);
    i.texture_objects = probe != 0;
    if (probe) ::glDeleteTextures(1, &probe);
    // Makes GVL_hw_open_board accept only board 0.
    i.board_count = 1;  // one GL context stands for one board
}

// The hardware variables read when the context opens.
void read_hardware_env()
{
    g_hw.gamma = (float)GV_setting_real(GVS_GAMMA);
    if (GV_setting_int(GVS_TEXTURE_ONE_TMU_EACH))
        fprintf(stderr, "GVI_sgl_init_hw: textures forced to reside in a single TMU each\n");
    if (GV_setting_int(GVS_MIPMAP_DITHER)) ::glEnable(GL_DITHER);
    else ::glDisable(GL_DITHER);
    g_hw.refresh = GV_setting_int(GVS_REFRESH_DEFAULT);
    // A TMU count that was given replaces the queried count only when it is positive and
    // different.
    int tmu = GV_setting_given(GVS_GLIDE_TMU_COUNT) ? GV_setting_int(GVS_GLIDE_TMU_COUNT) : g_hw.info.texture_units;
    if (tmu != g_hw.info.texture_units && tmu > 0) {
        fprintf(stderr, "GVI_sgl_init_hw: TMU count forced from %d to %d\n", g_hw.info.texture_units, tmu);
        g_hw.info.texture_units = tmu;
    }
    int tmu_min = GV_setting_int(GVS_GLIDE_TMU_MIN);
    if (tmu_min > 0) fprintf(stderr, "GVI_sgl_init_hw: TMU min forced to %d\n", tmu_min);
    GVL_sgl_set_vertex_pooling(GV_setting_int(GVS_SGL_VERTEX_POOLING) != 0);
    int megabytes = GV_setting_int(GVS_TEXTURE_MEMORY);
    // A non-positive texture-memory setting falls back to 64 MB, which is 64 << 20 = 67108864
    // bytes.
    GVL_texmem_init((size_t)(megabytes > 0 ? megabytes : 64) << 20);
    if (GV_setting_int(GVS_DUMP_CONFIG)) GVL_sgl_dump_3dfx();
}

const char *kGammaShader =
    "#version 120\n"
    "uniform sampler2D frame;\n"
    "uniform float inverse_gamma;\n"
    "void main() {\n"
    "  vec4 c = texture2D(frame, gl_TexCoord[0].st);\n"
    "  gl_FragColor = vec4(pow(c.rgb, vec3(inverse_gamma)), 1.0);\n"
    "}\n";

bool make_gamma_program()
{
    GlExtra &g = g_hw.gl;
    // Returns true once a program object exists, so a later frame does not build it again.
    if (!g.CreateShader || !g.UseProgram) return false;
    GLuint shader = g.CreateShader(GL_FRAGMENT_SHADER);
    g.ShaderSource(shader, 1, &kGammaShader, nullptr);
    g.CompileShader(shader);
    g_hw.gamma_program = g.CreateProgram();
    g.AttachShader(g_hw.gamma_program, shader);
    g.LinkProgram(g_hw.gamma_program);
    return true;
}

// Gamma is applied to the finished picture: the back buffer is copied into a
// texture and drawn back through a small shader.
void apply_gamma()
{
    // Gamma within 1e-4 of 1, or zero or negative, skips the pass entirely.
    if (std::fabs(g_hw.gamma - 1.0f) < 1e-4f || g_hw.gamma <= 0.0f) return;
    if (!g_hw.gamma_program && !make_gamma_program()) return;
    int w = g_hw.info.width, h = g_hw.info.height;
    ::glPushAttrib(GL_TEXTURE_BIT);
    if (!g_hw.gamma_texture) ::glGenTextures(1, &g_hw.gamma_texture);
    ::glBindTexture(GL_TEXTURE_2D, g_hw.gamma_texture);
    // The copy texture is reallocated only when the window size changes.
    if (g_hw.gamma_tex_w != w || g_hw.gamma_tex_h != h) {
        ::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        g_hw.gamma_tex_w = w;
        g_hw.gamma_tex_h = h;
    }
    ::glReadBuffer(GL_BACK);
    ::glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    GlExtra &g = g_hw.gl;
    g.UseProgram(g_hw.gamma_program);
    g.Uniform1i(g.GetUniformLocation(g_hw.gamma_program, "frame"), 0);
    // The shader raises each channel to 1/gamma and forces alpha to 1. With gamma 2, 0.25 becomes
    // 0.5.
    g.Uniform1f(g.GetUniformLocation(g_hw.gamma_program, "inverse_gamma"), 1.0f / g_hw.gamma);
    GVL_hw_cover_window(1.0f, 1.0f, false);
    g.UseProgram(0);
    ::glPopAttrib();
}

// Retires signalled fences from the oldest end, stopping at the first unsignalled one, and returns
// how many remain.
int count_pending()
{
    GlExtra &g = g_hw.gl;
    while (!g_hw.pending.empty()) {
        GLint status = GL_UNSIGNALED;
        g.GetSynciv(g_hw.pending.front(), GL_SYNC_STATUS, 1, nullptr, &status);
        if (status != GL_SIGNALED) break;
        g.DeleteSync(g_hw.pending.front());
        g_hw.pending.pop_front();
    }
    return (int)g_hw.pending.size();
}

} // namespace

// Draws one textured quad from -1 to 1 with identity matrices, so it fills the viewport. s_max and
// t_max pick how much of the bound texture is shown.
void GVL_hw_cover_window(float s_max, float t_max, bool alpha_cut)
{
    // Pooled geometry is drawn first, before its state is changed.
    GVL_sgl_flush_pool();
    ::glPushAttrib(GL_ALL_ATTRIB_BITS);
    ::glDisable(GL_DEPTH_TEST);
    ::glDisable(GL_SCISSOR_TEST);
    ::glDisable(GL_BLEND);
    ::glDisable(GL_LIGHTING);
    ::glDisable(GL_FOG);
    ::glDisable(GL_CULL_FACE);
    // With alpha_cut, only texels whose alpha is above 0.5 are written.
    if (alpha_cut) {
        ::glEnable(GL_ALPHA_TEST);
        ::glAlphaFunc(GL_GREATER, 0.5f);
    } else {
        ::glDisable(GL_ALPHA_TEST);
    }
    ::glEnable(GL_TEXTURE_2D);
    ::glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    ::glViewport(0, 0, g_hw.info.width, g_hw.info.height);
    ::glMatrixMode(GL_PROJECTION);
    ::glPushMatrix();
    ::glLoadIdentity();
    ::glMatrixMode(GL_MODELVIEW);
    ::glPushMatrix();
    ::glLoadIdentity();
    ::glBegin(GL_QUADS);
    ::glTexCoord2f(0, 0);
    ::glVertex2f(-1, -1);
    ::glTexCoord2f(s_max, 0);
    ::glVertex2f(1, -1);
    ::glTexCoord2f(s_max, t_max);
    ::glVertex2f(1, 1);
    ::glTexCoord2f(0, t_max);
    ::glVertex2f(-1, 1);
    ::glEnd();
    ::glPopMatrix();
    ::glMatrixMode(GL_PROJECTION);
    ::glPopMatrix();
    ::glMatrixMode(GL_MODELVIEW);
    ::glPopAttrib();
    // Resets the sgl layer's state after the direct GL calls above.
    GVL_sgl_reset_state();
}

// 640 by 480 unless a resolution pair is given. The FBF setting is checked first, and the first
// one given wins.
void GVL_hw_default_resolution(int *width, int *height)
{
    *width = 640;
    *height = 480;
    for (GV_Setting setting : {GVS_FBF_RESOLUTION, GVS_RESOLUTION_DEFAULT}) {
        int w, h;
        if (GV_setting_pair(setting, &w, &h)) {
            *width = w;
            *height = h;
            return;
        }
    }
}

int GVL_hw_open_context()
{
    // Idempotent. A second call returns 0 without reopening.
    if (g_hw.open) return 0;
    bool headless = GV_setting_int(GVS_HEADLESS) != 0;
    // Without a display and not headless, the process exits with status 1 rather than returning an
    // error.
    if (!headless && !GVP_display_available()) {
        fprintf(stderr, "volo: no display to open a window on; set GV_ENV_HEADLESS=1 to run off-screen\n");
        fflush(stderr);
        exit(1);
    }
    GVL_trace_init_from_env();
    g_hw.single_buffer = GV_setting_int(GVS_SINGLE_BUFFER) != 0;
    int w, h;
    GVL_hw_default_resolution(&w, &h);
    if (GVP_win_open(w, h, headless, !g_hw.single_buffer) != 0) {
        fprintf(stderr, "GVI_sgl_init_hw: grSstWinOpen failed!\n");
        fprintf(stderr, "GVI_sgl_init_hw: %s\n", GVP_win_last_error());
        return -1;
    }
    // Vertical sync is off when headless and on otherwise.
    GVP_win_set_vsync(headless ? 0 : 1);
    g_hw.open = true;
    g_hw.generation++;
    load_extra();
    read_info();
    // The size actually obtained is read back, which may differ from the size requested.
    GVP_win_inq_size(&g_hw.info.width, &g_hw.info.height);
    GVL_sgl_set_window_size(g_hw.info.width, g_hw.info.height);
    // Runs after read_info, because the TMU override compares against the queried unit count.
    read_hardware_env();
    ::glViewport(0, 0, g_hw.info.width, g_hw.info.height);
    ::glEnable(GL_DEPTH_TEST);
    g_hw.last_swap = std::chrono::steady_clock::now();
    return 0;
}

bool GVL_hw_context_open() { return g_hw.open; }

int GVL_hw_inq_context_generation() { return g_hw.generation; }

const GVL_HwInfo &GVL_hw_inq_info() { return g_hw.info; }

bool GVL_hw_has_extension(const char *name)
{
    const char *list = (const char *)sgl::glGetString(GL_EXTENSIONS);
    size_t n = strlen(name);
    // Accepts only whole space-separated tokens. "GL_EXT_texture" found inside
    // "GL_EXT_texture_object" is rejected because '_' follows it, and the search moves on by the
    // name's length.
    for (const char *p = list; (p = strstr(p, name)) != nullptr; p += n) {
        bool starts = p == list || p[-1] == ' ';
        bool ends = p[n] == '\0' || p[n] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

int GVL_hw_open_board(int board, int width, int height)
{
    // Fails when no context is open or the board index is outside 0..board_count-1.
    if (!g_hw.open || board < 0 || board >= g_hw.info.board_count) return -1;
    GVP_win_set_size(width, height);
    GVP_win_inq_size(&g_hw.info.width, &g_hw.info.height);
    GVL_sgl_set_window_size(g_hw.info.width, g_hw.info.height);
    ::glViewport(0, 0, g_hw.info.width, g_hw.info.height);
    g_hw.board_opened = board;
    return 0;
}

void GVL_hw_read_back(unsigned char *rgba, int width, int height)
{
    GVL_sgl_flush_pool();
    ::glPixelStorei(GL_PACK_ALIGNMENT, 1);
    ::glReadBuffer(g_hw.single_buffer ? GL_FRONT : GL_BACK);
    ::glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // GL rows run bottom to top; images run top to bottom.
    size_t row = (size_t)width * 4;
    std::vector<unsigned char> tmp(row);
    // Swaps row y with row height-1-y. For a height of 3, rows 0 and 2 are exchanged and row 1
    // stays.
    for (int y = 0; y < height / 2; y++) {
        unsigned char *a = rgba + y * row, *b = rgba + (height - 1 - y) * row;
        memcpy(tmp.data(), a, row);
        memcpy(a, b, row);
        memcpy(b, tmp.data(), row);
    }
}

void GVL_hw_finish_picture()
{
    // Does nothing once the current frame has been finished, until the next swap clears the flag.
    if (!g_hw.open || g_hw.picture_finished) return;
    GVL_sgl_flush_pool();
    apply_gamma();
    g_hw.picture_finished = true;
}

void GVL_hw_swap()
{
    if (!g_hw.open) return;
    GVL_hw_finish_picture();
    GlExtra &g = g_hw.gl;
    bool fences = g.FenceSync && g.ClientWaitSync && g.GetSynciv && g.DeleteSync;
    if (fences) {
        // No more than one swap may be pending when the next one is issued.
        while (count_pending() > 1) {
            g.ClientWaitSync(g_hw.pending.front(), GL_SYNC_FLUSH_COMMANDS_BIT, 100000000);
            g.DeleteSync(g_hw.pending.front());
            g_hw.pending.pop_front();
        }
    }
    if (g_hw.refresh > 0) {
        // A refresh of 60 gives a 16666 µs period. The swap sleeps until that long after the
        // previous swap.
        auto period = std::chrono::microseconds(1000000 / g_hw.refresh);
        auto due = g_hw.last_swap + period;
        if (std::chrono::steady_clock::now() < due) std::this_thread::sleep_until(due);
    }
    if (g_hw.single_buffer) ::glFlush();
    else GVP_win_swap();
    g_hw.last_swap = std::chrono::steady_clock::now();
    g_hw.picture_finished = false;
    // The fence is placed after the swap, so it signals when the GPU has finished that frame.
    if (fences) g_hw.pending.push_back(g.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
}

int GVL_hw_inq_pending_swaps()
{
    // Reports 0 when closed or when sync objects are unavailable.
    if (!g_hw.open || !g_hw.gl.GetSynciv) return 0;
    return count_pending();
}

void GVL_hw_set_gamma(float gamma) { g_hw.gamma = gamma; }
float GVL_hw_inq_gamma() { return g_hw.gamma; }

void GVL_sgl_dump_3dfx()
{
    const GVL_HwInfo &i = g_hw.info;
    fprintf(stderr, "GVL_sgl_dump_3dfx: 3DFX configuration:\n");
    fprintf(stderr, "number of boards: %d\n", i.board_count);
    for (int b = 0; b < i.board_count; b++) {
        fprintf(stderr, "board %d:\n", b);
        fprintf(stderr, "board type: %s (%s, %s)\n", i.renderer, i.vendor, i.version);
        // An estimate from the window size at 8 bytes per pixel: 640 × 480 × 8 = 2457600 bytes,
        // printed as 2 MB.
        fprintf(stderr, "FB RAM: %d MB\n", (int)((size_t)i.width * i.height * 8 >> 20));
        fprintf(stderr, "texelFX chips: %d\n", i.texture_units);
        for (int t = 0; t < i.texture_units; t++)
            fprintf(stderr, "texelFX %d: texture RAM: %d MB, max texture size: %d\n", t,
                    (int)(GVL_texmem_inq_total(b) >> 20), i.max_texture_size);
    }
}

void GVL_hw_shutdown()
{
    if (!g_hw.open) return;
    GlExtra &g = g_hw.gl;
    while (!g_hw.pending.empty()) {
        g.DeleteSync(g_hw.pending.front());
        g_hw.pending.pop_front();
    }
    GVL_mesh_release_arrays();
    GVP_win_close();
    // The generation counter survives the reset, so each reopened context gets a new generation
    // number.
    int generation = g_hw.generation;
    g_hw = HwState();
    g_hw.generation = generation;
}
