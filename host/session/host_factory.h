// How host::run finds the host to run under: every host file provides one factory, and the build
// lists the factories of the hosts it has.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "host/session/options.h"
#include "host/script/recorder.h"
#include "host/session/session.h"

namespace host {

// What a host is made from.
struct HostSetup {
    const Options& options;
    const Description& info;
    Session& session;
    Recorder* recorder;                // --record, when asked for
    const Program* program = nullptr;  // the program to run, for a host that shows its icon
    std::chrono::steady_clock::time_point started = {};  // when the program began to run
};

struct HostFactory {
    std::string_view name;             // "window"
    bool (*chosen)(const Options& o);  // runs under these options
    // The time of day the machine starts at when neither --time nor the script sets one.
    std::uint32_t (*start_time)();
    // Throws RunEnd when the host cannot run (status 2 for a window without a display).
    std::unique_ptr<RunHost> (*make)(const HostSetup& setup);
};

// The factories of this build's hosts, in the order they are asked.
std::span<const HostFactory* const> host_factories();

}  // namespace host
