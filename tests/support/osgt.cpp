/*
 * Drives the osgconv command-line tool through the shell and counts triangles in its .osgt text
 * output. A conversion runs in the input's folder and writes to a temporary file named from the
 * process id and the input stem. It reads back the output and the log, then deletes both files.
 */
#include "tests/support/osgt.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

bool osgconv_available() { return system("command -v osgconv >/dev/null 2>&1") == 0; }

static std::string read_text(const std::filesystem::path &p)
{
    std::stringstream s;
    s << std::ifstream(p).rdbuf();
    return s.str();
}

bool osgconv_to_osgt(const std::string &input, const std::string &options, std::string *osgt, std::string *log)
{
    std::filesystem::path in(input);
    std::filesystem::path out = std::filesystem::temp_directory_path() /
                                ("osgconv_" + std::to_string(getpid()) + "_" + in.stem().string() + ".osgt");
    std::filesystem::path log_file = out;
    log_file += ".log";
    std::string dir = in.has_parent_path() ? in.parent_path().string() : ".";
    std::string cmd = "cd '" + dir + "' && osgconv " + options + " '" + in.filename().string() + "' '" + out.string() +
                      "' >'" + log_file.string() + "' 2>&1";
    // A nonzero shell status counts as failure; the log is read either way so the caller can show
    // it.
    bool ok = system(cmd.c_str()) == 0;
    *log = read_text(log_file);
    *osgt = ok ? read_text(out) : std::string();
    std::filesystem::remove(out);
    std::filesystem::remove(log_file);
    return ok;
}

long osgt_triangles(const std::string &text)
{
    // Each primitive set: "Mode X" followed by "Count N" (arrays) or
    // "vector N" (elements).
    static const std::regex set(R"(Mode (\w+)\s+(?:First \d+\s+)?(?:Count|vector) (\d+))");
    long tris = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), set); it != std::sregex_iterator(); ++it) {
        std::string mode = (*it)[1];
        long n = std::stol((*it)[2]);
        // Per mode: 6 indices of TRIANGLES give 2, 8 of QUADS give 4, a strip or fan of 5 gives 3,
        // and a QUAD_STRIP of 6 gives 4; other modes, such as lines, add nothing.
        if (mode == "TRIANGLES") tris += n / 3;
        else if (mode == "QUADS") tris += n / 4 * 2;
        else if (mode == "TRIANGLE_STRIP" || mode == "TRIANGLE_FAN" || mode == "POLYGON") tris += n >= 3 ? n - 2 : 0;
        else if (mode == "QUAD_STRIP") tris += n >= 4 ? (n - 2) / 2 * 2 : 0;
    }
    return tris;
}
