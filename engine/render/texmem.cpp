/*
 * Keeps each board's texture memory accounts without touching GL. Each (texture id, level)
 * placement gets a power-of-two block. The block is taken first from the list of released blocks
 * of its class, otherwise from the unused space above top. Released blocks go back to their class
 * list and are never merged or split, so GVL_texmem_init must set the board sizes before any
 * placement can succeed.
 */
#include "engine/render/texmem.h"

#include <GL/gl.h>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/message.h"

namespace {

constexpr int kMaxBoards = 8;
constexpr int kClassCount = 32;

struct Block {
    size_t offset;
    int size_class;
};

struct Board {
    size_t total = 0;
    size_t top = 0;                               // memory below top has been handed out
    std::vector<size_t> free_blocks[kClassCount]; // offsets of released blocks per class
    std::map<std::pair<unsigned, int>, Block> placed;  // (texture id, level) -> block
};

struct TexmemState {
    Board boards[kMaxBoards];
};
TexmemState g_texmem;

// Picks the smallest class whose block holds bytes, from 8 up to 31: 300 bytes give class 9 (512),
// and anything up to 256 gives class 8.
int class_of(size_t bytes)
{
    int c = 8;  // smallest block 256 bytes
    while (c < kClassCount - 1 && ((size_t)1 << c) < bytes) c++;
    return c;
}

Board *board_at(int board) { return (board >= 0 && board < kMaxBoards) ? &g_texmem.boards[board] : nullptr; }

void release_block(Board &b, const Block &block) { b.free_blocks[block.size_class].push_back(block.offset); }

} // namespace

void GVL_texmem_init(size_t bytes_per_board)
{
    for (Board &b : g_texmem.boards) {
        b = Board();
        b.total = bytes_per_board;
    }
}

int GVL_texmem_place(int board, unsigned id, int level, size_t bytes)
{
    Board *b = board_at(board);
    if (!b) return -1;
    auto key = std::make_pair(id, level);
    // The old block is released before allocating, so a same-size replacement can take back its
    // own block.
    auto old = b->placed.find(key);
    if (old != b->placed.end()) {
        release_block(*b, old->second);
        b->placed.erase(old);
    }
    int c = class_of(bytes);
    size_t size = (size_t)1 << c;
    Block block{0, c};
    if (!b->free_blocks[c].empty()) {
        block.offset = b->free_blocks[c].back();
        b->free_blocks[c].pop_back();
    } else if (b->top + size <= b->total) {
        block.offset = b->top;
        b->top += size;
    } else {
        fprintf(stderr, "%s: glTexImage2D: internal error -- texture image memory exceeded\n",
                G_ENGINE_NAME);
        return -1;
    }
    b->placed[key] = block;
    return 0;
}

void GVL_texmem_release(int board, unsigned id)
{
    Board *b = board_at(board);
    if (!b) return;
    // The map sorts by id then level, so all levels of id sit together starting at this key.
    auto it = b->placed.lower_bound(std::make_pair(id, -1));
    while (it != b->placed.end() && it->first.first == id) {
        release_block(*b, it->second);
        it = b->placed.erase(it);
    }
}

size_t GVL_texmem_inq_free(int board)
{
    Board *b = board_at(board);
    if (!b) return 0;
    size_t free_bytes = b->total - b->top;
    // Scattered free blocks are counted too, so a single request of this size may still fail.
    for (int c = 0; c < kClassCount; c++) free_bytes += b->free_blocks[c].size() * ((size_t)1 << c);
    return free_bytes;
}

size_t GVL_texmem_inq_total(int board)
{
    Board *b = board_at(board);
    return b ? b->total : 0;
}

int GVL_texmem_texel_bytes(int internal_format)
{
    // The board keeps 8-bit single-channel texels and 16-bit texels otherwise.
    switch (internal_format) {
    // 1 is the one-component count that glTexImage2D also accepts as an internal format.
    case 1:
    case GL_LUMINANCE:
    case GL_LUMINANCE4:
    case GL_LUMINANCE8:
    case GL_ALPHA:
    case GL_ALPHA8:
    case GL_INTENSITY:
    case GL_INTENSITY8:
    case GL_LUMINANCE4_ALPHA4:
        return 1;
    default:
        return 2;
    }
}
