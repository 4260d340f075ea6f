// Feeds arbitrary text to the share link reader: each link gives a script or says why not, and
// what it gives packs into a link that reads back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/share/share_link.h"

namespace {
constexpr std::size_t kMaxScript = 1 << 20;  // what a link may unpack to here
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = host::decode_share_link(text, "trog", kMaxScript);
    if (!read.value) {
        if (read.error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    const auto again = host::decode_share_link(host::share_link("trog", *read.value), "trog", kMaxScript);
    if (again.value != read.value) __builtin_trap();
    return 0;
}
