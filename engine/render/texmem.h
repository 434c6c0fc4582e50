// Texture memory of each board, the layer's own bookkeeping: textures are
// placed in blocks grouped by power-of-two size class, freed blocks are
// reused by later textures of the same class.
#pragma once
#include <cstddef>

// Sets the memory of every board (bytes) and forgets all placements.
void GVL_texmem_init(size_t bytes_per_board);
// Places `bytes` for level `level` of texture `id` on `board`, replacing a
// previous placement of the same level. Returns 0, or -1 with the engine's
// "texture image memory exceeded" message when the board is full.
int GVL_texmem_place(int board, unsigned id, int level, size_t bytes);
// Releases every level of texture `id`.
void GVL_texmem_release(int board, unsigned id);
size_t GVL_texmem_inq_free(int board);
size_t GVL_texmem_inq_total(int board);
// Bytes a texel takes on the board for a GL internal format.
int GVL_texmem_texel_bytes(int internal_format);
