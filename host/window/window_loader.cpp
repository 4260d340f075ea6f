// The window host's factory: loads the window module at the first window and hands it the setup.
#include "host/window/window_loader.h"

#include <future>
#include <string>

#include "host/base/errors.h"
#include "host/base/module_loader.h"
#include "host/live/real_time_host.h"

namespace host {

namespace {

const WindowModule& window_module() {
    static const WindowModule* loaded = nullptr;
    if (loaded) return *loaded;
    std::string reasons;
    loaded = static_cast<const WindowModule*>(
        module_symbol(kWindowModuleFile, "arcade_window_module", reasons));
    if (loaded) return *loaded;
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
            auto icon =
                std::async(std::launch::async, [&s] { return window_icon(s.info, s.program); });
            const WindowModule& module = window_module();  // the icon's run is waited for also
            return module.make(s, icon.get());             // when this fails
        },
};

}  // namespace host
