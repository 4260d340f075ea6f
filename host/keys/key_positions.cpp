// The table of key positions: the page's code, the window's SDL scancode, the model's key.
#include "host/keys/key_positions.h"

#include <array>

#include "host/keys/keyboard_layout.h"

namespace host {

namespace {

using pc::Scan;

// In the order of the model's scan codes; the keypad's keys are its cursor keys, as on the PC.
constexpr auto kPositions = std::to_array<KeyPosition>({
    // code, SDL scancode, model key, keypad, what it types with Num Lock on (0: nothing)
    {"Escape", 41, Scan::Esc, false, 0},                 // SDL_SCANCODE_ESCAPE
    {"Digit1", 30, Scan::K1, false, 0},                  // SDL_SCANCODE_1
    {"Digit2", 31, Scan::K2, false, 0},                  // SDL_SCANCODE_2
    {"Digit3", 32, Scan::K3, false, 0},                  // SDL_SCANCODE_3
    {"Digit4", 33, Scan::K4, false, 0},                  // SDL_SCANCODE_4
    {"Digit5", 34, Scan::K5, false, 0},                  // SDL_SCANCODE_5
    {"Digit6", 35, Scan::K6, false, 0},                  // SDL_SCANCODE_6
    {"Digit7", 36, Scan::K7, false, 0},                  // SDL_SCANCODE_7
    {"Digit8", 37, Scan::K8, false, 0},                  // SDL_SCANCODE_8
    {"Digit9", 38, Scan::K9, false, 0},                  // SDL_SCANCODE_9
    {"Digit0", 39, Scan::K0, false, 0},                  // SDL_SCANCODE_0
    {"Minus", 45, Scan::Minus, false, 0},                // SDL_SCANCODE_MINUS
    {"Equal", 46, Scan::Equals, false, 0},               // SDL_SCANCODE_EQUALS
    {"Backspace", 42, Scan::Backspace, false, 0},        // SDL_SCANCODE_BACKSPACE
    {"Tab", 43, Scan::Tab, false, 0},                    // SDL_SCANCODE_TAB
    {"KeyQ", 20, Scan::Q, false, 0},                     // SDL_SCANCODE_Q
    {"KeyW", 26, Scan::W, false, 0},                     // SDL_SCANCODE_W
    {"KeyE", 8, Scan::E, false, 0},                      // SDL_SCANCODE_E
    {"KeyR", 21, Scan::R, false, 0},                     // SDL_SCANCODE_R
    {"KeyT", 23, Scan::T, false, 0},                     // SDL_SCANCODE_T
    {"KeyY", 28, Scan::Y, false, 0},                     // SDL_SCANCODE_Y
    {"KeyU", 24, Scan::U, false, 0},                     // SDL_SCANCODE_U
    {"KeyI", 12, Scan::I, false, 0},                     // SDL_SCANCODE_I
    {"KeyO", 18, Scan::O, false, 0},                     // SDL_SCANCODE_O
    {"KeyP", 19, Scan::P, false, 0},                     // SDL_SCANCODE_P
    {"BracketLeft", 47, Scan::LeftBracket, false, 0},    // SDL_SCANCODE_LEFTBRACKET
    {"BracketRight", 48, Scan::RightBracket, false, 0},  // SDL_SCANCODE_RIGHTBRACKET
    {"Enter", 40, Scan::Enter, false, 0},                // SDL_SCANCODE_RETURN
    {"ControlLeft", 224, Scan::Ctrl, false, 0},          // SDL_SCANCODE_LCTRL
    {"ControlRight", 228, Scan::Ctrl, false, 0},         // SDL_SCANCODE_RCTRL
    {"KeyA", 4, Scan::A, false, 0},                      // SDL_SCANCODE_A
    {"KeyS", 22, Scan::S, false, 0},                     // SDL_SCANCODE_S
    {"KeyD", 7, Scan::D, false, 0},                      // SDL_SCANCODE_D
    {"KeyF", 9, Scan::F, false, 0},                      // SDL_SCANCODE_F
    {"KeyG", 10, Scan::G, false, 0},                     // SDL_SCANCODE_G
    {"KeyH", 11, Scan::H, false, 0},                     // SDL_SCANCODE_H
    {"KeyJ", 13, Scan::J, false, 0},                     // SDL_SCANCODE_J
    {"KeyK", 14, Scan::K, false, 0},                     // SDL_SCANCODE_K
    {"KeyL", 15, Scan::L, false, 0},                     // SDL_SCANCODE_L
    {"Semicolon", 51, Scan::Semicolon, false, 0},        // SDL_SCANCODE_SEMICOLON
    {"Quote", 52, Scan::Quote, false, 0},                // SDL_SCANCODE_APOSTROPHE
    {"Backquote", 53, Scan::Backquote, false, 0},        // SDL_SCANCODE_GRAVE
    {"ShiftLeft", 225, Scan::LShift, false, 0},          // SDL_SCANCODE_LSHIFT
    {"Backslash", 49, Scan::Backslash, false, 0},        // SDL_SCANCODE_BACKSLASH
    {"IntlBackslash", 100, Scan::Backslash, false, 0},   // SDL_SCANCODE_NONUSBACKSLASH
    {"KeyZ", 29, Scan::Z, false, 0},                     // SDL_SCANCODE_Z
    {"KeyX", 27, Scan::X, false, 0},                     // SDL_SCANCODE_X
    {"KeyC", 6, Scan::C, false, 0},                      // SDL_SCANCODE_C
    {"KeyV", 25, Scan::V, false, 0},                     // SDL_SCANCODE_V
    {"KeyB", 5, Scan::B, false, 0},                      // SDL_SCANCODE_B
    {"KeyN", 17, Scan::N, false, 0},                     // SDL_SCANCODE_N
    {"KeyM", 16, Scan::M, false, 0},                     // SDL_SCANCODE_M
    {"Comma", 54, Scan::Comma, false, 0},                // SDL_SCANCODE_COMMA
    {"Period", 55, Scan::Period, false, 0},              // SDL_SCANCODE_PERIOD
    {"Slash", 56, Scan::Slash, false, 0},                // SDL_SCANCODE_SLASH
    {"ShiftRight", 229, Scan::RShift, false, 0},         // SDL_SCANCODE_RSHIFT
    {"NumpadMultiply", 85, Scan::KeypadStar, true, 0},   // SDL_SCANCODE_KP_MULTIPLY
    {"AltLeft", 226, Scan::Alt, false, 0},               // SDL_SCANCODE_LALT
    {"AltRight", 230, Scan::None, false, 0},             // SDL_SCANCODE_RALT
    {"AltGraph", 0, Scan::None, false, 0},               // (SDL has none)
    {"Space", 44, Scan::Space, false, 0},                // SDL_SCANCODE_SPACE
    {"CapsLock", 57, Scan::CapsLock, false, 0},          // SDL_SCANCODE_CAPSLOCK
    {"F1", 58, Scan::F1, false, 0},                      // SDL_SCANCODE_F1
    {"F2", 59, Scan::F2, false, 0},                      // SDL_SCANCODE_F2
    {"F3", 60, Scan::F3, false, 0},                      // SDL_SCANCODE_F3
    {"F4", 61, Scan::F4, false, 0},                      // SDL_SCANCODE_F4
    {"F5", 62, Scan::F5, false, 0},                      // SDL_SCANCODE_F5
    {"F6", 63, Scan::F6, false, 0},                      // SDL_SCANCODE_F6
    {"F7", 64, Scan::F7, false, 0},                      // SDL_SCANCODE_F7
    {"F8", 65, Scan::F8, false, 0},                      // SDL_SCANCODE_F8
    {"F9", 66, Scan::F9, false, 0},                      // SDL_SCANCODE_F9
    {"F10", 67, Scan::F10, false, 0},                    // SDL_SCANCODE_F10
    {"NumLock", 83, Scan::NumLock, false, 0},            // SDL_SCANCODE_NUMLOCKCLEAR
    {"ScrollLock", 71, Scan::ScrollLock, false, 0},      // SDL_SCANCODE_SCROLLLOCK
    {"Pause", 72, Scan::Pause, false, 0},                // SDL_SCANCODE_PAUSE
    {"Numpad7", 95, Scan::Home, true, '7'},              // SDL_SCANCODE_KP_7
    {"Home", 74, Scan::Home, false, 0},                  // SDL_SCANCODE_HOME
    {"Numpad8", 96, Scan::Up, true, '8'},                // SDL_SCANCODE_KP_8
    {"ArrowUp", 82, Scan::Up, false, 0},                 // SDL_SCANCODE_UP
    {"Numpad9", 97, Scan::PgUp, true, '9'},              // SDL_SCANCODE_KP_9
    {"PageUp", 75, Scan::PgUp, false, 0},                // SDL_SCANCODE_PAGEUP
    {"NumpadSubtract", 86, Scan::KeypadMinus, true, 0},  // SDL_SCANCODE_KP_MINUS
    {"Numpad4", 92, Scan::Left, true, '4'},              // SDL_SCANCODE_KP_4
    {"ArrowLeft", 80, Scan::Left, false, 0},             // SDL_SCANCODE_LEFT
    {"Numpad5", 93, Scan::Keypad5, true, '5'},           // SDL_SCANCODE_KP_5
    {"Numpad6", 94, Scan::Right, true, '6'},             // SDL_SCANCODE_KP_6
    {"ArrowRight", 79, Scan::Right, false, 0},           // SDL_SCANCODE_RIGHT
    {"NumpadAdd", 87, Scan::KeypadPlus, true, 0},        // SDL_SCANCODE_KP_PLUS
    {"Numpad1", 89, Scan::End, true, '1'},               // SDL_SCANCODE_KP_1
    {"End", 77, Scan::End, false, 0},                    // SDL_SCANCODE_END
    {"Numpad2", 90, Scan::Down, true, '2'},              // SDL_SCANCODE_KP_2
    {"ArrowDown", 81, Scan::Down, false, 0},             // SDL_SCANCODE_DOWN
    {"Numpad3", 91, Scan::PgDn, true, '3'},              // SDL_SCANCODE_KP_3
    {"PageDown", 78, Scan::PgDn, false, 0},              // SDL_SCANCODE_PAGEDOWN
    {"Numpad0", 98, Scan::Ins, true, '0'},               // SDL_SCANCODE_KP_0
    {"Insert", 73, Scan::Ins, false, 0},                 // SDL_SCANCODE_INSERT
    {"NumpadDecimal", 99, Scan::Del, true, '.'},         // SDL_SCANCODE_KP_PERIOD
    {"Delete", 76, Scan::Del, false, 0},                 // SDL_SCANCODE_DELETE
    {"NumpadEnter", 88, Scan::Enter, true, 0},           // SDL_SCANCODE_KP_ENTER
});

}  // namespace

const KeyPosition* key_at_code(std::string_view code) {
    if (code.empty()) return nullptr;
    for (const auto& k : kPositions)
        if (k.code == code) return &k;
    return nullptr;
}

const KeyPosition* key_at_sdl(int scancode) {
    if (scancode == 0) return nullptr;
    for (const auto& k : kPositions)
        if (k.sdl == scancode) return &k;
    return nullptr;
}

std::optional<ModelKey> player_key(const KeyPosition* at, std::optional<char32_t> typed,
                                   bool shift_held) {
    std::optional<Scan> by_position;
    if (at && at->scan != Scan::None) by_position = at->scan;
    if (at && at->scan == Scan::None) return std::nullopt;
    // A keypad key types only its digit or point, with Num Lock on; otherwise it is its place.
    if (at && at->keypad && (at->num_lock == 0 || typed != static_cast<char32_t>(at->num_lock)))
        return ModelKey{*by_position};
    return model_key(typed, by_position, shift_held);
}

std::span<const KeyPosition> key_positions() {
    return kPositions;
}

}  // namespace host
