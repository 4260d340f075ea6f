// The browser build has no zlib: its page packs and unpacks share links itself (host/web).
#include <stdexcept>

#include "host/share/zlib_stream.h"

namespace host {

std::vector<std::uint8_t> zlib_packed(std::string_view) {
    throw std::runtime_error("this build makes no share links; the page makes them");
}

Parsed<std::string> zlib_unpacked(std::span<const std::uint8_t>, std::size_t) {
    return {std::nullopt, "this build opens no share links; the page opens them"};
}

}  // namespace host
