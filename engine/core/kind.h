// Kind tags of engine objects. Every engine handle points to a record whose
// first member is a 32-bit tag made of three letters and a zero byte, most
// significant byte first ("OBI" -> 0x4F424900). Operations check the tag
// before they touch a handle; a freed object gets tag 0.
#pragma once
#include <cstdint>

constexpr uint32_t GV_kind_tag(const char (&letters)[4])
{
    return (uint32_t)(unsigned char)letters[0] << 24 | (uint32_t)(unsigned char)letters[1] << 16 |
           (uint32_t)(unsigned char)letters[2] << 8;
}

inline constexpr uint32_t GV_KIND_OBD = GV_kind_tag("OBD");  // object definition
inline constexpr uint32_t GV_KIND_OBI = GV_kind_tag("OBI");  // object instance
inline constexpr uint32_t GV_KIND_SCN = GV_kind_tag("SCN");  // scene
inline constexpr uint32_t GV_KIND_CHN = GV_kind_tag("CHN");  // channel
inline constexpr uint32_t GV_KIND_CAM = GV_kind_tag("CAM");  // camera
inline constexpr uint32_t GV_KIND_FOG = GV_kind_tag("FOG");  // fog
inline constexpr uint32_t GV_KIND_LSR = GV_kind_tag("LSR");  // light source
inline constexpr uint32_t GV_KIND_TXR = GV_kind_tag("TXR");  // texture
inline constexpr uint32_t GV_KIND_MTL = GV_kind_tag("MTL");  // material
inline constexpr uint32_t GV_KIND_FNT = GV_kind_tag("FNT");  // font
inline constexpr uint32_t GV_KIND_FBF = GV_kind_tag("FBF");  // frame-buffer format
inline constexpr uint32_t GV_KIND_SUR = GV_kind_tag("SUR");  // terrain surface
inline constexpr uint32_t GV_KIND_TRL = GV_kind_tag("TRL");  // trail
inline constexpr uint32_t GV_KIND_SMO = GV_kind_tag("SMO");  // smoke
inline constexpr uint32_t GV_KIND_ANI = GV_kind_tag("ANI");  // animated sequence

static_assert(GV_KIND_OBD == 0x4F424400u && GV_KIND_OBI == 0x4F424900u);

// 1 when `handle` is non-null and carries `kind`. Modules keep freed records
// on free lists instead of returning them to the allocator, so reading the
// tag of a stale handle stays safe.
inline bool GVI_kind_is(const void *handle, uint32_t kind)
{
    return handle && *(const uint32_t *)handle == kind;
}
