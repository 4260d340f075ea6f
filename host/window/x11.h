// The window host's few direct questions to X11, where SDL hides what the host must know: the
// display going away, how soon the keyboard starts repeating a held key, and whether a window
// manager runs.
#pragma once

#include <cstdint>
#include <span>

struct SDL_Window;

namespace host {

enum class DisplayState {
    kUp,
    kConnectionLost,   // the X server ended, or this client was killed from outside
    kWindowDestroyed,  // another client destroyed the window
};

// Sets `state` once the display of `window` has gone away, instead of letting the display
// library end the process there and then, with the outputs unfinished; the calls on it then fail
// quietly. Nothing on displays that end no process. For the one window of the process.
void watch_display(SDL_Window* window, DisplayState& state);

// The keyboard's delay before a held key repeats, in milliseconds; 0 when not on X11.
unsigned key_repeat_delay_ms(SDL_Window* window);

// Whether a window manager looks after the window's display: without one, nobody carries out a
// request for full screen. On X, a window manager names itself on the root window
// (_NET_SUPPORTING_WM_CHECK); true on other displays, whose systems always manage their windows.
bool has_window_manager(SDL_Window* window);

// Sets the window's icons in several sizes, given as _NET_WM_ICON holds them (each: width, height,
// then its ARGB pixels row by row); nothing when not on X.
void set_window_icons(SDL_Window* window, std::span<const std::uint32_t> icons);

}  // namespace host
