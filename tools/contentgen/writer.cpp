/*
 * Generates the content tree and writes it under a root directory, skipping the run when the
 * root's manifest already names this generator. write_tree checks up_to_date, calls generate_all,
 * compares each generated file with the bytes on disk and writes only the changed ones through
 * write_file's temporary-and-rename, then rebuilds MANIFEST.txt from everything under the root
 * with manifest_of. The manifest's first line is "# contentgen " plus generator_id, the SHA-256 of
 * the running executable, so a rebuilt generator no longer matches and the next run regenerates.
 */
#include "tools/contentgen/writer.h"

#include "tools/contentgen/gen.h"
#include "tools/contentgen/sha256.h"

#include "formats/file.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace cg {

// True only when fmt_read_file reports 0; write_tree treats any failure as the file not existing
// yet.
static bool read_file(const fs::path &p, std::vector<uint8_t> *out) { return fmt_read_file(p.c_str(), out) == 0; }

// Writes through a temporary file renamed into place; on failure the
// temporary is removed and *why says what went wrong.
static bool write_file(const fs::path &p, const std::vector<uint8_t> &bytes, std::string *why) {
    fs::path tmp = p;
    tmp += ".tmp";
    {
        // The stream lives in its own block so the bytes are flushed and the file closed before
        // the rename below.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (f) f.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        if (!f) {
            *why = "cannot write " + tmp.string();
            std::error_code ignored;
            fs::remove(tmp, ignored);
            return false;
        }
    }
    std::error_code ec;
    // Replacing p with one rename means a reader sees either the old file or the complete new one.
    fs::rename(tmp, p, ec);
    if (ec) {
        *why = ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

std::string generator_id() {
    std::vector<uint8_t> self;
    // /proc/self/exe is the Linux link to the running executable; when it cannot be read the id is
    // the literal "unknown".
    if (!read_file("/proc/self/exe", &self)) return "unknown";
    return sha256_hex(self);
}

std::string manifest_of(const std::string &root) {
    std::vector<std::string> lines;
    std::error_code ec;
    // If root cannot be opened ec is set and the result is empty; non-regular entries and the
    // manifest itself are skipped.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file()) continue;
        std::string rel = fs::relative(it->path(), root).generic_string();
        if (rel == "MANIFEST.txt") continue;
        std::vector<uint8_t> bytes;
        read_file(it->path(), &bytes);
        // Each line is the forward-slash relative path, the byte count and the hex SHA-256,
        // separated by single spaces.
        lines.push_back(rel + " " + std::to_string(bytes.size()) + " " + sha256_hex(bytes));
    }
    // Lines begin with the path, so sorting orders the manifest by path and makes it independent
    // of directory iteration order.
    std::sort(lines.begin(), lines.end());
    std::string s;
    for (const std::string &l : lines) s += l + "\n";
    return s;
}

// True when the manifest at `root` was written by this generator and every
// file it lists is present with its size.
static bool up_to_date(const fs::path &root, const std::string &id) {
    std::ifstream f(root / "MANIFEST.txt");
    std::string line;
    // The header must match this generator's id exactly; a missing manifest fails here because
    // getline on an unopened stream fails.
    if (!std::getline(f, line) || line != "# contentgen " + id) return false;
    int n = 0;
    while (std::getline(f, line)) {
        std::istringstream ss(line);
        std::string path, hash;
        uintmax_t size = 0;
        // Only path and size are checked; the hash just has to be present, and any line missing a
        // field fails the whole check.
        if (!(ss >> path >> size >> hash)) return false;
        std::error_code ec;
        // A missing file sets ec, which also fails the check.
        if (fs::file_size(root / path, ec) != size || ec) return false;
        ++n;
    }
    // A manifest holding only its header counts as stale.
    return n > 0;
}

bool write_tree(const std::string &root_s, Tree &tree, bool force) {
    fs::path root(root_s);
    std::string id = generator_id();
    // A run restricted by tree.only never takes this shortcut, since the manifest describes the
    // whole tree.
    if (!force && tree.only.empty() && up_to_date(root, id)) {
        std::printf("contentgen: %s is up to date\n", root_s.c_str());
        return true;
    }
    auto t0 = std::chrono::steady_clock::now();
    generate_all(tree);
    auto t1 = std::chrono::steady_clock::now();
    for (const std::string &e : tree.errors) std::fprintf(stderr, "contentgen: %s\n", e.c_str());
    // Every error is printed first, and nothing is written when any generator reported one.
    if (!tree.errors.empty()) return false;

    std::error_code ec;
    for (const std::string &d : kDirectories)
        if (tree.wants(d)) fs::create_directories(root / d, ec);
    size_t written = 0, kept = 0, bytes = 0;
    for (auto &[path, data] : tree.files) {
        fs::path p = root / path;
        fs::create_directories(p.parent_path(), ec);
        bytes += data.size();
        std::vector<uint8_t> old;
        bool exists = read_file(p, &old);
        // junk/hof.dat is kept whenever it already exists, whatever its contents, so an existing
        // copy survives regeneration.
        if (exists && (old == data || path == "junk/hof.dat")) {
            ++kept;
            continue;
        }
        std::string why;
        if (!write_file(p, data, &why)) {
            std::fprintf(stderr, "contentgen: cannot write %s: %s\n", p.string().c_str(), why.c_str());
            return false;
        }
        ++written;
    }
    // The manifest is built from the disk after writing, so it also lists files under root that
    // this run did not generate.
    std::string manifest = "# contentgen " + id + "\n" + manifest_of(root_s);
    std::string why;
    if (!write_file(root / "MANIFEST.txt", std::vector<uint8_t>(manifest.begin(), manifest.end()), &why)) {
        std::fprintf(stderr, "contentgen: cannot write the manifest: %s\n", why.c_str());
        return false;
    }
    auto t2 = std::chrono::steady_clock::now();
    auto ms = [](auto a, auto b) { return long(std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count()); };
    std::printf("contentgen: %zu files, %zu bytes (%zu written, %zu unchanged) in %s; generated in %ld ms, written in %ld ms\n",
                tree.files.size(), bytes, written, kept, root_s.c_str(), ms(t0, t1), ms(t1, t2));
    // triangles per directory
    std::map<std::string, long> per_dir;
    // The directory is the path up to its first '/'; a path without one counts as its own
    // directory.
    for (auto &[path, n] : tree.triangles) per_dir[path.substr(0, path.find('/'))] += n;
    for (auto &[dir, n] : per_dir) std::printf("contentgen: %-8s %ld triangles in its models\n", dir.c_str(), n);
    return true;
}

} // namespace cg
