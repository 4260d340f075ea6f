// A script's pictures in the page: which files its commands read and write, and each picture the
// page fetched and decoded put into the program's files, where compare reads it as natively.
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "host/base/errors.h"
#include "host/outputs/png.h"
#include "host/script/script.h"
#include "host/script/script_player.h"

namespace {

std::string g_answer;  // what the last call returns to the page, which copies it at once

}  // namespace

// Called by the page before main.
extern "C" {

// A line "read<TAB>LINE<TAB>FILE" for each compare, then "write<TAB>FILE" for each picture the
// run may write; nothing for a script that does not parse (main then says why).
EMSCRIPTEN_KEEPALIVE const char* arcade_script_pictures(const char* text, const char* file) {
    g_answer.clear();
    const auto parsed = host::try_parse_script(text, file);
    if (!parsed.value) return g_answer.c_str();
    for (const auto& c : parsed.value->commands)
        if (c.op == host::Op::Compare)
            g_answer += "read\t" + std::to_string(c.line) + '\t' + c.text + '\n';
    for (const auto& f : host::script_files(*parsed.value, false))
        if (!f.read) g_answer += "write\t" + f.path + '\n';
    return g_answer.c_str();
}

// The longest file a golden picture may be, refused unread as natively.
EMSCRIPTEN_KEEPALIVE double arcade_max_golden_bytes() {
    return static_cast<double>(host::kMaxGoldenBytes);
}

// Writes `rgba` (opaque rows top down) as the picture file `file`; "" or why it could not.
EMSCRIPTEN_KEEPALIVE const char* arcade_put_picture(const char* file, const std::uint8_t* rgba,
                                                    int width, int height) {
    g_answer.clear();
    if (width > host::kMaxGoldenSide || height > host::kMaxGoldenSide) {
        g_answer = std::string(file) + ": " + std::to_string(width) + "x" + std::to_string(height) +
                   ", more than " + std::to_string(host::kMaxGoldenSide) + " pixels on a side";
        return g_answer.c_str();
    }
    pc::Picture p{width, height, {}};
    p.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < p.pixels.size(); ++i)
        p.pixels[i] = std::uint32_t{rgba[i * 4]} << 16 | std::uint32_t{rgba[i * 4 + 1]} << 8 |
                      rgba[i * 4 + 2];
    try {
        host::write_png(file, p);
    } catch (const host::RunEnd& e) {
        g_answer = e.message;
    }
    return g_answer.c_str();
}
}
