// The generated tree in memory (path -> bytes) and the adapters from the
// generator's own forms (models, canvases, samples) to the byte-level
// writers of formats/. Nothing here knows a byte layout itself.
#pragma once
#include "tools/contentgen/mesh.h"
#include "tools/contentgen/raster.h"

#include "formats/openflight.h"
#include "formats/tdf.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace cg {

struct Tree {
    std::map<std::string, std::vector<uint8_t>> files;   // "junk/misl.flt" -> bytes
    std::set<std::string> only;                          // directories asked for; empty = all
    std::vector<std::string> errors;                     // writer failures
    std::map<std::string, long> triangles;               // per model file, for the report

    bool wants(const std::string &dir) const { return only.empty() || only.count(dir) != 0; }
    void put(const std::string &path, std::vector<uint8_t> bytes);
    void put_text(const std::string &path, const std::string &text);
};

// OpenFlight form of a model: axis map (x, y, z) -> (x, -z, y), positions
// quantised to 1/64, a colour palette of the face colours, every face with
// both its packed colour and the matching colour code.
FltFile model_to_flt(const Model &m);
void put_flt(Tree &t, const std::string &path, const Model &m);

// SGI image (verbatim) of a canvas with 1 to 4 components.
void put_sgi(Tree &t, const std::string &path, const Canvas &c, int components);
// 3DF texture of a canvas in "rgb565", "argb1555" or "argb4444" (dithered).
std::vector<uint8_t> encode_3df(Tree &t, const std::string &path, const Canvas &c, const char *format);
void put_3df(Tree &t, const std::string &path, const Canvas &c, const char *format);
// 16-bit PCM wave.
void put_wave(Tree &t, const std::string &path, const std::vector<int16_t> &samples, int channels, int rate);

} // namespace cg
