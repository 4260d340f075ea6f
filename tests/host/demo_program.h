// A small program of the hosts' own for their tests and benchmark: text, a beep, keys, an exit.
#pragma once

#include "host/run.h"

namespace hostdemo {

// 40-column text with a blue border: a title and "PRESS A KEY", a beep through timer channel 2
// and port 61h; Esc then ends with status 4; any other key starts a star running along a row
// with a changing tone ("RUNNING") until the next key, then "BYE" and status 0.
void program(pc::Machine& m);
extern const host::Description kInfo;

}  // namespace hostdemo
