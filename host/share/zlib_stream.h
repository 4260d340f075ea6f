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
// Why what unpacks to more than `limit` bytes is refused.
inline std::string unpacks_beyond(std::size_t limit) {
    return "it unpacks to more than " + std::to_string(limit / (1024 * 1024)) +
           " MiB, the most a script may hold";
}
// What `packed` unpacks to, or why not: cut short, changed (its checksum), or beyond `limit`.
Parsed<std::string> zlib_unpacked(std::span<const std::uint8_t> packed, std::size_t limit);

}  // namespace host
