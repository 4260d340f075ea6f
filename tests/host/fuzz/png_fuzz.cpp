// Feeds arbitrary bytes to the PNG reader: each input is a picture or a reason; a picture read
// is written again and reads back the same.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "host/outputs/png.h"

namespace {
constexpr std::size_t kMaxInput = 64 * 1024;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    std::string error;
    const auto picture = host::decode_png(std::span(data, size), error);
    if (!picture) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    const auto again = host::decode_png(host::encode_png(*picture), error);
    if (!again || again->width != picture->width || again->height != picture->height ||
        again->pixels != picture->pixels)
        __builtin_trap();
    return 0;
}
