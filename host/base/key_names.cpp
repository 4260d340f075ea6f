// Tables of key names and of the characters each key types.
#include "host/base/key_names.h"

#include <array>
#include <cctype>
#include <utility>

namespace host {

namespace {

using pc::Scan;

// Share links number the names in this order: a new name goes at the end.
constexpr std::array<std::pair<std::string_view, Scan>, 84> kNames{{
    // name, scan code
    {"A", Scan::A},
    {"B", Scan::B},
    {"C", Scan::C},
    {"D", Scan::D},
    {"E", Scan::E},
    {"F", Scan::F},
    {"G", Scan::G},
    {"H", Scan::H},
    {"I", Scan::I},
    {"J", Scan::J},
    {"K", Scan::K},
    {"L", Scan::L},
    {"M", Scan::M},
    {"N", Scan::N},
    {"O", Scan::O},
    {"P", Scan::P},
    {"Q", Scan::Q},
    {"R", Scan::R},
    {"S", Scan::S},
    {"T", Scan::T},
    {"U", Scan::U},
    {"V", Scan::V},
    {"W", Scan::W},
    {"X", Scan::X},
    {"Y", Scan::Y},
    {"Z", Scan::Z},
    {"0", Scan::K0},
    {"1", Scan::K1},
    {"2", Scan::K2},
    {"3", Scan::K3},
    {"4", Scan::K4},
    {"5", Scan::K5},
    {"6", Scan::K6},
    {"7", Scan::K7},
    {"8", Scan::K8},
    {"9", Scan::K9},
    {"F1", Scan::F1},
    {"F2", Scan::F2},
    {"F3", Scan::F3},
    {"F4", Scan::F4},
    {"F5", Scan::F5},
    {"F6", Scan::F6},
    {"F7", Scan::F7},
    {"F8", Scan::F8},
    {"F9", Scan::F9},
    {"F10", Scan::F10},
    {"Up", Scan::Up},
    {"Down", Scan::Down},
    {"Left", Scan::Left},
    {"Right", Scan::Right},
    {"Ins", Scan::Ins},
    {"Del", Scan::Del},
    {"Home", Scan::Home},
    {"End", Scan::End},
    {"PgUp", Scan::PgUp},
    {"PgDn", Scan::PgDn},
    {"CapsLock", Scan::CapsLock},
    {"Esc", Scan::Esc},
    {"Enter", Scan::Enter},
    {"Space", Scan::Space},
    {"Backspace", Scan::Backspace},
    {"Tab", Scan::Tab},
    {"LShift", Scan::LShift},
    {"RShift", Scan::RShift},
    {"Ctrl", Scan::Ctrl},
    {"Alt", Scan::Alt},
    {"Period", Scan::Period},
    {"Comma", Scan::Comma},
    {"Minus", Scan::Minus},
    {"Equals", Scan::Equals},
    {"Slash", Scan::Slash},
    {"Semicolon", Scan::Semicolon},
    {"Quote", Scan::Quote},
    {"Backquote", Scan::Backquote},
    {"Backslash", Scan::Backslash},
    {"LeftBracket", Scan::LeftBracket},
    {"RightBracket", Scan::RightBracket},
    {"NumLock", Scan::NumLock},
    {"ScrollLock", Scan::ScrollLock},
    {"KeypadMinus", Scan::KeypadMinus},
    {"KeypadPlus", Scan::KeypadPlus},
    {"KeypadStar", Scan::KeypadStar},
    {"Keypad5", Scan::Keypad5},
    {"Pause", Scan::Pause},
}};

// The lengths are compared first, so the loop can index b with a's positions. Two empty texts
// count as equal.
bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // tolower takes the value of an unsigned char: a plain char above 127 may be negative, which
    // is undefined behaviour there, hence the casts.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The keys of the main block in the order of their rows, unshifted and shifted.
struct CharRow {
    // A character's index in plain or shifted is also the index of its key in scans, so the three
    // must stay aligned.
    std::string_view plain, shifted;
    std::array<Scan, 13> scans;
};
// The longest row has 13 keys; shorter ones are filled up with Scan::None, which no lookup
// reaches, as an index found in the text is always below its length. No character stands twice, so
// the order of the rows does not affect the result.
constexpr std::array<CharRow, 4> kRows{{
    {"1234567890-=",
     "!@#$%^&*()_+",
     {Scan::K1, Scan::K2, Scan::K3, Scan::K4, Scan::K5, Scan::K6, Scan::K7, Scan::K8, Scan::K9,
      Scan::K0, Scan::Minus, Scan::Equals, Scan::None}},
    {"qwertyuiop[]",
     "QWERTYUIOP{}",
     {Scan::Q, Scan::W, Scan::E, Scan::R, Scan::T, Scan::Y, Scan::U, Scan::I, Scan::O, Scan::P,
      Scan::LeftBracket, Scan::RightBracket, Scan::None}},
    {"asdfghjkl;'`\\",
     "ASDFGHJKL:\"~|",
     {Scan::A, Scan::S, Scan::D, Scan::F, Scan::G, Scan::H, Scan::J, Scan::K, Scan::L,
      Scan::Semicolon, Scan::Quote, Scan::Backquote, Scan::Backslash}},
    {"zxcvbnm,./",
     "ZXCVBNM<>?",
     {Scan::Z, Scan::X, Scan::C, Scan::V, Scan::B, Scan::N, Scan::M, Scan::Comma, Scan::Period,
      Scan::Slash, Scan::None, Scan::None, Scan::None}},
}};

// The name that follows `name` in a run such as A-Z or F1-F10: its last letter or its number one
// up.
std::string next_in_run(std::string_view name) {
    // Z is left out, so it falls through to the digit check and, having none, ends its run.
    if (name.size() == 1 && name[0] >= 'A' && name[0] < 'Z')
        return std::string(1, static_cast<char>(name[0] + 1));
    // Splits the name where its trailing digits begin: "F9" gives 1, so n is 9 and the result
    // "F10". "9" gives 0 and becomes "10", which does not match the "F1" after it in the table, so
    // the run 0-9 ends there.
    auto digits = name.find_last_not_of("0123456789") + 1;  // npos + 1 == 0: all digits
    // No trailing digits, as in "Up": the empty result equals no name in the table.
    if (digits == name.size()) return {};
    int n = 0;
    for (char c : name.substr(digits)) n = n * 10 + (c - '0');
    return std::string(name.substr(0, digits)) + std::to_string(n + 1);
}

}  // namespace

std::string key_names_text() {
    std::string text;
    for (std::size_t i = 0; i < kNames.size();) {
        std::size_t last = i;
        // Extends the run while the next entry is the successor of the current one. Only
        // neighbours in the table join, so an "F11" added at the end would be listed by itself
        // after "Pause".
        while (last + 1 < kNames.size() &&
               kNames[last + 1].first == next_in_run(kNames[last].first))
            ++last;
        if (!text.empty()) text += ", ";
        // Shortens only three names or more: A to Z has i = 0 and last = 25, giving "A-Z", and i
        // moves on to 26. In a run of two, each name is written out in its own pass.
        if (last >= i + 2) {
            text += std::string(kNames[i].first) + "-" + std::string(kNames[last].first);
            i = last + 1;
        } else {
            text += kNames[i].first;
            ++i;
        }
    }
    return text;
}

std::optional<pc::Scan> key_from_name(std::string_view name) {
    for (const auto& [n, s] : kNames)
        if (same_ignoring_case(n, name)) return s;
    // An empty or unknown name ends here, since no entry has an empty name.
    return std::nullopt;
}

// Numbers count from 0: 0 is "A", 26 is "0", 36 is "F1" and 83, the last, is "Pause".
std::string_view key_name_at(std::size_t i) {
    return i < kNames.size() ? kNames[i].first : std::string_view();
}

// The view points at a string literal of the table, so it stays valid for the whole run.
// Scan::None has no entry and gives the empty view.
std::string_view key_name(pc::Scan s) {
    for (const auto& [n, scan] : kNames)
        if (scan == s) return n;
    return {};
}

std::optional<TypedKey> key_for_char(char c) {
    // Enter, Space and Tab stand in no row, so they are answered before the search.
    if (c == '\n') return TypedKey{Scan::Enter, false};
    if (c == ' ') return TypedKey{Scan::Space, false};
    if (c == '\t') return TypedKey{Scan::Tab, false};
    for (const auto& row : kRows) {
        if (auto i = row.plain.find(c); i != std::string_view::npos)
            return TypedKey{row.scans[i], false};
        // '?' is at index 9 of the last row's shifted text, and scans[9] there is Slash, so the
        // answer is Slash with shift; '/' finds the same key without it.
        if (auto i = row.shifted.find(c); i != std::string_view::npos)
            return TypedKey{row.scans[i], true};
    }
    return std::nullopt;
}

}  // namespace host
