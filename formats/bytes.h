// Endian-explicit byte access shared by the codecs. Readers take an offset and
// a default: a field that lies (partly) outside the bytes reads as the default,
// which is how short records of older file revisions are handled.
#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline uint16_t load_be16(const uint8_t *p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t load_be32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline uint64_t load_be64(const uint8_t *p) { return uint64_t(load_be32(p)) << 32 | load_be32(p + 4); }
inline uint16_t load_le16(const uint8_t *p) { return uint16_t(p[1] << 8 | p[0]); }
inline uint32_t load_le32(const uint8_t *p)
{
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

inline float bits_to_f32(uint32_t u) { float f; memcpy(&f, &u, 4); return f; }
inline double bits_to_f64(uint64_t u) { double d; memcpy(&d, &u, 8); return d; }
inline uint32_t f32_to_bits(float f) { uint32_t u; memcpy(&u, &f, 4); return u; }
inline uint64_t f64_to_bits(double d) { uint64_t u; memcpy(&u, &d, 8); return u; }

// Fields of one record or structure, big- or little-endian.
struct FieldReader {
    std::span<const uint8_t> bytes;
    bool big_endian = true;

    bool has(size_t off, size_t len) const { return off <= bytes.size() && len <= bytes.size() - off; }
    uint8_t u8(size_t off, uint8_t def = 0) const { return has(off, 1) ? bytes[off] : def; }
    int8_t i8(size_t off, int8_t def = 0) const { return has(off, 1) ? int8_t(bytes[off]) : def; }
    uint16_t u16(size_t off, uint16_t def = 0) const
    {
        if (!has(off, 2)) return def;
        return big_endian ? load_be16(&bytes[off]) : load_le16(&bytes[off]);
    }
    int16_t i16(size_t off, int16_t def = 0) const { return int16_t(u16(off, uint16_t(def))); }
    uint32_t u32(size_t off, uint32_t def = 0) const
    {
        if (!has(off, 4)) return def;
        return big_endian ? load_be32(&bytes[off]) : load_le32(&bytes[off]);
    }
    int32_t i32(size_t off, int32_t def = 0) const { return int32_t(u32(off, uint32_t(def))); }
    float f32(size_t off, float def = 0) const { return has(off, 4) ? bits_to_f32(u32(off)) : def; }
    double f64(size_t off, double def = 0) const
    {
        if (!has(off, 8)) return def;
        uint64_t hi = u32(off), lo = u32(off + 4);
        return big_endian ? bits_to_f64(hi << 32 | lo) : bits_to_f64(lo << 32 | hi);
    }
    // A fixed text field of `len` bytes: up to the first NUL, clipped to the bytes present.
    std::string text(size_t off, size_t len) const
    {
        if (off >= bytes.size()) return {};
        size_t n = std::min(len, bytes.size() - off);
        const char *s = reinterpret_cast<const char *>(&bytes[off]);
        return std::string(s, strnlen(s, n));
    }
};

// Appends fields to a byte vector, big- or little-endian.
struct ByteWriter {
    std::vector<uint8_t> &out;
    bool big_endian = true;

    size_t size() const { return out.size(); }
    void u8(uint8_t v) { out.push_back(v); }
    void u16(uint16_t v)
    {
        if (big_endian) { out.push_back(uint8_t(v >> 8)); out.push_back(uint8_t(v)); }
        else { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); }
    }
    void i16(int16_t v) { u16(uint16_t(v)); }
    void u32(uint32_t v)
    {
        if (big_endian) { u16(uint16_t(v >> 16)); u16(uint16_t(v)); }
        else { u16(uint16_t(v)); u16(uint16_t(v >> 16)); }
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void f32(float v) { u32(f32_to_bits(v)); }
    void f64(double v)
    {
        uint64_t u = f64_to_bits(v);
        if (big_endian) { u32(uint32_t(u >> 32)); u32(uint32_t(u)); }
        else { u32(uint32_t(u)); u32(uint32_t(u >> 32)); }
    }
    void zeros(size_t n) { out.insert(out.end(), n, 0); }
    void bytes(std::span<const uint8_t> b) { out.insert(out.end(), b.begin(), b.end()); }
    // A fixed text field of `len` bytes, NUL-padded; text longer than len - 1 is cut.
    void text(std::string_view s, size_t len)
    {
        size_t n = std::min(s.size(), len ? len - 1 : 0);
        out.insert(out.end(), s.begin(), s.begin() + n);
        zeros(len - n);
    }
    void patch_u16(size_t at, uint16_t v)
    {
        if (big_endian) { out[at] = uint8_t(v >> 8); out[at + 1] = uint8_t(v); }
        else { out[at] = uint8_t(v); out[at + 1] = uint8_t(v >> 8); }
    }
    void patch_u32(size_t at, uint32_t v)
    {
        if (big_endian) { patch_u16(at, uint16_t(v >> 16)); patch_u16(at + 2, uint16_t(v)); }
        else { patch_u16(at, uint16_t(v)); patch_u16(at + 2, uint16_t(v >> 16)); }
    }
};
