// The X display's fatal errors noted rather than ending the process. Apart from the rest of the
// window host: Xlib's macros clash with the model's names.
#include "host/display_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace host {

namespace {

// Xlib's handlers take no context of their own: the one window being watched.
struct Watched {
    Window window = 0;
    DisplayState* state = nullptr;
    XErrorHandler previous = nullptr;
};
Watched watched;

int quiet_io_error(Display*) {
    return 0;
}  // the host says it itself, once the run ends

void note_connection_lost(Display*, void*) {
    if (watched.state) *watched.state = DisplayState::kConnectionLost;
}

// Requests on a window that another client destroyed fail; the rest go to the handler before.
int note_window_destroyed(Display* display, XErrorEvent* e) {
    if (watched.state && e->resourceid == watched.window &&
        (e->error_code == BadWindow || e->error_code == BadDrawable)) {
        if (*watched.state == DisplayState::kUp) *watched.state = DisplayState::kWindowDestroyed;
        return 0;
    }
    return watched.previous ? watched.previous(display, e) : 0;
}

}  // namespace

void watch_display(SDL_Window* window, DisplayState& state) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return;
    watched.window = wm.info.x11.window;
    watched.state = &state;
    XSetIOErrorHandler(quiet_io_error);
    XSetIOErrorExitHandler(wm.info.x11.display, note_connection_lost, nullptr);
    watched.previous = XSetErrorHandler(note_window_destroyed);
}

}  // namespace host
