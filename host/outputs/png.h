// PNG files of pictures, written compressed and read in any form a picture tool may save them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/picture.h"

namespace host {

// A picture of up to 256 colours is written with a palette, others as RGB.
std::vector<std::uint8_t> encode_png(const pc::Picture& p);
// Reads any PNG (palette, grey, RGB, with or without alpha, 8 or 16 bits, interlaced or not) as
// 8-bit RGB; alpha is laid over black. Sets `error` and returns nothing for a damaged file or one
// larger than `max_side` on a side (refused before its pixels are decoded).
inline constexpr int kMaxPngSide = 8192;
std::optional<pc::Picture> decode_png(std::span<const std::uint8_t> bytes, std::string& error,
                                      int max_side = kMaxPngSide);

// Throw RunEnd (status 2) with the file's name when it cannot be written or read; a file longer
// than `max_bytes` is refused without reading more of it.
void write_png(const std::string& path, const pc::Picture& p);
pc::Picture read_png(const std::string& path,
                     std::size_t max_bytes = std::numeric_limits<std::size_t>::max(),
                     int max_side = kMaxPngSide);

}  // namespace host
