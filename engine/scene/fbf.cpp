/*
 * Manages frame-buffer formats, each bound to one graphics board. The board number is the format's
 * creation index, up to GV_FBF_MAX_BOARDS. A board is opened the first time its format is applied
 * to a channel or drawn, and opening records the format as the board's owner and adopts the size
 * the hardware reports. Each frame, GVI_fbf_draw_all draws the parentless channels attached to
 * each format, whose children follow through channel drawing. It can then call a hook and swap
 * that format's buffers. Channels are linked to formats from here through GVI_chn_set_format and
 * found by scanning the channel list.
 */
#include "engine/scene/fbf.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/kind.h"
#include "engine/core/message.h"
#include "engine/core/sys.h"
#include "engine/render/hw.h"
#include "engine/scene/channel.h"

// width and height start at the default resolution and are replaced by the hardware's values once
// the board opens.
struct GV_Fbf {
    uint32_t tag;
    int board;
    int opened;
    int width, height;
    float aspect;
};

namespace {

struct FbfModule {
    std::vector<GV_Fbf *> formats;
    int board_count = 1;
    // board_count is limited to GV_FBF_MAX_BOARDS, and board_owner holds the format that opened
    // each board.
    GV_Fbf *board_owner[GV_FBF_MAX_BOARDS] = {};
};
FbfModule g_fbf;

bool valid(const GV_Fbf *fbf) { return GVI_kind_is(fbf, GV_KIND_FBF); }

bool has_channels(const GV_Fbf *fbf)
{
    for (int i = 0; i < GVI_chn_count(); i++)
        if (GVI_chn_format(GVI_chn_at(i)) == fbf) return true;
    return false;
}

// Opens at most once per format. It fails for a board number the hardware lacks, or one already
// owned by another format.
int open_board(GV_Fbf *fbf)
{
    if (fbf->opened) return 0;
    if (fbf->board < 0 || fbf->board >= g_fbf.board_count) return -1;
    if (g_fbf.board_owner[fbf->board] && g_fbf.board_owner[fbf->board] != fbf) return -1;
    if (GVL_hw_open_board(fbf->board, fbf->width, fbf->height) != 0) return -1;
    const GVL_HwInfo &hw = GVL_hw_inq_info();
    fbf->width = hw.width;
    fbf->height = hw.height;
    g_fbf.board_owner[fbf->board] = fbf;
    fbf->opened = 1;
    return 0;
}

} // namespace

void GVI_fbf_init()
{
    for (GV_Fbf *f : g_fbf.formats) {
        f->tag = 0;
        delete f;
    }
    g_fbf.formats.clear();
    memset(g_fbf.board_owner, 0, sizeof g_fbf.board_owner);
    // Without a hardware context, one board is assumed.
    int boards = GVL_hw_context_open() ? GVL_hw_inq_info().board_count : 1;
    g_fbf.board_count = boards < GV_FBF_MAX_BOARDS ? boards : GV_FBF_MAX_BOARDS;
}

int GV_fbf_create(GV_Fbf **fbf)
{
    if (!fbf) return GVI_refuse(__func__, "fbf is null");
    *fbf = nullptr;
    // GV_ENV_FBF_RESOLUTION, else the default resolution (a refused value
    // was reported when the settings were read).
    int width, height;
    GVL_hw_default_resolution(&width, &height);
    // The nth format created gets board n, so creation fails once every board number is taken.
    int board = (int)g_fbf.formats.size();
    if (board >= GV_FBF_MAX_BOARDS) return GVI_refuse(__func__, "all 8 boards have a format");
    auto *f = new GV_Fbf();
    f->tag = GV_KIND_FBF;
    f->board = board;
    f->width = width;
    f->height = height;
    f->aspect = (float)width / (float)height;
    g_fbf.formats.push_back(f);
    *fbf = f;
    return 0;
}

int GV_fbf_apply(GV_Fbf *fbf, GV_Chn *chn)
{
    if (!valid(fbf)) return GVI_refuse(__func__, "fbf is not a frame-buffer format");
    if (!chn) return GVI_refuse(__func__, "chn is null");
    if (open_board(fbf) != 0) return GVI_refuse(__func__, "its board cannot be opened");
    GVI_chn_set_format(chn, fbf);
    return 0;
}

int GV_fbf_inq_size(GV_Fbf *fbf, int *width, int *height)
{
    if (!valid(fbf)) return GVI_refuse(__func__, "fbf is not a frame-buffer format");
    if (width) *width = fbf->width;
    if (height) *height = fbf->height;
    return 0;
}

int GVI_fbf_count() { return (int)g_fbf.formats.size(); }

void GVI_fbf_draw_all(bool swap_after_draw, void (*before_swap)())
{
    for (GV_Fbf *f : g_fbf.formats) {
        // Formats with no channels, or whose board will not open, are skipped, and nothing is
        // swapped for them.
        if (!has_channels(f) || open_board(f) != 0) continue;
        if (f->aspect <= 0.0f) f->aspect = (float)f->width / (float)f->height;
        for (int i = 0; i < GVI_chn_count(); i++) {
            GV_Chn *c = GVI_chn_at(i);
            // Only parentless channels are drawn here; draw_channel recurses into their children.
            if (GVI_chn_format(c) == f && !GVI_chn_parent(c)) GVI_chn_draw(c, f->width, f->height);
        }
        if (swap_after_draw) {
            if (before_swap) before_swap();
            GVL_hw_swap();
            GVI_sys_statistics()[GV_STAT_SWAPS]++;
        }
    }
}
