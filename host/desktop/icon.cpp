// A program's icon, taken from its own picture by a headless run of its icon script.
#include "host/desktop/icon.h"

#include <algorithm>

#include "host/base/errors.h"
#include "host/headless/headless.h"
#include "host/script/script_player.h"
#include "host/session/session.h"
#include "host/sound/speaker_sink.h"

namespace host {

namespace {

constexpr std::uint64_t kIconRunLimit = 60ull * pc::kTimerHz;  // virtual time for the script

// The square's width in native pixels: the native picture fills a 4:3 monitor, whatever its width.
int square_width(const pc::Picture& p, int lines) {
    return (lines * p.width * 3 + 2 * p.height) / (4 * p.height);
}

}  // namespace

pc::Picture icon_area(const Description& info, const Program& program) {
    const IconSource& icon = info.icon;
    const std::string where = std::string(info.name) + "'s icon script";
    if (icon.lines <= 0) fail_usage(std::string(info.name) + " has no icon");
    ScriptPlayer player(parse_script(icon_script(info), where), false);
    SpeakerTap silent;
    PictureTap pictures;
    Session session(&player, silent, pictures, kIconRunLimit);
    HeadlessHost host(session, info.name);
    pc::Machine m(pc::MachineConfig{}, host);
    try {
        program(m);
    } catch (const RunEnd& e) {
        if (e.status != 0) throw RunEnd{e.status, where + ": " + e.message};
        const pc::Picture& p = pictures.native_now(m);
        const int w = square_width(p, icon.lines);
        if (icon.x < 0 || icon.y < 0 || icon.x + w > p.width || icon.y + icon.lines > p.height)
            fail_usage(where + ": the icon's square lies outside the " + std::to_string(p.width) +
                       "x" + std::to_string(p.height) + " picture");
        pc::Picture area{w, icon.lines, {}};
        for (int y = icon.y; y < icon.y + icon.lines; ++y)
            for (int x = icon.x; x < icon.x + w; ++x) area.pixels.push_back(p.at(x, y));
        return area;
    } catch (const pc::ProgramExit&) {
    }
    fail_usage(where + ": the program ended before the script did");
}

WindowIcon window_icon(const Description& info, const Program* program) {
    if (!program || info.icon.lines <= 0) return {};
    try {
        const pc::Picture area = icon_area(info, *program);
        WindowIcon icon;
        // A large icon's pixel covers about one of the area's: fewer samples do, and keep the
        // window's start-up short.
        for (int size : kIconSizes)
            icon.pictures.push_back(
                icon_picture(area, size, std::max(1, 8 * 64 / std::max(size, 64))));
        return icon;
    } catch (const RunEnd& e) {
        return {{}, e.message};
    } catch (const std::exception& e) {
        return {{}, e.what()};
    }
}

pc::Picture icon_picture(const pc::Picture& area, int size, int samples) {
    // Each icon pixel averages samples x samples points spread evenly over the part it covers.
    pc::Picture out{size, size, {}};
    out.pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const long long span = static_cast<long long>(size) * samples;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint32_t r = 0, g = 0, b = 0;
            for (int sy = 0; sy < samples; ++sy) {
                const long long py = (2LL * (y * samples + sy) + 1) * area.height / (2 * span);
                for (int sx = 0; sx < samples; ++sx) {
                    const long long px = (2LL * (x * samples + sx) + 1) * area.width / (2 * span);
                    const std::uint32_t c = area.at(static_cast<int>(px), static_cast<int>(py));
                    r += c >> 16 & 0xFF;
                    g += c >> 8 & 0xFF;
                    b += c & 0xFF;
                }
            }
            const auto n = static_cast<std::uint32_t>(samples * samples);
            out.pixels.push_back((r + n / 2) / n << 16 | (g + n / 2) / n << 8 | (b + n / 2) / n);
        }
    }
    return out;
}

}  // namespace host
