// Noting that the window's display went away, so that the run can end cleanly.
#pragma once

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

}  // namespace host
