// The headless host's factory.
#include "host/headless/headless.h"

#include "host/session/host_factory.h"

namespace host {

extern const HostFactory kHeadlessHost;
const HostFactory kHeadlessHost{
    .name = "headless",
    .chosen = [](const Options& o) { return o.headless; },
    // The same start in every run, so that runs compare byte for byte.
    .start_time = [] { return std::uint32_t{0}; },
    .make = [](const HostSetup& s) -> std::unique_ptr<RunHost> {
        return std::make_unique<HeadlessHost>(s.session, s.info.name);
    },
};

}  // namespace host
