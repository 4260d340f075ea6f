// The window host lives in a module of its own, loaded only when a window is asked for, so that a
// headless run never maps SDL and the libraries it pulls in.
#pragma once

#include <memory>

#include "host/desktop/icon.h"
#include "host/session/host_factory.h"

namespace host {

// What the module exports, as the C symbol `arcade_window_module`.
struct WindowModule {
    std::unique_ptr<RunHost> (*make)(const HostSetup& setup, const WindowIcon& icon);
};

// The window icon's size in pixels where only one is given (SDL's own icon).
inline constexpr int kWindowIconSize = 64;

// The module's file name; it is looked for beside the program, then in the installed module
// folder relative to the program's (../lib/arcade for programs in games/), then by the system's
// library search.
inline constexpr const char* kWindowModuleFile = "libarcade_window.so";

}  // namespace host
