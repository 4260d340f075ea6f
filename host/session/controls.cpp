// Finding a key's control.
#include "host/session/controls.h"

namespace host {

std::optional<Control> control_of(pc::Scan key, bool alt, bool watching) {
    for (const auto& c : kControlKeys)
        if (c.key == key && c.alt == alt && (watching || !c.watching)) return c.control;
    return std::nullopt;
}

std::string controls_help() {
    std::string h;
    for (const auto& c : kControlKeys) {
        std::string name(c.name);
        name.resize(std::max<std::size_t>(name.size() + 1, 15), ' ');
        h += "  " + name + std::string(c.help) + "\n";
    }
    return h;
}

}  // namespace host
