// SGI image reader and writer. The reader checks every table entry and row
// stream against the file before it decodes, so a damaged file gives a
// message instead of reading out of bounds.
#include "formats/sgi.h"

#include "formats/bytes.h"

#include <algorithm>

namespace {

// The reader checks this as a signed 16-bit value at offset 0, and the writer writes it the same
// way.
constexpr int SGI_MAGIC = 474;
// Pixel data or the run-length tables start at this offset. The writer pads its header with zeros
// up to it, and the reader refuses any row start below it.
constexpr size_t HEADER_BYTES = 512;
constexpr size_t HEADER_READ = 108;   // the part of the header the library reads
// The writer splits longer runs into pieces of at most this many units. The reader accepts any
// count from 1 to 127, taken from the low seven bits of the control unit.
constexpr int MAX_RUN = 126;

// 16-bit samples to 8 bits as ImageMagick reduces them (truncating).
uint8_t reduce16(uint16_t v) { return uint8_t(v / 257); }

// Reports a header or row table that cannot be read, using the engine importer's generic failure
// text after any specific message.
void open_failed(FmtMessages *messages)
{
    fmt_message(messages, FMT_ERROR, "GVI_img_import_sgi: GVI_img_open_read returned failure\n");
}

// Reports a damaged row in two lines: first the specific reason with its row and channel (both
// counted from zero), then the engine's generic region-read failure line.
void read_failed(FmtMessages *messages, const char *name, const char *why, int row, int channel)
{
    fmt_message(messages, FMT_ERROR, "sgi: %s: row %d, channel %d: %s\n", name, row, channel, why);
    fmt_message(messages, FMT_ERROR, "GVI_img_import_sgi: GVI_img_read_region_ubyte failed\n");
}

// Decodes one run-length row of `width` samples into `dst` (stride `step`).
// Returns null on success or the reason of the failure.
const char *decode_row(std::span<const uint8_t> stream, int bpc, int width, uint8_t *dst, int step)
{
    // pos counts bytes into the stream and x counts samples written. Each control unit and each
    // sample unit is bpc bytes wide, so a 16-bit file also has 16-bit counts.
    size_t pos = 0;
    int x = 0;
    auto unit = [&](size_t at) -> uint16_t { return bpc == 1 ? stream[at] : load_be16(&stream[at]); };
    auto sample = [&](uint16_t v) -> uint8_t { return bpc == 1 ? uint8_t(v) : reduce16(v); };
    // Example with bpc 1 and width 4: the stream 0x83 a b c 0x01 d 0x00 copies a, b and c, repeats
    // d once to reach x = 4, and the zero count then ends the row successfully.
    for (;;) {
        if (stream.size() - pos < size_t(bpc)) {
            // Tolerated: a stream that ends right after its last sample.
            return x == width ? nullptr : "run-length data ends before the row is complete";
        }
        uint16_t control = unit(pos);
        pos += size_t(bpc);
        // The low seven bits give the run length. Bit 0x80 chooses a literal run of count units;
        // otherwise one unit is repeated count times. A zero count ends the row.
        int count = control & 0x7F;
        if (count == 0) return x == width ? nullptr : "row shorter than the image width";
        // This is tested before anything is written, so even a damaged stream cannot write beyond
        // sample width - 1 of the row.
        if (count > width - x) return "run-length data overruns the row";
        if (control & 0x80) {
            // Dividing the remaining bytes instead of multiplying count keeps the test from
            // overflowing; with bpc 2 and 5 bytes left, only 2 whole units count.
            if ((stream.size() - pos) / size_t(bpc) < size_t(count)) return "literal run past the end of its stream";
            for (int k = 0; k < count; k++, x++, pos += size_t(bpc)) dst[size_t(x) * size_t(step)] = sample(unit(pos));
        } else {
            if (stream.size() - pos < size_t(bpc)) return "repeat run past the end of its stream";
            // The single unit after a repeat control is sampled once and then copied count times.
            uint8_t v = sample(unit(pos));
            pos += size_t(bpc);
            for (int k = 0; k < count; k++, x++) dst[size_t(x) * size_t(step)] = v;
        }
    }
}

} // namespace

// Validates the header and layout, then either copies verbatim planes or checks the whole row
// table before decoding any row. Each failure returns -1 after its messages. Header fields already
// stored in *out stay set, but pixels stays empty.
int sgi_read(std::span<const uint8_t> bytes, std::string_view name_view, SgiImage *out, FmtMessages *messages)
{
    std::string name(name_view);
    *out = SgiImage{};
    // Only the first 108 bytes are needed here. The full 512-byte header is checked later,
    // together with the verbatim data or the row table.
    if (bytes.size() < HEADER_READ) {
        fmt_message(messages, FMT_ERROR,
                    "iopen: invalid byte count reading image header: %s expected: %d vs actual: %d\n", name.c_str(),
                    int(HEADER_READ), int(bytes.size()));
        open_failed(messages);
        return -1;
    }
    FieldReader h{bytes, true};
    int magic = h.i16(0);
    if (magic != SGI_MAGIC) {
        fmt_message(messages, FMT_ERROR, "iopen: bad magic number in image file: %s: %x\n", name.c_str(),
                    unsigned(h.u16(0)));
        open_failed(messages);
        return -1;
    }
    // Storage, bytes per channel, dimension and the three sizes follow the magic at offsets 2 to
    // 10.
    int storage = h.u8(2), bpc = h.u8(3), dimension = h.u16(4);
    int width = h.u16(6), height = h.u16(8), channels = h.u16(10);
    // The dimension overrides the stored sizes: dimension 1 is one row of one channel and
    // dimension 2 is one channel, whatever the unused size fields hold.
    if (dimension == 1) height = channels = 1;
    if (dimension == 2) channels = 1;
    if ((storage != 0 && storage != 1) || (bpc != 1 && bpc != 2) || dimension < 1 || dimension > 3 || width == 0 ||
        height == 0 || channels == 0) {
        fmt_message(messages, FMT_ERROR,
                    "sgi: %s: unsupported layout: storage %d, %d bytes per channel, dimension %d, %d x %d x %d\n",
                    name.c_str(), storage, bpc, dimension, width, height, channels);
        fmt_message(messages, FMT_ERROR, "GVI_img_import_sgi: GVI_img_inq_region_bytes failed\n");
        return -1;
    }
    // The total counts 8-bit output samples and is capped by SGI_MAX_BYTES before anything is
    // allocated.
    size_t total = size_t(width) * size_t(height) * size_t(channels);
    if (total > SGI_MAX_BYTES) {
        fmt_message(messages, FMT_ERROR, "GVI_img_import_sgi: malloc( %zu ) failed\n", total);
        return -1;
    }
    out->width = width;
    out->height = height;
    out->channels = channels;
    out->storage = storage;
    out->bytes_per_channel = bpc;
    out->dimension = dimension;
    out->name = h.text(24, 80);
    // The sizes are checked against the file before the pixels are
    // allocated, so that a small file cannot claim a large image.
    std::vector<uint8_t> &px = out->pixels;
    size_t row_bytes = size_t(width) * size_t(bpc);

    // Verbatim storage keeps each channel as a separate plane of height rows, so the file holds
    // width * height * channels units after the 512-byte header.
    if (storage == 0) {
        size_t need = HEADER_BYTES + total * size_t(bpc);
        if (bytes.size() < need) {
            // Converts the number of whole rows present into the first missing row and channel;
            // for example, height 10 with 23 complete rows reports row 3 of channel 2.
            size_t complete = (bytes.size() > HEADER_BYTES ? bytes.size() - HEADER_BYTES : 0) / row_bytes;
            read_failed(messages, name.c_str(), "verbatim data ends early", int(complete % size_t(height)),
                        int(complete / size_t(height)));
            return -1;
        }
        px.assign(total, 0);
        // Reads the file plane by plane in order, writing every channels-th byte of the
        // interleaved buffer, offset by the channel number.
        const uint8_t *src = bytes.data() + HEADER_BYTES;
        for (int z = 0; z < channels; z++)
            for (int y = 0; y < height; y++) {
                uint8_t *dst = px.data() + (size_t(y) * size_t(width)) * size_t(channels) + size_t(z);
                for (int x = 0; x < width; x++, src += bpc)
                    dst[size_t(x) * size_t(channels)] = bpc == 1 ? *src : reduce16(load_be16(src));
            }
        return 0;
    }

    // The run-length table has one entry per row of each channel: first all start offsets, then
    // all lengths, each a 4-byte value.
    size_t rows = size_t(height) * size_t(channels);
    size_t table = rows * 4;
    if (bytes.size() < HEADER_BYTES || bytes.size() - HEADER_BYTES < table) {
        size_t actual = bytes.size() > HEADER_BYTES ? bytes.size() - HEADER_BYTES : 0;
        fmt_message(messages, FMT_ERROR,
                    "iopen: invalid byte count reading rowstart: %s expected: %d vs actual: %d\n", name.c_str(),
                    int(table), int(actual));
        open_failed(messages);
        return -1;
    }
    // The second table, the lengths, must fit after the starts as well; otherwise reading the row
    // sizes would reach the end of the file.
    if (bytes.size() - HEADER_BYTES - table < table) {
        fmt_message(messages, FMT_ERROR, "iopen: error on read of rowsize: %s: %s\n", name.c_str(),
                    "unexpected end of file");
        open_failed(messages);
        return -1;
    }
    const uint8_t *starts = bytes.data() + HEADER_BYTES;
    const uint8_t *lengths = starts + table;
    // Every start is checked before pixel memory is allocated; a start at or past the end of the
    // file is refused, while lengths are only clipped later.
    for (size_t entry = 0; entry < rows; entry++) {
        uint32_t start = load_be32(starts + 4 * entry);
        if (start < HEADER_BYTES || start >= bytes.size()) {
            read_failed(messages, name.c_str(), "row start outside the file", int(entry % size_t(height)),
                        int(entry / size_t(height)));
            return -1;
        }
    }
    px.assign(total, 0);
    for (int z = 0; z < channels; z++)
        for (int y = 0; y < height; y++) {
            // The entry index is channel-major, as the writer lays it out; for example, with
            // height 4, row 1 of channel 2 is entry 9.
            size_t entry = size_t(y) + size_t(z) * size_t(height);
            uint32_t start = load_be32(starts + 4 * entry);
            uint32_t length = load_be32(lengths + 4 * entry);
            // A length running past the end is clipped to the file.
            size_t avail = std::min<size_t>(length, bytes.size() - start);
            uint8_t *dst = px.data() + size_t(y) * size_t(width) * size_t(channels) + size_t(z);
            // dst points at channel z of the first pixel of row y, and a stride of channels keeps
            // the output interleaved.
            if (const char *why = decode_row(bytes.subspan(start, avail), bpc, width, dst, channels)) {
                read_failed(messages, name.c_str(), why, y, z);
                // Drops the partly decoded pixels so that a failed read leaves pixels empty.
                px.clear();
                return -1;
            }
        }
    return 0;
}

namespace {

// Appends the run-length stream of one row of 8-bit or 16-bit units.
void encode_row(const std::vector<uint16_t> &v, int bpc, ByteWriter &w)
{
    // put writes every control and data unit in the width of one sample, matching how decode_row
    // reads them back.
    auto put = [&](uint16_t u) {
        if (bpc == 1) w.u8(uint8_t(u));
        else w.u16(u);
    };
    size_t n = v.size(), i = 0;
    while (i < n) {
        size_t start = i;
        // Literal run: up to the next three equal units.
        while (i < n && !(i + 2 < n && v[i] == v[i + 1] && v[i + 1] == v[i + 2])) i++;
        // Emits the literal stretch in pieces of at most MAX_RUN, each led by 0x80 | count; for
        // example, 5 6 7 7 7 7 8 gives 0x82 5 6, then 0x04 7, then 0x81 8, then 0.
        while (start < i) {
            size_t count = std::min<size_t>(i - start, MAX_RUN);
            put(uint16_t(0x80 | count));
            for (size_t k = 0; k < count; k++) put(v[start + k]);
            start += count;
        }
        if (i >= n) break;
        // A lone pair of equal units stays inside a literal run; only three or more start a
        // repeat, which then takes every following equal unit.
        uint16_t value = v[i];
        start = i;
        while (i < n && v[i] == value) i++;
        while (start < i) {
            size_t count = std::min<size_t>(i - start, MAX_RUN);
            put(uint16_t(count));
            put(value);
            start += count;
        }
    }
    // A zero control ends the row, and decode_row accepts that only after exactly width samples.
    put(0);
}

} // namespace

// Builds the whole file in *out: a 512-byte header, then either verbatim planes or a zeroed row
// table that is patched row by row as the run-length streams are appended. *out is empty after any
// failure.
int sgi_write(const SgiImage &image, const SgiWriteOptions &options, std::vector<uint8_t> *out,
              FmtMessages *messages)
{
    out->clear();
    int w = image.width, h = image.height, z = image.channels, bpc = options.bytes_per_channel;
    // These limits match the header's 16-bit size fields, and the pixel count must equal width *
    // height * channels exactly.
    if (w < 1 || w > 65535 || h < 1 || h > 65535 || z < 1 || z > 65535 || (bpc != 1 && bpc != 2) ||
        image.pixels.size() != size_t(w) * size_t(h) * size_t(z)) {
        fmt_message(messages, FMT_ERROR, "sgi_write: image %d x %d x %d with %zu bytes cannot be written\n", w, h, z,
                    image.pixels.size());
        return -1;
    }
    ByteWriter bw{*out, true};
    bw.i16(SGI_MAGIC);
    bw.u8(options.rle ? 1 : 0);
    bw.u8(uint8_t(bpc));
    // The fields follow in the order sgi_read takes them at offsets 0 to 10: magic, storage, bytes
    // per channel, dimension, then the three sizes.
    bw.u16(z == 1 ? 2 : 3);
    bw.u16(uint16_t(w));
    bw.u16(uint16_t(h));
    bw.u16(uint16_t(z));
    bw.u32(0);
    bw.u32(bpc == 1 ? 255 : 65535);
    bw.u32(0);
    bw.text(image.name, 80);
    bw.u32(0);
    // Pads from the end of the written fields up to byte 512, where pixel data or the row table
    // begins.
    bw.zeros(HEADER_BYTES - out->size());
    // Reads one interleaved 8-bit sample and scales it for 2-byte output: 200 becomes 51400, which
    // reduce16 turns back into 200.
    auto unit = [&](int x, int y, int c) -> uint16_t {
        uint8_t v = image.pixels[(size_t(y) * size_t(w) + size_t(x)) * size_t(z) + size_t(c)];
        return bpc == 1 ? v : uint16_t(v * 257);
    };
    if (!options.rle) {
        out->reserve(HEADER_BYTES + image.pixels.size() * size_t(bpc));
        for (int c = 0; c < z; c++)
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    if (bpc == 1) bw.u8(uint8_t(unit(x, y, c)));
                    else bw.u16(unit(x, y, c));
                }
        return 0;
    }
    // Reserves rows * 8 bytes: the start table followed by the length table, both filled in by
    // patch_u32 after each row is encoded.
    size_t rows = size_t(h) * size_t(z);
    size_t table_at = out->size();
    bw.zeros(rows * 8);
    std::vector<uint16_t> row(static_cast<size_t>(w));
    for (int c = 0; c < z; c++)
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) row[size_t(x)] = unit(x, y, c);
            size_t start = out->size();
            encode_row(row, bpc, bw);
            size_t entry = size_t(y) + size_t(c) * size_t(h);
            // Table entries are 32-bit, so once the file grows past what they can hold, the write
            // is abandoned and the output emptied.
            if (out->size() > 0xFFFFFFFFu) {
                fmt_message(messages, FMT_ERROR, "sgi_write: image too large for run-length storage\n");
                out->clear();
                return -1;
            }
            // Each row's start and length are patched at entry y + c * h, the same index sgi_read
            // uses.
            bw.patch_u32(table_at + 4 * entry, uint32_t(start));
            bw.patch_u32(table_at + 4 * rows + 4 * entry, uint32_t(out->size() - start));
        }
    return 0;
}
