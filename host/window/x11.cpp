// Xlib asked directly. Apart from the rest of the window host: Xlib's macros clash with the
// model's names.
#include "host/window/x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include <optional>
#include <vector>

namespace host {

namespace {

// Xlib's handlers take no context of their own: the one window being watched.
struct Watched {
    Window window = 0;
    DisplayState* state = nullptr;
    XErrorHandler previous = nullptr;
};
Watched watched;

// The host says it itself, once the run ends.
int quiet_io_error(Display*) {
    return 0;
}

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

std::optional<SDL_SysWMinfo> x11_info(SDL_Window* window) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return wm;
}

}  // namespace

void watch_display(SDL_Window* window, DisplayState& state) {
    const auto wm = x11_info(window);
    if (!wm) return;
    watched.window = wm->info.x11.window;
    watched.state = &state;
    XSetIOErrorHandler(quiet_io_error);
    XSetIOErrorExitHandler(wm->info.x11.display, note_connection_lost, nullptr);
    watched.previous = XSetErrorHandler(note_window_destroyed);
}

unsigned key_repeat_delay_ms(SDL_Window* window) {
    const auto wm = x11_info(window);
    unsigned delay = 0, interval = 0;
    if (!wm || !XkbGetAutoRepeatRate(wm->info.x11.display, XkbUseCoreKbd, &delay, &interval))
        return 0;
    return delay;
}

bool has_window_manager(SDL_Window* window) {
    const auto wm = x11_info(window);
    if (!wm) return true;
    Display* display = wm->info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data);
    const bool named = status == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return named;
}

void set_window_icons(SDL_Window* window, std::span<const std::uint32_t> icons) {
    const auto wm = x11_info(window);
    if (!wm) return;
    // 32-bit items of a property go to Xlib as longs.
    const std::vector<unsigned long> items(icons.begin(), icons.end());
    Display* d = wm->info.x11.display;
    XChangeProperty(d, wm->info.x11.window, XInternAtom(d, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(items.data()),
                    static_cast<int>(items.size()));
}

}  // namespace host
