// The window's settings a player expects kept between runs of a game: scale, full screen, volume.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// What a run remembers; none: not known (the option or the default decides).
struct WindowSettings {
    std::optional<int> scale;  // 1-16
    std::optional<bool> fullscreen;
    std::optional<int> volume;  // 0-100
    bool operator==(const WindowSettings&) const = default;
};

// Where the settings of `game` live: $XDG_CONFIG_HOME/arcade/GAME.conf, or ~/.config for a
// variable unset, empty or not an absolute path; none without a home either.
std::optional<std::filesystem::path> settings_path(std::string_view game, const char* config_home,
                                                   const char* home);

// One "name value" a line ("scale 4", "fullscreen yes", "volume 70"); lines it does not know, or
// values out of their range, are left out, so that a file edited by hand never stops a game.
WindowSettings parse_settings(std::string_view text);
std::string settings_text(const WindowSettings& s);

// Read from `path`: nothing known when there is no such file.
WindowSettings read_settings(const std::filesystem::path& path);
// Written whole (a new file renamed over the old one, so a run killed meanwhile leaves one or the
// other), its folder made when missing; the system's reason when it could not be.
std::optional<std::string> write_settings(const std::filesystem::path& path,
                                          const WindowSettings& s);

}  // namespace host
