// CRC-32 as PNG chunks and share links carry it.
#pragma once

#include <cstdint>
#include <span>

namespace host {

std::uint32_t crc32(std::span<const std::uint8_t> bytes);

}  // namespace host
