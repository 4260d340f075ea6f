// The signal handlers of InterruptWatch: they set a flag and do nothing else.
#include "host/headless/interrupt.h"

#include <csignal>
#include <iterator>
#include <string>

#include "host/base/errors.h"

namespace host {

namespace {

// Column: the signal, its name in messages.
constexpr struct {
    int signal;
    const char* name;
} kWatched[] = {
    {SIGINT, "SIGINT"},
    {SIGTERM, "SIGTERM"},
};

volatile std::sig_atomic_t g_caught = 0;  // the signal that came, 0 for none

extern "C" void note_signal(int signal) {
    g_caught = signal;
}

}  // namespace

static_assert(std::size(kWatched) == 2, "one saved handler for each signal watched");

InterruptWatch::InterruptWatch() {
    g_caught = 0;
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;  // a second signal is not held up by a run that stopped
    for (std::size_t i = 0; i < std::size(kWatched); ++i)
        sigaction(kWatched[i].signal, &action, &before_[i]);
}

InterruptWatch::~InterruptWatch() {
    for (std::size_t i = 0; i < std::size(kWatched); ++i)
        sigaction(kWatched[i].signal, &before_[i], nullptr);
}

void InterruptWatch::check() const {
    const int caught = g_caught;
    if (caught == 0) return;
    for (const auto& w : kWatched)
        if (w.signal == caught)
            throw RunEnd{kStatusSignalBase + caught, std::string("stopped by ") + w.name};
}

}  // namespace host
