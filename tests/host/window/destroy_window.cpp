// Test helper: destroys the X window given by its id, as another client may.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "destroy_window: no display\n");
        return 1;
    }
    XDestroyWindow(d, std::strtoul(argv[1], nullptr, 0));
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}
