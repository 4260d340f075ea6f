// The window host's factory: loads the window module at the first window and hands it the setup.
#include "host/window/window_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "host/base/errors.h"
#include "host/live/real_time_host.h"

#ifndef ARCADE_MODULE_FROM_PROGRAMS  // set by host/window/CMakeLists.txt from the install layout
#define ARCADE_MODULE_FROM_PROGRAMS "../lib/arcade"
#endif

namespace host {

namespace {

// Where the module may be, in the order they are tried.
std::vector<std::string> module_places() {
    std::vector<std::string> places;
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        places.push_back((program.parent_path() / kWindowModuleFile).string());
        // Installed, the module's folder relative to the programs' (cmake/install_layout.cmake).
        places.push_back(
            (program.parent_path() / ARCADE_MODULE_FROM_PROGRAMS / kWindowModuleFile).string());
    }
    places.emplace_back(kWindowModuleFile);
    return places;
}

const WindowModule& window_module() {
    static const WindowModule* loaded = nullptr;
    if (loaded) return *loaded;
    std::string reasons;
    for (const std::string& place : module_places()) {
        if (place.find('/') != std::string::npos && !std::filesystem::exists(place)) continue;
        void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            reasons.append(reasons.empty() ? "" : "; ").append(::dlerror());
            continue;
        }
        if (void* symbol = ::dlsym(handle, "arcade_window_module")) {
            loaded = static_cast<const WindowModule*>(symbol);
            return *loaded;
        }
        reasons.append(reasons.empty() ? "" : "; ").append(place + ": not the window module");
        ::dlclose(handle);
    }
    fail_usage(std::string("cannot load the window host ") + kWindowModuleFile + " (" +
               (reasons.empty() ? "not found" : reasons) + "); run with --headless");
}

}  // namespace

extern const HostFactory kWindowHost;
const HostFactory kWindowHost{
    .name = "window",
    .chosen = [](const Options& o) { return !o.headless; },
    .start_time = local_time_of_day,
    .make =
        [](const HostSetup& s) {
            // The icon is drawn by a headless run of the program, on a thread of its own while
            // the module and SDL's libraries load (about 10 ms), and is there before SDL starts.
            auto icon = std::async(std::launch::async, [&s] {
                return window_icon(s.info, s.program, kWindowIconSize);
            });
            const WindowModule& module = window_module();  // the icon's run is waited for also
            return module.make(s, icon.get());             // when this fails
        },
};

}  // namespace host
