// A game's description as scripts, key lines and JSON.
#include "host/base/description.h"

#include <cstdio>

#include "host/base/key_names.h"

namespace host {

namespace {

// `text` as a JSON string: quotes, backslashes and control characters escaped, UTF-8 kept.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// `item` must return finished JSON for its element, as the text goes in unescaped. Commas precede
// all elements but the first, and an empty span gives a plain [].
template <typename T, typename F>
std::string array(std::span<const T> items, F&& item) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? ",\n    " : "\n    ") + item(items[i]);
    return out + (items.empty() ? "]" : "\n  ]");
}

}  // namespace

std::string title_script(const Description& d) {
    // The closing line break matters: icon_script appends its own commands directly after it.
    return "waitfor " + quoted(d.title_prompt) + " 30s\n";
}

std::string icon_script(const Description& d) {
    return title_script(d) + std::string(d.icon.script);
}

std::vector<std::string> key_lines(const Description& d) {
    // The game's own lines come first, then one made from each alias.
    std::vector<std::string> lines(d.keys.begin(), d.keys.end());
    for (const auto& a : d.key_aliases)
        lines.push_back("at the keyboard, " + std::string(key_name(a.key)) + " also acts as " +
                        std::string(key_name(a.acts_as)));
    return lines;
}

std::string description_json(const Description& d) {
    // `value` is inserted as it is, so text has to be quoted by the caller, while arrays and
    // objects are passed ready-made.
    const auto field = [](std::string_view name, const std::string& value) {
        return "  " + quoted(name) + ": " + value;
    };
    const auto lines = key_lines(d);
    std::string out = "{\n";
    out += field("name", quoted(d.name)) + ",\n";
    out += field("title", quoted(d.title)) + ",\n";
    out += field("screen_title", quoted(d.screen_title)) + ",\n";
    out += field("summary", quoted(d.summary)) + ",\n";
    out += field("about", quoted(d.about)) + ",\n";
    // The span is spelled out because template deduction does not convert a vector to one.
    out += field("keys", array(std::span<const std::string>(lines),
                               [](const std::string& l) { return quoted(l); })) +
           ",\n";
    out += field("title_prompt", quoted(d.title_prompt)) + ",\n";
    // The prompt is escaped twice, once inside the script and again here as JSON, so the script's
    // quotes come out as \" and its line break as \n.
    out += field("title_script", quoted(title_script(d))) + ",\n";
    out += field("icon", "{\"script\": " + quoted(icon_script(d)) + ", \"x\": " +
                             std::to_string(d.icon.x) + ", \"y\": " + std::to_string(d.icon.y) +
                             ", \"lines\": " + std::to_string(d.icon.lines) + "}") +
           ",\n";
    out += field("touch", array(d.touch,
                                [](const TouchButton& b) {
                                    return "{\"label\": " + quoted(b.label) +
                                           ", \"press\": " + quoted(b.press) + ", \"pad\": " +
                                           quoted(b.pad == TouchPad::move ? "move" : "act") +
                                           ", \"row\": " + std::to_string(b.row) + "}";
                                })) +
           ",\n";
    // The last field: it takes no comma, which JSON forbids before a closing brace.
    out += field("tap", "{\"prompt\": " + quoted(d.tap.prompt) +
                            ", \"press\": " + quoted(d.tap.press) + "}") +
           "\n}\n";
    return out;
}

}  // namespace host
