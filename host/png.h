// PNG files of pictures: written with stored deflate blocks, read back for comparisons and tests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/renderer.h"

namespace host {

std::uint32_t crc32(std::span<const std::uint8_t> bytes);
std::uint32_t adler32(std::span<const std::uint8_t> bytes);

// A picture of up to 256 colours is written with a palette, others as RGB.
std::vector<std::uint8_t> encode_png(const pc::Picture& p);
// Reads what encode_png writes (palette or RGB, 8 bits, stored deflate blocks); sets `error`
// and returns nothing for anything else.
std::optional<pc::Picture> decode_png(std::span<const std::uint8_t> bytes, std::string& error);

// Throw RunEnd (status 2) with the file's name when it cannot be written or read.
void write_png(const std::string& path, const pc::Picture& p);
pc::Picture read_png(const std::string& path);

}  // namespace host
