#include "formats/png.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file beside the picture, as a new or regular file: never
// through a link, never a FIFO or a device.
FILE *open_temporary(const std::string &temp)
{
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    return fdopen(fd, "wb");
}

} // namespace

int png_write_rgba(const std::string &path, int width, int height, const unsigned char *rgba)
{
    // The picture replaces a regular file only: a link, FIFO or device of
    // that name stays as it is.
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        fprintf(stderr, "png: %s is not a regular file; not replaced\n", path.c_str());
        return -1;
    }
    std::string temp = path + ".tmp";
    FILE *f = open_temporary(temp);
    if (!f) {
        fprintf(stderr, "png: cannot write %s: %s\n", temp.c_str(), strerror(errno));
        return -1;
    }
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    int ok = png_image_write_to_stdio(&image, f, 0, rgba, 0, nullptr);
    ok = (fclose(f) == 0) && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        fprintf(stderr, "png: cannot write %s\n", path.c_str());
        remove(temp.c_str());
        return -1;
    }
    return 0;
}

int png_read_rgba(const std::string &path, int *width, int *height, std::vector<unsigned char> *rgba)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return -1;
    image.format = PNG_FORMAT_RGBA;
    rgba->resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
        png_image_free(&image);
        return -1;
    }
    *width = image.width;
    *height = image.height;
    return 0;
}
