// Helpers of the media tests: a temporary directory, SGI and 3DF fixture
// files written by the project's own codecs, and a textured square drawn over
// the whole window and read back.
#pragma once
#include <GL/gl.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/media/texture.h"
#include "engine/render/sgl.h"
#include "formats/sgi.h"
#include "formats/tdf.h"

struct MediaTempDir {
    std::filesystem::path path;
    explicit MediaTempDir(const char *tag)
        : path(std::filesystem::temp_directory_path() / (std::string(tag) + "_" + std::to_string(getpid())))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~MediaTempDir() { std::filesystem::remove_all(path); }
    std::string file(const std::string &name) const { return (path / name).string(); }
};

inline void media_write_bytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream(path, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

inline std::vector<uint8_t> media_read_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Writes an SGI file of `channels` interleaved 8-bit components (rows bottom
// to top) with the project's writer.
inline void media_write_sgi(const std::string &path, int width, int height, int channels,
                            const std::vector<uint8_t> &pixels, bool rle = false, int bpc = 1)
{
    SgiImage img;
    img.width = width;
    img.height = height;
    img.channels = channels;
    img.pixels = pixels;
    std::vector<uint8_t> bytes;
    sgi_write(img, SgiWriteOptions{rle, bpc}, &bytes, nullptr);
    media_write_bytes(path, bytes);
}

// An image of one colour.
inline std::vector<uint8_t> media_solid(int width, int height, std::vector<uint8_t> pixel)
{
    std::vector<uint8_t> out;
    out.reserve((size_t)width * height * pixel.size());
    for (int i = 0; i < width * height; i++) out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

// Draws the texture over the whole window (texture coordinates 0..1, white)
// on black and returns the RGBA pixel at window pixel (x, y), origin lower left.
inline std::vector<uint8_t> media_draw_and_sample(GV_Txr *txr, const std::vector<std::pair<int, int>> &points)
{
    sgl::glViewport(0, 0, 640, 480);
    sgl::glDisable(GL_DEPTH_TEST);
    sgl::glDisable(GL_LIGHTING);
    sgl::glDisable(GL_BLEND);
    sgl::glDisable(GL_CULL_FACE);
    sgl::glClearColor(0, 0, 0, 1);
    sgl::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sgl::glMatrixMode(GL_PROJECTION);
    sgl::glLoadIdentity();
    sgl::glMatrixMode(GL_MODELVIEW);
    sgl::glLoadIdentity();
    GV_txr_set_current(txr);
    sgl::glColor4f(1, 1, 1, 1);
    sgl::glBegin(GL_QUADS);
    sgl::glTexCoord2f(0, 0);
    sgl::glVertex3f(-1, -1, 0);
    sgl::glTexCoord2f(1, 0);
    sgl::glVertex3f(1, -1, 0);
    sgl::glTexCoord2f(1, 1);
    sgl::glVertex3f(1, 1, 0);
    sgl::glTexCoord2f(0, 1);
    sgl::glVertex3f(-1, 1, 0);
    sgl::glEnd();
    GV_txr_set_current(nullptr);
    sgl::glFinish();
    std::vector<uint8_t> out;
    for (auto [x, y] : points) {
        uint8_t px[4];
        ::glReadBuffer(GL_BACK);
        ::glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        out.insert(out.end(), px, px + 4);
    }
    return out;
}
