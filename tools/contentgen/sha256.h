// SHA-256 of a byte buffer, as lower-case hex (the manifest's checksums).
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace cg {
std::string sha256_hex(std::span<const uint8_t> data);
}
