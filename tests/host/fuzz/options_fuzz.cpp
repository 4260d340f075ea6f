// Feeds arbitrary command lines (arguments separated by NUL bytes) to the options parser: each one
// gives options or a message, and what it accepts can be described.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/session/options.h"

namespace {
constexpr std::size_t kMaxInput = 1024;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    std::vector<std::string> args;  // those after the program's name
    std::string arg;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(std::move(arg));
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    if (size > 0) args.push_back(std::move(arg));
    const auto parsed = host::try_parse_options(args);
    if (!parsed.value) {
        if (parsed.error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    (void)host::start_notice(*parsed.value);
    return 0;
}
