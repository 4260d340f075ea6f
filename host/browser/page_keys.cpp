// The table of KeyboardEvent.code names.
#include "host/browser/page_keys.h"

#include <array>

namespace host {

namespace {

using pc::Scan;

// KeyboardEvent.code, the model's key at that position.
constexpr auto kCodes = std::to_array<std::pair<std::string_view, Scan>>({
    {"Escape", Scan::Esc},
    {"Digit1", Scan::K1},
    {"Digit2", Scan::K2},
    {"Digit3", Scan::K3},
    {"Digit4", Scan::K4},
    {"Digit5", Scan::K5},
    {"Digit6", Scan::K6},
    {"Digit7", Scan::K7},
    {"Digit8", Scan::K8},
    {"Digit9", Scan::K9},
    {"Digit0", Scan::K0},
    {"Minus", Scan::Minus},
    {"Equal", Scan::Equals},
    {"Backspace", Scan::Backspace},
    {"Tab", Scan::Tab},
    {"KeyQ", Scan::Q},
    {"KeyW", Scan::W},
    {"KeyE", Scan::E},
    {"KeyR", Scan::R},
    {"KeyT", Scan::T},
    {"KeyY", Scan::Y},
    {"KeyU", Scan::U},
    {"KeyI", Scan::I},
    {"KeyO", Scan::O},
    {"KeyP", Scan::P},
    {"BracketLeft", Scan::LeftBracket},
    {"BracketRight", Scan::RightBracket},
    {"Enter", Scan::Enter},
    {"NumpadEnter", Scan::Enter},
    {"ControlLeft", Scan::Ctrl},
    {"ControlRight", Scan::Ctrl},
    {"KeyA", Scan::A},
    {"KeyS", Scan::S},
    {"KeyD", Scan::D},
    {"KeyF", Scan::F},
    {"KeyG", Scan::G},
    {"KeyH", Scan::H},
    {"KeyJ", Scan::J},
    {"KeyK", Scan::K},
    {"KeyL", Scan::L},
    {"Semicolon", Scan::Semicolon},
    {"Quote", Scan::Quote},
    {"Backquote", Scan::Backquote},
    {"ShiftLeft", Scan::LShift},
    {"Backslash", Scan::Backslash},
    {"KeyZ", Scan::Z},
    {"KeyX", Scan::X},
    {"KeyC", Scan::C},
    {"KeyV", Scan::V},
    {"KeyB", Scan::B},
    {"KeyN", Scan::N},
    {"KeyM", Scan::M},
    {"Comma", Scan::Comma},
    {"Period", Scan::Period},
    {"Slash", Scan::Slash},
    {"ShiftRight", Scan::RShift},
    {"NumpadMultiply", Scan::KeypadStar},
    {"AltLeft", Scan::Alt},  // AltRight is AltGr on many layouts: it only chooses characters
    {"Space", Scan::Space},
    {"CapsLock", Scan::CapsLock},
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
    {"NumLock", Scan::NumLock},
    {"ScrollLock", Scan::ScrollLock},
    {"Pause", Scan::Pause},
    {"Numpad7", Scan::Home},
    {"Home", Scan::Home},
    {"Numpad8", Scan::Up},
    {"ArrowUp", Scan::Up},
    {"Numpad9", Scan::PgUp},
    {"PageUp", Scan::PgUp},
    {"NumpadSubtract", Scan::KeypadMinus},
    {"Numpad4", Scan::Left},
    {"ArrowLeft", Scan::Left},
    {"Numpad5", Scan::Keypad5},
    {"Numpad6", Scan::Right},
    {"ArrowRight", Scan::Right},
    {"NumpadAdd", Scan::KeypadPlus},
    {"Numpad1", Scan::End},
    {"End", Scan::End},
    {"Numpad2", Scan::Down},
    {"ArrowDown", Scan::Down},
    {"Numpad3", Scan::PgDn},
    {"PageDown", Scan::PgDn},
    {"Numpad0", Scan::Ins},
    {"Insert", Scan::Ins},
    {"NumpadDecimal", Scan::Del},
    {"Delete", Scan::Del},
    {"IntlBackslash", Scan::Backslash},
    {"AltGraph", Scan::None},
});

}  // namespace

// Searches the table from the top for an exact match, case included: "KeyA" is found, "keya" is
// not. Each code stands once, but several may lead to one key: "Numpad4" and "ArrowLeft" both give
// Left, and "Enter" and "NumpadEnter" both give Enter. The result therefore cannot be turned back
// into a single code, and a caller that must tell two such physical keys apart has to keep the
// code itself.
std::optional<pc::Scan> scan_of_code(std::string_view code) {
    // An entry with Scan::None, as "AltGraph" has, is known but types no key of the model; it is
    // turned into nullopt so that a caller never receives None as if it were a key. The explicit
    // optional is needed because nullopt and a bare Scan have no common type for the conditional.
    for (const auto& [c, s] : kCodes)
        if (c == code) return s == Scan::None ? std::nullopt : std::optional<Scan>(s);
    // Codes without an entry end here, such as "F11", "AltRight" or an empty one. To a caller they
    // look the same as "AltGraph".
    return std::nullopt;
}

}  // namespace host
