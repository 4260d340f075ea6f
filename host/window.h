// The window host: the picture in a window shaped like a monitor, the sound on the audio device,
// keys and a joystick as input; virtual time follows real time by sleeping.
#pragma once

#include <memory>

#include "host/options.h"
#include "host/recorder.h"
#include "host/session.h"

namespace host {

// Throws RunEnd (status 2) when there is no display to open a window on.
std::unique_ptr<RunHost> make_window_host(const Options& o, const ProgramInfo& info,
                                          Session& session, Recorder* recorder);

}  // namespace host
