// Deflate in zlib's format (with its Adler-32), for share links; only where zlib is built in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/errors.h"

namespace host {

std::vector<std::uint8_t> zlib_packed(std::string_view text);
// What `packed` unpacks to, or why not: cut short, changed (its checksum), or beyond `limit`.
Parsed<std::string> zlib_unpacked(std::span<const std::uint8_t> packed, std::size_t limit);

}  // namespace host
