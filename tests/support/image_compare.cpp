/*
 * Reads the back buffer into an RGBA vector and compares it with a reference PNG, channel by
 * channel. Each comparison first saves the picture under the build's test-pictures folder. An
 * environment switch overwrites the reference instead of comparing. The result is an empty string
 * on a match, or else a message.
 */
#include "tests/support/image_compare.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/render/hw.h"
#include "formats/png.h"

std::vector<unsigned char> test_read_picture(int width, int height)
{
    std::vector<unsigned char> rgba((size_t)width * height * 4);
    GVL_hw_read_back(rgba.data(), width, height);
    return rgba;
}

std::string test_compare_with_reference(const std::string &data_dir, const std::string &name,
                                        const std::vector<unsigned char> &rgba, int width, int height,
                                        int tolerance, int allowed_outliers)
{
    std::filesystem::create_directories(std::string(VOLO_BINARY_DIR) + "/test-pictures");
    png_write_rgba(std::string(VOLO_BINARY_DIR) + "/test-pictures/" + name, width, height, rgba.data());
    std::string reference = data_dir + "/" + name;
    const char *update = getenv("VOLO_UPDATE_REFERENCES");
    // Only a value starting with '1' rewrites the reference, and the comparison is then skipped.
    if (update && *update == '1') {
        png_write_rgba(reference, width, height, rgba.data());
        return "";
    }
    int rw = 0, rh = 0;
    std::vector<unsigned char> ref;
    if (png_read_rgba(reference, &rw, &rh, &ref) != 0) return "cannot read reference " + reference;
    if (rw != width || rh != height) return "reference " + reference + " has another size";
    int outliers = 0, worst = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        int d = 0;
        // A pixel's difference is its largest RGB channel gap and alpha is ignored, e.g.
        // (10,200,30) against (12,190,30) gives 10.
        for (int c = 0; c < 3; c++) d = std::max(d, std::abs((int)rgba[i + c] - (int)ref[i + c]));
        worst = std::max(worst, d);
        if (d > tolerance) outliers++;
    }
    if (outliers <= allowed_outliers) return "";
    std::ostringstream out;
    out << name << ": " << outliers << " pixels differ by more than " << tolerance << " (worst " << worst << ")";
    return out.str();
}
