// Reading and writing the window's settings file.
#include "host/window/window_settings.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace host {

namespace {

// The whole number `text` in low..high, else none.
std::optional<int> whole(std::string_view text, int low, int high) {
    int v = 0;
    // from_chars takes no leading space or plus sign and reports overflow as an error; the check
    // on `end` refuses trailing characters, so "70%" gives none rather than 70.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc{} || end != text.data() + text.size() || v < low || v > high)
        return std::nullopt;
    return v;
}

std::optional<bool> yes_no(std::string_view text) {
    if (text == "yes") return true;
    if (text == "no") return false;
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> settings_path(std::string_view game, const char* config_home,
                                                   const char* home) {
    std::filesystem::path folder;
    if (config_home && std::filesystem::path(config_home).is_absolute())
        folder = config_home;
    else if (home && std::filesystem::path(home).is_absolute())
        folder = std::filesystem::path(home) / ".config";
    else
        return std::nullopt;
    return folder / "arcade" / (std::string(game) + ".conf");
}

// Lines are taken in order, so of two valid lines with the same name the later wins, while a bad
// value leaves an earlier good one standing.
WindowSettings parse_settings(std::string_view text) {
    WindowSettings s;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still read: `line` is then all that was left, and the
        // empty view ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const auto space = line.find(' ');
        // The heading that settings_text writes does contain a space, but its name comes out as
        // "#", which matches no setting.
        if (space == std::string_view::npos) continue;
        const auto name = line.substr(0, space);
        // Only the first space separates, so "scale  4" with two spaces leaves " 4", which whole()
        // refuses.
        const auto value = line.substr(space + 1);
        if (name == "scale") {
            if (auto v = whole(value, 1, 16)) s.scale = v;
        } else if (name == "fullscreen") {
            if (auto v = yes_no(value)) s.fullscreen = v;
        } else if (name == "volume") {
            if (auto v = whole(value, 0, 100)) s.volume = v;
        }
    }
    return s;
}

// Unknown fields get no line, so parse_settings reads them back as unknown.
std::string settings_text(const WindowSettings& s) {
    std::string text = "# The window's settings, kept between runs; options given win over them.\n";
    if (s.scale) text += "scale " + std::to_string(*s.scale) + "\n";
    if (s.fullscreen) text += std::string("fullscreen ") + (*s.fullscreen ? "yes" : "no") + "\n";
    if (s.volume) text += "volume " + std::to_string(*s.volume) + "\n";
    return text;
}

WindowSettings read_settings(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return {};
    std::stringstream text;
    // An empty file sets only the fail bit of `text`; its string stays empty and parses to no
    // settings.
    text << in.rdbuf();
    return parse_settings(text.str());
}

std::optional<std::string> write_settings(const std::filesystem::path& path,
                                          const WindowSettings& s) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return ec.message();
    auto fresh = path;
    // The new file sits in the same folder, so the rename stays within one file system.
    fresh += ".new";
    {
        std::ofstream out(fresh, std::ios::trunc);
        out << settings_text(s);
        // Pushes out buffered text now, so that a full disk shows in the check below, before the
        // old file is replaced.
        out.flush();
        if (!out) {
            // Saved first, since removing the partial file may change errno.
            const int error = errno;
            std::filesystem::remove(fresh, ec);
            return std::strerror(error != 0 ? error : EIO);
        }
    }
    std::filesystem::rename(fresh, path, ec);
    if (ec) return ec.message();
    return std::nullopt;
}

}  // namespace host
