// Finding a key's control.
#include "host/session/controls.h"

#include <algorithm>

namespace host {

// Looks a key up in kControlKeys and writes the same table out as help lines.
std::optional<Control> control_of(pc::Scan key, bool alt, bool watching) {
    for (const auto& c : kControlKeys)
        if (c.key == key && c.alt == alt && (watching || !c.watching)) return c.control;
    return std::nullopt;
}

std::vector<std::string> controls_help() {
    std::vector<std::string> lines;
    for (const auto& c : kControlKeys) {
        std::string name(c.name);
        // Pads names to a column of 15 with at least one blank after them: "Alt+Backspace" gets
        // two, a name of 15 characters still gets one.
        name.resize(std::max<std::size_t>(name.size() + 1, 15), ' ');
        lines.push_back(name + std::string(c.help));
    }
    return lines;
}

}  // namespace host
